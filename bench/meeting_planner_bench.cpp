// The meeting planner's grid: one full computation of 96 slots across 10 cities and the UTC
// column with every display option on (the target is well under 30 ms), and the re-marking
// of begun slots that the slot timer does between computations.

#include "BenchMain.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"
#include "panes/meeting-planner/MeetingPlannerGrid.h"

#include "platform/plist/UserDefaults.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hrl;

// Times calculateMeetingPlannerInfo over ten made-up cities, and begunSlots on a grid computed
// before its loop. Both benchmarks share one World, built on first use, whose manual clock stands
// at 09:41:07 UTC on 30 March 2025, so the work does not depend on the day of the run. Neither
// benchmark moves that clock or changes the record, so each iteration repeats the same
// computation.
Value rule(DSTInfoHalf begin, DSTInfoHalf end, int32_t offset) {
    DSTInfo r;
    r.observes = 1;
    r.offset = offset;
    r.begin = begin;
    r.end = end;
    return Value::fromData(dataWithDSTInfo(r));
}

// The step of five hours, wrapped at 27, gives ten different offsets from -12 to +13 hours, and
// cities 3 and 7 get 45 minutes more. City 3: 15 - 12 = 3 hours plus 2700 s, 13500 s in all.
Dict city(int i) {
    MachineLocation loc;
    loc.gmtDelta = (i * 5 % 27 - 12) * 3600 + (i % 4 == 3 ? 2700 : 0);
    Dict c{{field::City, QStringLiteral("City %1").arg(i)}, {field::Country, QString()},
           {field::Index, i},
           {field::Loc, Value::fromData(dataWithMachineLoc(loc))},
           {field::STZ, "STD"},
           {field::DTZ, "DST"}};
    // Cities 2, 5 and 8 have no rule. Of the rest, the odd ones shift by an hour and the even ones
    // by half an hour, so the grid meets all three cases.
    if (i % 3 != 2)
        c.insert(field::DSTInfo, i % 2 ? rule({7200, 0, 1, 5, 3}, {10800, 0, 1, 5, 10}, 3600)
                                       : rule({7200, 0, 1, 1, 10}, {10800, 0, 1, 1, 4}, 1800));
    return c;
}

// The members build on those above them: the settings live in the temporary folder, and the
// service is made once the manual time is in place. Keep this order.
struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 30, 9, 41, 7)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    Array cities;
    Dict record = HRLDefaultMeetingPlanner();

    World() {
        Array indexes;
        for (int i = 0; i < 10; ++i) {
            // The same number serves as array position, Index field and chosen index, so the
            // record selects every city.
            cities << Value(city(i));
            indexes << Value(i);
        }
        record.insert(field::CityIndexes, indexes);
        record.insert(planner::Date, Value(Date::fromCivilUTC(2025, 3, 30, 12)));
        // In seconds: 96 slots of 900 s make 86400 s, one full day.
        record.insert(field::Interval, 900);
        for (QLatin1String k : {field::ShowUTC, field::ShowWeekday, field::ShowDateChange, field::ShowUTCOffset,
                                field::ShowTimeZone, field::ShowDaylightSavingTime})
            record.insert(k, true);
    }
};

// Built at the first call, so after main has made the application object, not during static
// initialization.
World& world() {
    static World w;
    return w;
}

void BM_GridComputation(benchmark::State& state) {
    World& w = world();
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateMeetingPlannerInfo(w.record, w.cities, w.time.source.now(), w.service));
    // The loop drops its results, so one more untimed run supplies the counters.
    const MeetingPlannerInfo info = calculateMeetingPlannerInfo(w.record, w.cities, w.time.source.now(), w.service);
    state.counters["slots"] = info.slotCount();
    state.counters["columns"] = double(info.columns.size());
}
BENCHMARK(BM_GridComputation)->Unit(benchmark::kMillisecond);

void BM_BegunSlotsReMarking(benchmark::State& state) {
    World& w = world();
    const MeetingPlannerInfo info = calculateMeetingPlannerInfo(w.record, w.cities, w.time.source.now(), w.service);
    // The 900 repeats the record's Interval; change both together.
    for (auto _ : state)
        benchmark::DoNotOptimize(begunSlots(*info.baseDate, info.slotCount(), 900, w.time.source.now(), true));
}
BENCHMARK(BM_BegunSlotsReMarking)->Unit(benchmark::kMicrosecond);

} // namespace

// The platform is picked when the application object is constructed, so the offscreen choice has
// to come first.
int main(int argc, char** argv) {
    hrl::bench::useOffscreenPlatformUnlessSet();
    QGuiApplication app(argc, argv);
    return hrl::bench::runBenchmarks(argc, argv);
}
