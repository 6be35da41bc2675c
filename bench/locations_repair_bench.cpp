// The start-up repair of the locations tables. A returning user's file holds the shipped
// cities, time zones and DST rules: repairing them should take at most 10 ms. A damaged file
// of cities without zone abbreviations must be repaired in time linear in its size.

#include "BenchMain.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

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

// One repair of 3,000 and one of 30,000 damaged cities per iteration. What each further city
// costs ("us_per_city", from the difference) stays a few microseconds when a city is looked up;
// searching the whole shipped table for each city cost hundreds (target: at most 50).
void BM_DamagedCitiesRepair(benchmark::State& state) {
    Store store;
    const Array shipped = store.prefs.arrayForKey(key::Cities);
    const Array small = damagedCities(shipped, 3000), large = damagedCities(shipped, 30000);
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        for (const auto& [cities, total] :
             {std::pair{&small, &smallTime}, std::pair{&large, &largeTime}}) {
            store.prefs.setArray(key::Cities, *cities);
            const auto start = Clock::now();
            benchmark::DoNotOptimize(store.prefs._validateCities());
            *total += Clock::now() - start;
        }
    }
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["ms_3000"] = ms(smallTime);
    state.counters["ms_30000"] = ms(largeTime);
    state.counters["us_per_city"] =
        (ms(largeTime) - ms(smallTime)) * 1000.0 / double(large.size() - small.size());
}

BENCHMARK(BM_ShippedTablesRepair)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DamagedCitiesRepair)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
    return hrl::bench::runBenchmarks(argc, argv);
}
