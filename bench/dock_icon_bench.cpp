// The taskbar icon's own cost, without the faces: one fade between two clocks (the new
// picture drawn, ten frames composed and the final picture, each set as the icon of every
// window), and setting one 128 x 128 picture as the icon. The faces' drawing is timed with
// the faces.

#include "app/DockMenuController.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"

#include "platform/ManualTimeSource.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hrl;

// A face of a few shapes, cheap next to the icon work it stands in for.
struct PlainFace : DockFaceDrawer {
    void drawClockAtIndex(QPainter& painter, qsizetype index, Date) override {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(index ? QColor(20, 120, 200, 217) : QColor(200, 60, 20, 217));
        painter.drawRoundedRect(QRectF(4, 24, 120, 80), 6, 6);
    }
    QSizeF clockSize() const override { return {120, 80}; }
    void setDarkBackground(bool) override {}
    void setTruncateCity(bool) override {}
    void setLabelStyle(qint64) override {}
};

struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 28, 9, 41, 0)};
    std::unique_ptr<ClocksList> list;
    WindowIconSink sink;
    QWidget window; // one window that carries the icon

    World() {
        gPreferences = &prefs;
        prefs.setDouble(key::DockDelay, 2);
        prefs.setInteger(key::DockEffect, 1);
        Array clocks;
        for (int i = 0; i < 2; ++i)
            clocks.append(Dict{{field::IsCityIndex, false},
                               {field::Index, i},
                               {field::Loc, Value::fromData(dataWithMachineLoc(MachineLocation{}))},
                               {field::Visible, true},
                               {field::VisibleInDock, true}});
        list = std::make_unique<ClocksList>(clocks, false, prefs, [] { return MachineLocation{}; });
        gClocksList = list.get();
        window.show();
    }
};

// Made and ended inside main, while the application object lives.
std::unique_ptr<World> gWorld;
World& world() {
    if (!gWorld)
        gWorld = std::make_unique<World>();
    return *gWorld;
}

void BM_FadeBetweenTwoClocks(benchmark::State& state) {
    World& w = world();
    DockMenuController dock(
        [](qint64, qint64, bool, bool) { return std::make_unique<PlainFace>(); }, w.sink);
    dock.startRotation();
    for (auto _ : state) {
        // The rotation tick with its effect, then the ten frames and the final picture.
        w.time.source.advance(2.0);
        w.time.source.advance(0.45);
        benchmark::DoNotOptimize(dock.effectRunning());
    }
    dock.stopRotation();
}
BENCHMARK(BM_FadeBetweenTwoClocks)->Unit(benchmark::kMicrosecond);

void BM_SetIconImage(benchmark::State& state) {
    World& w = world();
    QImage image(DockMenuController::kIconSize, DockMenuController::kIconSize,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 120, 200, 217));
    for (auto _ : state) {
        w.sink.setApplicationIconImage(image);
        image.setPixel(0, 0, image.pixel(0, 0) ^ 1); // a new picture each time
    }
}
BENCHMARK(BM_SetIconImage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gWorld.reset();
    return 0;
}
