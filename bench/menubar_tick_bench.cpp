// One tick of the tray item with ten menu-bar clocks: the texts, the label image or face at
// 1x and 2x as the program paints them, and the item's properties (icon bytes, label,
// tooltip). Also the tick that
// measures the fixed width again (hour changes) and the status menu filled before it opens.

#include "BenchMain.h"
#include "app/MenuBarImages.h"
#include "app/MenuBarMenuController.h"
#include "model/ClocksList.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"

#include "platform/dbus/SystemBus.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"

#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace hrl;

// Drives a MenuBarMenuController over ten made-up clocks and times three ways into it: the
// scheduled tick, a posted change of the delay, and the menu's signal before opening. Each run
// builds its own World, which puts its settings in the global gPreferences and clears it at the
// end, so two Worlds must not overlap. Time is manual: the loops move it themselves and never wait
// for a real second.
Dict clock(int i) {
    MachineLocation loc;
    // Degrees divided by 90: clock 0 gives -180 / 90 = -2.0 and clock 9 gives 99 / 90 = 1.1. The
    // wrap at 360 keeps the result below 2.
    loc.longitude = doubleToFract((i * 31 % 360 - 180) / 90.0);
    // Ten clocks cover the offsets from -12 to -3 hours, all different.
    loc.gmtDelta = (i % 27 - 12) * 3600;
    // Weekday, date and label vary with the index, so the clocks differ in what they show. Labels
    // run from 1 to 7, and clock 7 starts again at 1.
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

// The controller is given plain pointers to the list, settings and images, so those are declared
// before it and outlive it.
struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 28, 9, 41, 7)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    // No socket exists at this path, so the item's messages cannot reach the tray of the desktop
    // running the benchmark.
    BusConnection noBus{QStringLiteral("unix:path=/nonexistent/horalith-bus")};
    MenuBarImages images;
    std::unique_ptr<ClocksList> list;
    std::unique_ptr<MenuBarMenuController> controller;

    explicit World(qint64 style) {
        // Set first, so that code reading the global finds these settings while the list and
        // controller are built.
        gPreferences = &prefs;
        Array clocks;
        for (int i = 0; i < 10; ++i)
            clocks.append(clock(i));
        // The callback returns an empty location instead of the real machine's, which keeps runs
        // comparable.
        list = std::make_unique<ClocksList>(
            clocks, false, prefs, [] { return MachineLocation{}; }, &service);
        // All settings are in place before showClocksInMenuBar is called.
        prefs.setBool(key::RotateClocksInMenuBar, true);
        prefs.setBool(key::ShowLabelInMenuBar, true);
        prefs.setBool(key::FixedWidthClocksInMenuBar, true);
        prefs.setInteger(key::MenuBarStyle, style);
        prefs.setDouble(key::MenuBarDelay, 1);
        MenuBarMenuControllerContext c;
        c.clocks = list.get();
        c.prefs = &prefs;
        c.images = &images;
        // Captured by value, because the factory is stored in the context and must not refer to a
        // local of this constructor.
        QDBusConnection bus = noBus.connection();
        c.makeStatusItem = [bus] { return std::make_unique<StatusItem>(bus, false); };
        controller = std::make_unique<MenuBarMenuController>(std::move(c));
        controller->showClocksInMenuBar();
    }
    // The controller goes while gPreferences still points at live settings; the members are
    // destroyed after this body.
    ~World() {
        controller.reset();
        gPreferences = nullptr;
    }
};

// Each tick shows the next clock (the delay is one second).
void tickBench(benchmark::State& state, qint64 style) {
    World w(style);
    for (auto _ : state) {
        // Jumps to the controller's own next due time in place of waiting for a timer; nothing
        // else in the loop sets off the tick.
        w.time.source.advanceTo(*w.controller->nextTick());
        // Reading the icon puts the cost of its pixmaps into the measured time.
        benchmark::DoNotOptimize(w.controller->statusItem()->iconPixmaps());
    }
    // Matches the loop bound in World's constructor.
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
        // The hour is 1133 one-second steps away from 09:41:07, so the posted change, not the
        // clock, brings on the measuring.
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
        // Emitted by hand, so the menu is filled without a popup being opened.
        Q_EMIT w.controller->menu()->aboutToShow();
    }
}
BENCHMARK(BM_StatusMenuFilledBeforeOpening)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform when constructed.
    hrl::bench::useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    return hrl::bench::runBenchmarks(argc, argv);
}
