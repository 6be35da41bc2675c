// One tick of the tray item with ten menu-bar clocks: the texts, the label image or face at
// 1x and 2x through an image source that paints as the faces will (a stand-in until they
// exist), and the item's properties (icon bytes, label, tooltip). Also the tick that
// measures the fixed width again (hour changes) and the status menu filled before it opens.

#include "app/MenuBarMenuController.h"
#include "model/ClocksList.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"

#include "platform/ManualTimeSource.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemBus.h"
#include "platform/SystemClockWatcher.h"
#include "platform/SystemLocale.h"
#include "platform/TimeZoneWatcher.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

using namespace hrl;

Dict clock(int i) {
    MachineLocation loc;
    loc.longitude = doubleToFract((i * 31 % 360 - 180) / 90.0);
    loc.gmtDelta = (i % 27 - 12) * 3600;
    return Dict{{field::IsCityIndex, false},
                {field::Index, i},
                {field::City, QStringLiteral("City %1").arg(i)},
                {field::AlternateText, QString()},
                {field::Loc, Value::fromData(dataWithMachineLoc(loc))},
                {field::STZ, ""},
                {field::DTZ, ""},
                {field::HasDST, false},
                {field::TimeZone, ""},
                {field::UseBeats, false},
                {field::Visible, true},
                {field::VisibleInDock, true},
                {field::VisibleInMenuBar, true},
                {field::ShowSeconds, true},
                {field::ShowWeekday, i % 2 == 0},
                {field::ShowDate, i % 3 == 0},
                {field::ShowCity, true},
                {field::TimeFormat, 0},
                {field::DateFormat, 0},
                {field::DateStyle, 1},
                {field::WeekdayStyle, 1},
                {field::Label, 1 + i % 7}};
}

// Paints what the label images and faces will paint: a rounded pill, a dial with two hands.
struct PaintingImages : MenuBarImageSource {
    QImage labelImage(const RGBA& c, double xOffset, qreal scale) override {
        QImage image(int(std::ceil((11 + xOffset) * scale)), int(10 * scale),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(xOffset + 2, 1, 9, 8), 4, 4);
        return image;
    }
    QImage clockFace(const MenuBarFace& f, qreal scale) override {
        QImage image(int(std::ceil((21 + f.xOffset) * scale)), int(22 * scale),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(191, 191, 191), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(f.xOffset + 3, 3, 15, 15));
        p.setPen(QPen(QColor(77, 77, 77), 0.6));
        const QPointF centre(f.xOffset + 10, 12);
        for (auto [angle, length] : {std::pair{f.hourAngle, 4.0}, std::pair{f.minuteAngle, 6.0}}) {
            const double r = angle * M_PI / 180;
            p.drawLine(centre, centre + QPointF(length * std::cos(r), -length * std::sin(r)));
        }
        return image;
    }
};

struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 28, 9, 41, 7)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    BusConnection noBus{QStringLiteral("unix:path=/nonexistent/horalith-bus")};
    PaintingImages images;
    std::unique_ptr<ClocksList> list;
    std::unique_ptr<MenuBarMenuController> controller;

    explicit World(qint64 style) {
        gPreferences = &prefs;
        Array clocks;
        for (int i = 0; i < 10; ++i)
            clocks.append(clock(i));
        list = std::make_unique<ClocksList>(
            clocks, false, prefs, [] { return MachineLocation{}; }, &service);
        prefs.setBool(key::RotateClocksInMenuBar, true);
        prefs.setBool(key::ShowLabelInMenuBar, true);
        prefs.setBool(key::FixedWidthClocksInMenuBar, true);
        prefs.setInteger(key::MenuBarStyle, style);
        prefs.setDouble(key::MenuBarDelay, 1);
        MenuBarMenuControllerContext c;
        c.clocks = list.get();
        c.prefs = &prefs;
        c.images = &images;
        QDBusConnection bus = noBus.connection();
        c.makeStatusItem = [bus] { return std::make_unique<StatusItem>(bus, false); };
        controller = std::make_unique<MenuBarMenuController>(std::move(c));
        controller->showClocksInMenuBar();
    }
    ~World() {
        controller.reset();
        gPreferences = nullptr;
    }
};

// Each tick shows the next clock (the delay is one second).
void tickBench(benchmark::State& state, qint64 style) {
    World w(style);
    for (auto _ : state) {
        w.time.source.advanceTo(*w.controller->nextTick());
        benchmark::DoNotOptimize(w.controller->statusItem()->iconPixmaps());
    }
    state.counters["clocks"] = 10;
}

void BM_DigitalTickOfTenClocks(benchmark::State& state) {
    tickBench(state, 0);
}
BENCHMARK(BM_DigitalTickOfTenClocks)->Unit(benchmark::kMicrosecond);

void BM_AnalogTickOfTenClocks(benchmark::State& state) {
    tickBench(state, 1);
}
BENCHMARK(BM_AnalogTickOfTenClocks)->Unit(benchmark::kMicrosecond);

// The tick at an hour change, which measures all ten clocks for the fixed width.
void BM_TickMeasuringTheFixedWidth(benchmark::State& state) {
    World w(0);
    for (auto _ : state) {
        w.time.source.setNow(w.time.source.now().addingSeconds(1));
        NotificationCenter::defaultCenter().post(msg::MenuBarMenuDelayChanged,
                                                 QString(msg::Object));
    }
}
BENCHMARK(BM_TickMeasuringTheFixedWidth)->Unit(benchmark::kMicrosecond);

// The registered options: the local line, every clock and the DST changes.

void BM_StatusMenuFilledBeforeOpening(benchmark::State& state) {
    World w(0);
    for (auto _ : state) {
        w.time.source.setNow(w.time.source.now().addingSeconds(1));
        Q_EMIT w.controller->menu()->aboutToShow();
    }
}
BENCHMARK(BM_StatusMenuFilledBeforeOpening)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
