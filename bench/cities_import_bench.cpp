// The cities import of an earlier version's file at the format's limit: 32,767 cities, all
// ticked, against the shipped cities. Reading the list, finding the conflicts and appending the
// cities should take at most 2 s in all ("ms_import"); comparing every row with every stored
// city and searching the free index afresh per row took minutes.

#include "BenchMain.h"
#include "locations/CitiesImport.h"
#include "locations/ImportRows.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace hrl;

constexpr int kMaxCities = 32767;

// One 166-byte record: Pascal names, then latitude, longitude and offset, and no DST.
QByteArray record(const QByteArray& city, const QByteArray& country, int32_t latitude, int32_t longitude) {
    QByteArray r(int(kClassicCityRecordSize), '\0');
    r[0] = char(city.size());
    std::copy(city.begin(), city.end(), r.begin() + 1);
    r[64] = char(country.size());
    std::copy(country.begin(), country.end(), r.begin() + 65);
    auto* p = reinterpret_cast<uchar*>(r.data());
    qToBigEndian<int32_t>(latitude, p + 128);
    qToBigEndian<int32_t>(longitude, p + 132);
    const int16_t half[] = {0, 1, 5, 3};
    for (int i = 0; i < 4; ++i) {
        qToBigEndian<int16_t>(half[i], p + 146 + 2 * i);
        qToBigEndian<int16_t>(half[i], p + 158 + 2 * i);
    }
    return r;
}

// Every eighth city is a shipped one (name and place, so every kind of conflict occurs); the
// others are new names in the shipped countries, at new places.
QByteArray fullCityList(const Array& shipped) {
    QByteArray list(2, '\0');
    qToBigEndian<int16_t>(kMaxCities, list.data());
    for (int i = 0; i < kMaxCities; ++i) {
        const Dict& city = shipped.at(i % shipped.size()).dict();
        const QByteArray country = city.value(field::Country).string().toLatin1().left(63);
        if (i % 8 == 0) {
            const MachineLocation loc = machineLoc(city.value(field::Loc).data());
            list += record(city.value(field::City).string().toLatin1().left(63), country,
                           i % 16 ? loc.latitude : loc.latitude + 1, loc.longitude);
        } else {
            list += record("Town " + QByteArray::number(i), country, doubleToFract(double(i) / kMaxCities - 0.5),
                           doubleToFract(double(i % 1000) / 1000.0));
        }
    }
    return list;
}

void BM_ImportTheFormatsMaximum(benchmark::State& state) {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    prefs._validateCities();
    const Array shipped = prefs.arrayForKey(key::Cities);
    const QByteArray list = fullCityList(shipped);
    const Bundle& bundle = Bundle::mainBundle();
    using Clock = std::chrono::steady_clock;
    Clock::duration total{};
    qsizetype conflicts = 0, appended = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        Array rows = readCitiesFromData(list, ClassicEncoding::MacRoman);
        for (Value& row : rows)
            row = withValue(row.dict(), QStringLiteral("Import"), true);
        conflicts = findImportConflicts(rows, shipped, bundle).size();
        int count = 0;
        benchmark::DoNotOptimize(appendImportedCities(rows, shipped, bundle, &count));
        appended = count;
        total += Clock::now() - start;
    }
    state.counters["ms_import"] = std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
    state.counters["conflicts"] = double(conflicts);
    state.counters["appended"] = double(appended);
}

BENCHMARK(BM_ImportTheFormatsMaximum)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
    return hrl::bench::runBenchmarks(argc, argv);
}
