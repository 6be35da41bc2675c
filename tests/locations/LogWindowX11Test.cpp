// The update log closed by the window manager, in a real X11 session (Xvfb and openbox):
// the close is the log's OK, so the start-up goes on and the applied update is saved.
// LogWindowInX11 runs this program again inside the session with the LogWindowX11 tests only.
#include "SealedBundles.h"
#include "X11TestSession.h"

#include "locations/LocationsUpdater.h"
#include "locations/LogController.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/LocationsBundle.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace hrl {
namespace {

constexpr const char* kSessionVariable = "HRL_X11_LOG_WINDOW_SESSION";

TEST(LogWindowInX11, ClosedByTheWindowManager) {
    test::expectInnerTestsPassInX11Session(QStringLiteral("LogWindowX11.*"), kSessionVariable);
}

// ---- Inside the session ----

const QString kDomain = QStringLiteral("com.vellora.Horalith4");

// An application whose own data adds the city "Nova" to settings that have no city yet;
// the log is shown and run modally as at start-up.
class LogWindowX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::inX11Session(kSessionVariable))
            GTEST_SKIP() << "runs inside the X11 session only";
        MachineLocation loc{9, 9, 0};
        const Dict nova{{"City", "Nova"},
                        {"Country", "X"},
                        {"Loc", Value::fromData(dataWithMachineLoc(loc))},
                        {"STZ", "S"},
                        {"DTZ", "D"},
                        {"DSTInfo", Value::fromData(dataWithDSTInfo({}))},
                        {"Index", 0},
                        {"Operation", "A"}};
        test::writeUpdateBundle(
            appDir.filePath("Horalith.app"), "Standard", "4.1", "",
            {{"Cities - Updates", Array{Dict{{"Version", "4.1"}, {"Cities", Array{nova}}}}}});
        app = std::make_unique<Bundle>(appDir.filePath("Horalith.app"));
        updater.setApplicationBundle(app.get());
        updater.setApplicationVersion("4.5");
        updater.setPause([](int) {});
        updater.setLogSetup([this](LogController& log) {
            log.setResizeDuration(0);
            this->log = &log;
        });
        defaults.setObject(key::Cities, Array{});
    }
    void TearDown() override { gLocationsBundle = nullptr; }

    QTemporaryDir settings, appDir;
    UserDefaults defaults{kDomain, settings.path()};
    HRLPreferences prefs{defaults};
    std::unique_ptr<Bundle> app;
    LocationsUpdater updater;
    LogController* log = nullptr;
};

TEST_F(LogWindowX11, ClosingTheLogIsItsOK) {
    bool closeSent = false, stillRunning = false;
    QPointer<QWidget> window;
    // A close that did not end the run would leave it waiting for OK: say so and end it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        stillRunning = true;
        log->onLogOK();
    });
    // Once the log (not the progress) is on screen, the window manager closes it.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!log || log->currentView() != log->logView() || !log->window()->isVisible())
            return;
        closer.stop();
        window = log->window();
        closeSent = test::closeByWindowManager(*window);
        watchdog.start(20000);
    });
    closer.start();
    EXPECT_TRUE(updater.updateLocations(prefs));
    watchdog.stop();
    log = nullptr;
    EXPECT_TRUE(closeSent);
    EXPECT_FALSE(stillRunning) << "the closed log kept its modal run";
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    UserDefaults reread(kDomain, settings.path());
    ASSERT_EQ(reread.arrayForKey(key::Cities).size(), 1);
    EXPECT_EQ(reread.arrayForKey(key::Cities).first().value(QStringLiteral("City")).string(),
              "Nova");
}

} // namespace
} // namespace hrl
