// The Clocks pane with 20 clocks over the 3020 shipped cities: building it (table, sort box,
// both sheets, the sheet's location table sorted) and showing it, then opening the clock
// sheet and a reload of the table after a change. Building and showing is part of the main
// window's first opening, whose standing target is 100 ms.

#include "BenchMain.h"
#include "../tests/support/QuietPaneShell.h"
#include "model/ClockRecord.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/LocationsBundle.h"
#include "model/Preferences.h"
#include "panes/clocks/Clocks.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hrl;

// Times the Clocks pane against a store of 20 city clocks. Each benchmark makes its own Store,
// which fills temporary preferences and points the program's globals at them, and only then builds
// a pane. The first benchmark builds and shows a new pane in each iteration, while the other two
// prepare one pane outside the loop and time only the work on it. The bundle path must be set
// before a Store is made, since the cities are read from the main bundle.
struct Store {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    std::unique_ptr<ClocksList> list;

    Store() {
        const Array cities = Bundle::mainBundle().propertyListResource(key::Cities).array();
        prefs.setArray(key::Cities, cities);
        gPreferences = &prefs;
        gLocationsBundle = &Bundle::mainBundle();
        Array clocks;
        const Dict format = prefs.dictForKey(key::DefaultClockFormat);
        for (qsizetype i = 0; i < 20; ++i) {
            Dict clock =
                withValue(withValue(format, field::IsCityIndex, true), field::ShowSeconds, true);
            clock.insert(field::AlternateText, QString());
            // Every 150th city is taken, from 0 to 2,850, which stays inside the 3,020 shipped
            // ones. The dictionary and the index must name the same city.
            clocks << Value(HRLClockWithCity(clock, cities.at(i * 150).dict(), i * 150));
        }
        list = std::make_unique<ClocksList>(clocks, false, prefs, [] { return MachineLocation{}; });
        gClocksList = list.get();
    }
    // The global is cleared before the list is freed, so it never points at a dead list. The
    // preferences global stays set until the list is gone.
    ~Store() {
        gClocksList = nullptr;
        list.reset();
        gPreferences = nullptr;
        gLocationsBundle = nullptr;
    }
};

void BM_BuildAndShowClocksPane(benchmark::State& state) {
    Store store;
    test::QuietPaneShell shell;
    for (auto _ : state) {
        // The pane and window are local to the iteration, so their destruction is timed along with
        // the building.
        Clocks pane(shell);
        QMainWindow window;
        window.setCentralWidget(pane.view());
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.view());
        // The main window owns its central widget and would delete the pane's view with itself;
        // taking it back leaves the view to the pane.
        window.takeCentralWidget();
    }
}

void BM_OpenClockSheet(benchmark::State& state) {
    Store store;
    test::QuietPaneShell shell;
    Clocks pane(shell);
    QMainWindow window;
    window.setCentralWidget(pane.view());
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        pane.selectRows({7});
        pane.onEditClock();
        QApplication::processEvents();
        // Closing the sheet lets the next iteration open it afresh, and its cost is part of the
        // measured time.
        pane.onCancel();
    }
    window.takeCentralWidget();
}

void BM_ReloadAfterABoxClick(benchmark::State& state) {
    Store store;
    test::QuietPaneShell shell;
    Clocks pane(shell);
    QMainWindow window;
    window.setCentralWidget(pane.view());
    window.show();
    QApplication::processEvents();
    bool on = false;
    for (auto _ : state) {
        // The value alternates, true first, so no two successive clicks ask for the same state.
        pane.checkBoxClicked(QString(field::VisibleInMenuBar), 3, on = !on, 0);
        QApplication::processEvents();
    }
    window.takeCentralWidget();
}

BENCHMARK(BM_BuildAndShowClocksPane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenClockSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadAfterABoxClick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
    return hrl::bench::runBenchmarks(argc, argv);
}
