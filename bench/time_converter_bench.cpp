// The Time Converter pane over the 3020 shipped cities and the shipped time zones: making it
// (two sorted tables, both sides shown; part of opening the main window) and one edit of the
// time (the instant moved, both sides and the differences shown again).

#include "BenchMain.h"
#include "controls/date-time/VLDateTime.h"
#include "model/DefaultsKeys.h"
#include "model/LocationsBundle.h"
#include "model/Preferences.h"
#include "panes/time-converter/TimeConverter.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hrl;

struct Store {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    Bundle names{Bundle::mainBundle().bundlePath()};

    Store() {
        prefs.setArray(key::Cities, Bundle::mainBundle().propertyListResource(key::Cities).array());
        prefs.setArray(key::TimeZones, Bundle::mainBundle().propertyListResource(key::TimeZones).array());
        prefs.setDict(key::RightTimeConverterTable, {{field::Contents, QString(key::TimeZones)}});
        prefs.setInteger(key::LeftTimeConverterIndex, 2010);
        prefs.setInteger(key::RightTimeConverterIndex, 13);
        prefs.setObject(key::NewTimeConverterDate, Value(Date::fromCivilUTC(2024, 3, 31, 0, 30)));
        gPreferences = &prefs;
        gLocationsBundle = &names;
    }
    ~Store() {
        gPreferences = nullptr;
        gLocationsBundle = nullptr;
    }
};

void BM_MakeTimeConverter(benchmark::State& state) {
    Store store;
    for (auto _ : state) {
        TimeConverter pane;
        benchmark::DoNotOptimize(pane.instant());
    }
}

void BM_EditTime(benchmark::State& state) {
    Store store;
    TimeConverter pane;
    int hour = 0;
    for (auto _ : state) {
        pane.left().time->setHour(hour = (hour + 1) % 24);
        pane.left().time->sendAction();
    }
}

BENCHMARK(BM_MakeTimeConverter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditTime)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
    return hrl::bench::runBenchmarks(argc, argv);
}
