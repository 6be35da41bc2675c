// One palette tick's worth of clock texts: for each of 50 clocks every display string the
// palette, menu bar, Dock and menus ask for at a new second (digital text plain and
// condensed, with the transition mark, analog caption, name and time, Dock caption, time
// and seconds). The target is well under 1 ms per tick. The two size measures, which run
// when the layout changes rather than every tick, are timed separately.

#include "BenchMain.h"
#include "model/ClocksList.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/TextMeasurer.h"

#include "platform/plist/UserDefaults.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace hrl;

// Builds 50 varied clocks and times how long ClocksList takes to turn them into display strings
// and sizes. The clocks, preferences and manual time live in one World, made on first use and
// shared by both benchmarks, so its set-up stays out of the measured loops. Each benchmark keeps
// its own date, starts it at the same instant and moves it on one second per iteration. The
// application object has to exist before the benchmarks run, because the measures use a font.
Value rule(DSTInfoHalf begin, DSTInfoHalf end) {
    DSTInfo r;
    r.observes = 1;
    r.offset = 3600;
    r.begin = begin;
    r.end = end;
    return Value::fromData(dataWithDSTInfo(r));
}

// The index alone decides the options, by remainders, so each run gets the same mix: clock 9, for
// example, is no city, uses beats and has an alternate text.
Dict clock(int i) {
    MachineLocation loc;
    // Degrees are divided by 90, so clock 0 gets -2 and clock 49 gets 163 / 90, about 1.81.
    loc.longitude = doubleToFract((i * 7 % 360 - 180) / 90.0);
    // Whole hours run from -12 to +14, and every fourth clock adds half an hour: clock 3 gets -9 h
    // + 30 min = -30,600 s.
    loc.gmtDelta = (i % 27 - 12) * 3600 + (i % 4 == 3 ? 1800 : 0);
    const bool city = i % 5 != 4;
    const bool rich = i % 2 == 0;
    Dict c{{field::IsCityIndex, city}, {field::Index, i}, {field::City, QStringLiteral("City %1").arg(i)},
           {field::AlternateText, i % 3 == 0 ? QStringLiteral("Office %1").arg(i) : QString()},
           {field::Loc, Value::fromData(dataWithMachineLoc(loc))}, {field::STZ, city ? "STD" : ""},
           {field::DTZ, city ? "DST" : ""}, {field::HasDST, false}, {field::TimeZone, ""},
           {field::UseBeats, i % 10 == 9}, {field::Visible, true}, {field::VisibleInDock, true},
           {field::VisibleInMenuBar, true}, {field::ShowSeconds, true}, {field::ShowWeekday, rich},
           {field::ShowDate, rich}, {field::ShowDateChange, true}, {field::ShowOffset, rich},
           {field::ShowUTCOffset, i % 3 == 1}, {field::ShowTimeZone, rich}, {field::ShowCity, true},
           {field::TimeFormat, 0}, {field::DateFormat, 0}, {field::DateStyle, 1 + i % 4},
           {field::WeekdayStyle, 1 + i % 2}, {field::Label, i % 11}};
    // On the benchmarks' date, 28 March 2025, the two rules differ: the even clocks' rule began on
    // the second Sunday, 9 March, while the odd clocks' rule begins on the last Sunday, 30 March.
    if (city)
        c.insert(field::DSTInfo, i % 2 ? rule({7200, 0, 1, 5, 3}, {10800, 0, 1, 5, 10})
                                       : rule({7200, 0, 1, 2, 3}, {7200, 0, 1, 1, 11}));
    return c;
}

// Members are built from top to bottom and destroyed in reverse, so the list goes before the
// service and preferences it was given.
struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 28, 9, 41, 7)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    std::unique_ptr<ClocksList> list;

    World() {
        Array clocks;
        for (int i = 0; i < 50; ++i)
            clocks.append(clock(i));
        list = std::make_unique<ClocksList>(clocks, false, prefs, [] { return MachineLocation{}; }, &service);
    }
};

World& world() {
    static World w;
    return w;
}

void BM_EveryClockStringForOneTick(benchmark::State& state) {
    World& w = world();
    Date date = Date::fromCivilUTC(2025, 3, 28, 9, 41, 7);
    for (auto _ : state) {
        date = date.addingSeconds(1);
        for (qsizetype i = 0; i < w.list->numClocks(); ++i) {
            int32_t zone = 0;
            bool isCity = false;
            QString mark, offset;
            // The zone requested here is passed on to dockStringAtIndex below, so this call has to
            // come first.
            benchmark::DoNotOptimize(w.list->digitalClockAtIndex(i, date, &zone, false));
            benchmark::DoNotOptimize(w.list->digitalClockAtIndex(i, date, true));
            benchmark::DoNotOptimize(w.list->digitalClockAtIndex(i, date, ClocksList::Transition::Shown));
            benchmark::DoNotOptimize(w.list->analogClockAtIndex(i, date));
            benchmark::DoNotOptimize(w.list->nameAndTimeAtIndex(i, date, true, 8));
            benchmark::DoNotOptimize(w.list->dockStringAtIndex(i, date, zone, &isCity));
            benchmark::DoNotOptimize(w.list->timeAtIndex(i, date));
            benchmark::DoNotOptimize(w.list->secondsAtIndex(i, date, &zone, &mark, &offset));
        }
    }
    // The reported time covers all 50 clocks: 500 µs would mean 10 µs per clock.
    state.counters["clocks"] = double(w.list->numClocks());
}
BENCHMARK(BM_EveryClockStringForOneTick)->Unit(benchmark::kMicrosecond);

void BM_PaletteAndMenuBarMeasures(benchmark::State& state) {
    World& w = world();
    const FontTextMeasurer measurer{QFont()};
    Date date = Date::fromCivilUTC(2025, 3, 28, 9, 41, 7);
    for (auto _ : state) {
        date = date.addingSeconds(1);
        benchmark::DoNotOptimize(w.list->maximumSizeForDate(date, 0, w.list->numClocks() - 1, measurer));
        benchmark::DoNotOptimize(w.list->maximumWidthForDate(date, true, 8, true, measurer));
    }
}
BENCHMARK(BM_PaletteAndMenuBarMeasures)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform variable while the application object is constructed, so this has to
    // come first.
    hrl::bench::useOffscreenPlatformUnlessSet();
    QGuiApplication app(argc, argv);
    return hrl::bench::runBenchmarks(argc, argv);
}
