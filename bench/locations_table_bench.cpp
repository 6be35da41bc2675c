// The locations table over the 3020 shipped cities: sorting them by name (English and German
// names), a re-sort by a header click, and a type-select. A sort should stay well under
// 100 ms, so that opening a pane or clicking a header never lags.

#include "BenchMain.h"
#include "model/DefaultsKeys.h"
#include "model/LocationsBundle.h"
#include "model/Preferences.h"
#include "panes/locations-table/LocationsTableView.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hrl;

struct Store {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    Bundle names{Bundle::mainBundle().bundlePath()};

    explicit Store(const QString& language) {
        prefs.setArray(key::Cities, Bundle::mainBundle().propertyListResource(key::Cities).array());
        names.setPreferredLanguages({language, QStringLiteral("en")});
        gPreferences = &prefs;
        gLocationsBundle = &names;
    }
    ~Store() {
        gPreferences = nullptr;
        gLocationsBundle = nullptr;
    }
};

// Showing the cities: read, localize and sort them by name.
void BM_SortCities(benchmark::State& state, const char* language) {
    Store store{QString::fromLatin1(language)};
    LocationsTableView table;
    for (auto _ : state) {
        table.setContents(key::Cities, field::City, field::Country, true);
        benchmark::DoNotOptimize(table.locations().size());
    }
    state.counters["cities"] = double(table.locations().size());
}

// A click on the country header: the other column becomes primary.
void BM_HeaderClickResort(benchmark::State& state) {
    Store store{QStringLiteral("en")};
    LocationsTableView table;
    table.setContents(key::Cities, field::City, field::Country, true);
    table.reloadData();
    for (auto _ : state)
        Q_EMIT table.horizontalHeader()->sectionClicked(table.highlightedColumn() == 0 ? 1 : 0);
}

// Typing "zu" into a table sorted Z to A: the walk goes from the smallest name up.
void BM_TypeSelect(benchmark::State& state) {
    Store store{QStringLiteral("en")};
    LocationsTableView table;
    table.setContents(key::Cities, field::City, field::Country, false);
    table.reloadData();
    quint64 ms = 0;
    for (auto _ : state) {
        for (const char* c : {"z", "u"}) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(c));
            key.setTimestamp(ms += 100);
            QApplication::sendEvent(&table, &key);
        }
        ms += 2000;
    }
}

BENCHMARK_CAPTURE(BM_SortCities, en, "en")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortCities, de, "de")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderClickResort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeSelect)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
    return hrl::bench::runBenchmarks(argc, argv);
}
