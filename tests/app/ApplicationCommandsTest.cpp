// Hide, Quit, Help and the maker's links: refused by key equivalent without a Dock icon,
// opened through the one opener otherwise.
#include "RecordingAlerts.h"
#include "RecordingOpener.h"

#include "app/AppController.h"
#include "app/ApplicationServices.h"
#include "app/HRLApplication.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace hrl {
namespace {

using test::RecordingOpener;

// Sends the static application commands from two kinds of sender and reads the outcome from
// recorders: beeps, opened addresses, a minimised window and counted quits. Each test first calls
// delegate(), which sets the icon's visibility and wakes a controller built on the fixture's
// doubles; the commands then reach that controller without being handed it. Quitting the event
// loop just adds to a counter here, so a test can go on checking after a quit.
struct Services : ApplicationServices {
    bool isActive() const override { return true; }
    void activateIgnoringOtherApps() override {}
    void abortModal() override {}
    void quitEventLoop() override { ++quits; }
    void forceTerminate() override {}
    int quits = 0;
};

struct HiddenIcon : DockIconVisibility {
    bool visible = true;
    bool applicationIconInDockIsVisible() const override { return visible; }
    bool syncApplicationIconInDockIsVisible(bool*) override { return false; }
};

class ApplicationCommands : public ::testing::Test {
protected:
    ApplicationCommands() {
        gPreferences = &prefs;
        quitKey.setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    }
    // The body runs before the members are destroyed, so the global is cleared while prefs still
    // exists.
    ~ApplicationCommands() override { gPreferences = nullptr; }
    std::unique_ptr<AppController> delegate(bool iconVisible) {
        icon.visible = iconVisible;
        AppCollaborators with;
        // A pointer into the fixture: the controller is a local of the test body and is gone
        // before the icon is.
        with.dockIcon = &icon;
        auto d = std::make_unique<AppController>(services, std::move(with));
        d->awakeFromNib();
        return d;
    }
    QTemporaryDir dir;
    UserDefaults defaults{QString::fromLatin1(UserDefaults::kApplicationDomain), dir.path()};
    HRLPreferences prefs{defaults};
    Services services;
    HiddenIcon icon;
    RecordingOpener opener;
    test::RecordingAlerts alerts;
    QAction quitKey;     // reached by its key equivalent
    QAction trayCommand; // a status-menu item: no key equivalent
};

TEST_F(ApplicationCommands, KeyEquivalentsBeepWithoutADockIcon) {
    auto app = delegate(false);
    QWidget window;
    window.show();
    HRLApplication::terminate(&quitKey);
    HRLApplication::showHelp(&quitKey);
    HRLApplication::hide(&quitKey);
    // One beep for each refused command. The action with Ctrl+Q is refused for Help and Hide as
    // well, so what counts is that the sender has a key equivalent, not which one.
    EXPECT_EQ(alerts.beeps, 3);
    EXPECT_FALSE(app->hasTerminated());
    EXPECT_TRUE(opener.urls.isEmpty());
    EXPECT_FALSE(window.isMinimized());

    HRLApplication::showHelp(&trayCommand);
    EXPECT_EQ(opener.urls, QStringList{"https://www.vellora.com/horalith/"});
    HRLApplication::hide(&trayCommand);
    EXPECT_TRUE(window.isMinimized());
    HRLApplication::terminate(&trayCommand);
    EXPECT_TRUE(app->hasTerminated());
    EXPECT_EQ(services.quits, 1);
    // Still the three beeps from the refusals: a command that is carried out adds none.
    EXPECT_EQ(alerts.beeps, 3);
}

TEST_F(ApplicationCommands, WithADockIconKeyEquivalentsWork) {
    auto app = delegate(true);
    HRLApplication::terminate(&quitKey);
    EXPECT_TRUE(app->hasTerminated());
    EXPECT_EQ(alerts.beeps, 0);
}

TEST_F(ApplicationCommands, MakerLinksAndOnlyAbsoluteUrls) {
    auto app = delegate(true);
    app->visitVelloraSite();
    app->getEmailSupport();
    EXPECT_EQ(opener.urls,
              (QStringList{"https://www.vellora.com/horalith/",
                           "mailto:support@vellora.com?subject=Horalith%204.0.0%20support"}));
    // No scheme, nothing at all, and a file path without a scheme: each returns false without
    // reaching the opener, so its list stays at the two links above.
    EXPECT_FALSE(openURLString(QStringLiteral("www.vellora.com")));
    EXPECT_FALSE(openURLString(QStringLiteral("")));
    EXPECT_FALSE(openURLString(QStringLiteral("/etc/passwd")));
    EXPECT_EQ(opener.urls.size(), 2);
}

} // namespace
} // namespace hrl
