// The start-up repair of the locations tables. A returning user's file holds the shipped
// cities, time zones and DST rules: repairing them should take at most 10 ms. A damaged file
// of 30,000 cities without zone abbreviations must be repaired in time linear in its size
// (well under a second here, where matching each city against the whole shipped table took
// tens of seconds).

#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hrl;

struct Store {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};

    // Starts once, so that the tables are stored as the repair leaves them.
    Store() {
        prefs._validateCities();
        prefs._validateTimeZones();
        prefs._validateDSTRules();
    }
};

void BM_ShippedTablesRepair(benchmark::State& state) {
    Store store;
    state.counters["cities"] = double(store.prefs.arrayForKey(key::Cities).size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.prefs._validateCities());
        benchmark::DoNotOptimize(store.prefs._validateTimeZones());
        store.prefs._validateDSTRules();
    }
}

// The shipped cities repeated to `count`, without "STZ" and "DTZ"; every other one moved so
// that only the country's reference can name its zones.
Array damagedCities(const Array& shipped, qsizetype count) {
    Array out;
    out.reserve(count);
    for (qsizetype i = 0; i < count && !shipped.isEmpty(); ++i) {
        Dict c = shipped.at(i % shipped.size()).dict();
        c.remove(field::STZ);
        c.remove(field::DTZ);
        if (i % 2) {
            MachineLocation loc = machineLoc(c.value(field::Loc).data());
            loc.latitude += 1;
            c.insert(field::Loc, Value::fromData(dataWithMachineLoc(loc)));
        }
        out.append(c);
    }
    return out;
}

void BM_DamagedCitiesRepair(benchmark::State& state) {
    Store store;
    const Array damaged = damagedCities(store.prefs.arrayForKey(key::Cities), state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        store.prefs.setArray(key::Cities, damaged);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.prefs._validateCities());
    }
    state.counters["cities"] = double(damaged.size());
}

BENCHMARK(BM_ShippedTablesRepair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DamagedCitiesRepair)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BENCH_BUNDLE_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
