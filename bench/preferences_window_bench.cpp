// Opening the Preferences window for the first time: the ten panes built and filled from the
// settings, the toolbar, and the window shown on the Palette pane. The standing target for a
// first window is 100 ms.

#include "BenchMain.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"
#include "preferences/PreferencesController.h"
#include "preferences/PreferencesShell.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace hrl;

// A shell that does nothing: only the window's own work is measured.
class IdleShell final : public PreferencesShell {
public:
    bool applicationIconInDockIsVisible() const override { return true; }
    void setApplicationIconInDockIsVisible(bool) override {}
    bool infoPlistWritable() const override { return true; }
    bool setNSUIElement(bool) override { return true; }
    int countFullScreenWindows() const override { return 0; }
    void startRotationInDock() override {}
    void stopRotationInDock() override {}
    void showClocksInMenuBar() override {}
    void removeClocksFromMenuBar() override {}
    void startRotationInMenuBar() override {}
    void stopRotationInMenuBar() override {}
    void registerShowHidePaletteHotKey() override {}
    void unregisterShowHidePaletteHotKey() override {}
    void synchronizeLoginItems(bool) override {}
    bool loginItemsAreSyncing() const override { return false; }
    bool systemPreferencesIsRunning() const override { return false; }
    void prepareToSaveToDefaults() override {}
    bool startRestarter(const QStringList&, QString*) override { return false; }
    void forceTerminate() override {}
};

void BM_FirstPreferencesWindow(benchmark::State& state) {
    QTemporaryDir dir;
    UserDefaults defaults(QStringLiteral("com.vellora.Horalith4"), dir.path());
    HRLPreferences prefs(defaults);
    gPreferences = &prefs;
    IdleShell shell;
    for (auto _ : state) {
        PreferencesController controller(shell);
        controller.orderFront();
        QApplication::processEvents();
        benchmark::DoNotOptimize(controller.window());
    }
    gPreferences = nullptr;
}
BENCHMARK(BM_FirstPreferencesWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    hrl::bench::useOffscreenPlatformUnlessSet();
    QApplication app(argc, argv);
    Bundle::setMainBundlePath(QStringLiteral(HRL_BUNDLE_DIR));
    return hrl::bench::runBenchmarks(argc, argv);
}
