// The taskbar icon's cost: one fade between two clocks (the new picture drawn, ten frames
// composed and the final picture, each set as the icon of every window) with a face of a few
// shapes, setting one 128 x 128 picture as the icon, and one tick of the real faces: the
// digital and the analog face (with its second hand) drawn and set.

#include "BenchMain.h"
#include "app/DockClockFaces.h"
#include "app/DockMenuController.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"
#include "platform/time/ManualTimeSource.h"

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
        Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
        gPreferences = &prefs;
        prefs.setDouble(key::DockDelay, 2);
        prefs.setInteger(key::DockEffect, 1);
        Array clocks;
        for (int i = 0; i < 2; ++i)
            clocks.append(Dict{{field::IsCityIndex, false},
                               {field::Index, i},
                               {field::City, QStringLiteral("Ouagadougou")},
                               {field::ShowCity, true},
                               {field::ShowSeconds, true},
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

// One tick of a face: the clock drawn into the picture and the picture set as the icon.
void drawAndSetFace(benchmark::State& state, qint64 dockStyle) {
    World& w = world();
    auto face = makeDockClockFace(dockStyle, 0, false, false);
    QImage image(DockMenuController::kIconSize, DockMenuController::kIconSize,
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w.time.source.advance(1.0); // the next second
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            face->drawClockAtIndex(painter, 0, now());
        }
        w.sink.setApplicationIconImage(image);
    }
}

void BM_DrawAndSetDigitalFace(benchmark::State& state) { drawAndSetFace(state, 0); }
BENCHMARK(BM_DrawAndSetDigitalFace)->Unit(benchmark::kMicrosecond);

void BM_DrawAndSetAnalogFace(benchmark::State& state) { drawAndSetFace(state, 1); }
BENCHMARK(BM_DrawAndSetAnalogFace)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    hrl::bench::useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    const int status = hrl::bench::runBenchmarks(argc, argv);
    gWorld.reset();
    return status;
}
