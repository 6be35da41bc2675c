// The recent-only recompute of the weather window over 1,000 kept reports: every report's
// two dates are read again, the outline is reloaded with the expanded reports opened again,
// and the selection is restored. Runs when the Weather pane changes the rule.

#include "BenchMain.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"
#include "weather/WeatherController.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hrl;

struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 28, 9, 41, 7)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    std::unique_ptr<WeatherController> controller;

    World() {
        gPreferences = &prefs;
        Array reports;
        for (int i = 0; i < 1000; ++i) {
            // Every third report was downloaded eight days after it was observed.
            const int day = 1 + i % 20;
            const QString observed =
                QStringLiteral("2025-03-%1 12:00:00 +0100").arg(day, 2, 10, QChar(u'0'));
            const QString downloaded = QStringLiteral("2025-03-%1 12:30:00 +0100")
                                           .arg(day + (i % 3 == 0 ? 8 : 0), 2, 10, QChar(u'0'));
            reports.append(
                Dict{{field::City, QStringLiteral("City %1").arg(i)},
                     {field::Country, "Testland"},
                     {field::Index, i},
                     {"Expanded", i % 2 == 0},
                     {"ReportDate", observed},
                     {"DownloadDate", downloaded},
                     {"Report", QStringList{"s|Station", "w|calm", "t|59|15", "p|30.01|1016"}}});
        }
        prefs.setArray(key::WeatherReports, reports);
        controller = std::make_unique<WeatherController>(prefs, &service);
    }
    ~World() {
        controller.reset();
        gPreferences = nullptr;
    }
};

// Made and dropped inside main, while the application object lives.
World* gWorld = nullptr;

void BM_RecentOnlyRecomputeOf1000Reports(benchmark::State& state) {
    World& w = *gWorld;
    bool on = false;
    for (auto _ : state) {
        w.prefs.setBool(key::ShowRecentOnly, on);
        NotificationCenter::defaultCenter().post(msg::ShowRecentChanged, QString(msg::Object));
        on = !on;
    }
    state.counters["reports"] = double(w.controller->reports().size());
}
BENCHMARK(BM_RecentOnlyRecomputeOf1000Reports)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    hrl::bench::useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    auto world = std::make_unique<World>();
    gWorld = world.get();
    const int status = hrl::bench::runBenchmarks(argc, argv);
    world.reset();
    return status;
}
