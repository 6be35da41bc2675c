// Reading and writing a returning user's settings file: the one a first start leaves, which
// holds copies of the shipped cities, time zones and DST rules, plus 20 clocks. Each of the
// read and the write (the debounced save) should stay well under a frame's worth of time.

#include "BenchMain.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace hrl;

// The settings as a first start in Paris leaves them, with the one clock it makes repeated
// into 20 under different names.
const Dict& returningUsersSettings() {
    static const Dict settings = [] {
        qputenv("TZ", "Europe/Paris");
        QTemporaryDir dir;
        UserDefaults defaults(QStringLiteral("bench.domain"), dir.path());
        HRLPreferences prefs(defaults);
        prefs.updateAndValidate();
        const Array made = prefs.clocks();
        if (made.isEmpty() || prefs.arrayForKey(key::Cities).isEmpty()) {
            fprintf(stderr, "the first start made no clock or tables; is the bundle built?\n");
            std::exit(1);
        }
        Array clocks;
        for (int i = 0; i < 20; ++i) {
            Dict c = made.first().dict();
            c.insert(QStringLiteral("City"), QStringLiteral("Clock %1").arg(i));
            clocks.append(c);
        }
        prefs.setArray(key::Clocks, clocks);
        prefs.saveToDefaults();
        defaults.synchronize();
        return defaults.persistentDomain();
    }();
    return settings;
}

void BM_ReadSettingsFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.domain.plist"));
    if (!plist::writeFile(path, Value(returningUsersSettings()))) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    state.counters["bytes"] = double(QFile(path).size());
    for (auto _ : state) {
        auto defaults = std::make_unique<UserDefaults>(QStringLiteral("bench.domain"), dir.path());
        benchmark::DoNotOptimize(defaults->persistentDomain().size());
        // Freeing the settings happens at exit, not at start.
        state.PauseTiming();
        defaults.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadSettingsFile)->Unit(benchmark::kMillisecond);

// One change, then the save that follows it.
void BM_SaveSettingsFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.domain.plist"));
    plist::writeFile(path, Value(returningUsersSettings()));
    UserDefaults defaults(QStringLiteral("bench.domain"), dir.path());
    qint64 n = 0;
    for (auto _ : state) {
        defaults.setObject(QStringLiteral("BenchCounter"), ++n);
        if (!defaults.synchronize()) {
            state.SkipWithError("save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveSettingsFile)->Unit(benchmark::kMillisecond);

// The start-up repair writes back tables it rebuilt: setting an equal but separately built
// copy of every shipped table must cost little and leave nothing to save.
void BM_SetRebuiltTables(benchmark::State& state) {
    QTemporaryDir dir;
    plist::writeFile(dir.filePath(QStringLiteral("bench.domain.plist")), Value(returningUsersSettings()));
    UserDefaults defaults(QStringLiteral("bench.domain"), dir.path());
    const Dict rebuilt = plist::readXml(plist::writeXml(Value(returningUsersSettings())))->dict();
    for (auto _ : state)
        for (const QLatin1String k : {key::Cities, key::TimeZones, key::DSTRules, key::Clocks})
            defaults.setObject(k, rebuilt.value(k));
    if (defaults.hasPendingChanges())
        state.SkipWithError("setting equal values left changes to save");
}
BENCHMARK(BM_SetRebuiltTables)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    hrl::bench::useOffscreenPlatformUnlessSet();
    QGuiApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
    return hrl::bench::runBenchmarks(argc, argv);
}
