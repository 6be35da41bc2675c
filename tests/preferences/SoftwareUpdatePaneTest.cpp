// The Software Update pane over a recording updater.
#include "TestEnvironment.h"

#include "model/DateTimePreferences.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/SystemLocale.h"
#include "platform/text/TextFormat.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"
#include "preferences/SoftwareUpdatePreferences.h"
#include "preferences/SoftwareUpdateSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Takes the expected words from the same string table as the application, so the comparisons hold
// whichever language the bundle is read in.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// The setters write the fields that the getters read, so a test can play the updater by changing a
// field and can see what the pane stored. It posts no notification itself. The default result of
// -5 goes with a date that is set, which lets the first test show that the result alone makes the
// line say "never".
struct FakeUpdater final : SoftwareUpdateSettings {
    bool automaticallyCheckForUpdates() const override { return automatic; }
    void setAutomaticallyCheckForUpdates(bool b) override { automatic = b; }
    bool downloadLocationsInBackground() const override { return background; }
    void setDownloadLocationsInBackground(bool b) override { background = b; }
    std::optional<Date> updateDate() const override { return date; }
    qint64 updateResult() const override { return result; }
    void checkForUpdates() override { ++checks; }
    bool automatic = true;
    bool background = true;
    std::optional<Date> date = Date::fromCivilUTC(2026, 11, 30, 9, 41);
    qint64 result = -5;
    int checks = 0;
};

class SoftwareUpdatePane : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    FakeUpdater updater;
};

TEST_F(SoftwareUpdatePane, TheLineButtonAndResultFollowTheStoredResult) {
    SoftwareUpdatePreferences pane(updater, &service);
    // The updater does have a date here, yet the line says that no check was made: the result -5
    // outranks it.
    EXPECT_EQ(pane.lastCheck()->text(), formatText(L("LastCheck"), {L("NeverChecked")}));
    EXPECT_TRUE(pane.checkResult()->isHidden());
    EXPECT_EQ(pane.checkNow()->text(), L("CheckNow"));

    // `format` is the key of the sentence expected in the line; `actionable` means that the result
    // is shown and the button offers the updates instead of a new check.
    struct Row {
        qint64 result;
        const char* format;
        bool actionable;
    };
    // Results 1 to 4 and 6 are actionable. 5 and 7 count as completed checks with nothing to show,
    // while -4 to -1 and 8 are worded as attempts.
    const Row rows[] = {
        {-4, "LastAttempt", false}, {-3, "LastAttempt", false}, {-2, "LastAttempt", false},
        {-1, "LastAttempt", false}, {0, "LastCheck", false},    {1, "LastCheck", true},
        {2, "LastCheck", true},     {3, "LastCheck", true},     {4, "LastCheck", true},
        {5, "LastCheck", false},    {6, "LastCheck", true},     {7, "LastCheck", false},
        {8, "LastAttempt", false}};
    const QString never = formatText(L("LastCheck"), {L("NeverChecked")});
    for (const Row& r : rows) {
        updater.result = r.result;
        // Changing the fake's field tells the pane nothing; this notification makes it read the
        // result again.
        NotificationCenter::defaultCenter().post(msg::CheckForUpdatesChanged);
        // Formatting with an empty argument leaves the fixed words in front of the date. The line
        // must start with them and run more than eight characters further, so an empty or very
        // short date fails. This relies on the argument standing last in the sentence.
        const QString prefix = formatText(L(r.format), {""});
        EXPECT_TRUE(pane.lastCheck()->text().startsWith(prefix)) << r.result;
        EXPECT_GT(pane.lastCheck()->text().size(), prefix.size() + 8) << r.result;
        EXPECT_NE(pane.lastCheck()->text(), never) << r.result;
        EXPECT_EQ(!pane.checkResult()->isHidden(), r.actionable) << r.result;
        EXPECT_EQ(pane.checkNow()->text(), L(r.actionable ? "ShowUpdates" : "CheckNow"))
            << r.result;
    }
    // The date's year is in the full date style.
    EXPECT_TRUE(pane.lastCheck()->text().contains("2026"))
        << pane.lastCheck()->text().toStdString();
    // A change of the date formats fills the line again.
    updater.result = -5;
    // The last row left the line on an attempt with a date, and the new result was set without the
    // updater's own notification. The text can therefore return to "never" only through this one.
    NotificationCenter::defaultCenter().post(msg::DateTimePreferencesDidChange);
    EXPECT_EQ(pane.lastCheck()->text(), never);
}

TEST_F(SoftwareUpdatePane, TheCheckBoxesAndTheButtonReachTheUpdater) {
    SoftwareUpdatePreferences pane(updater, &service);
    EXPECT_TRUE(pane.automaticallyCheckForUpdates()->isChecked());
    EXPECT_TRUE(pane.downloadLocationsInBackground()->isChecked());
    EXPECT_TRUE(pane.downloadLocationsInBackground()->isEnabled());
    pane.automaticallyCheckForUpdates()->click();
    EXPECT_FALSE(updater.automatic);
    // Off: the download option is greyed but keeps its value.
    EXPECT_FALSE(pane.downloadLocationsInBackground()->isEnabled());
    EXPECT_FALSE(pane.message()->isEnabled());
    EXPECT_TRUE(updater.background);
    // Switched on again first, because Qt ignores click() on a disabled check box and the download
    // option would keep its value.
    pane.automaticallyCheckForUpdates()->click();
    pane.downloadLocationsInBackground()->click();
    EXPECT_FALSE(updater.background);
    pane.checkNow()->click();
    EXPECT_EQ(updater.checks, 1);
    EXPECT_EQ(pane.viewInitialFirstResponder(), pane.automaticallyCheckForUpdates());

    updater.automatic = false;
    // A pane built while checking is off has to start with the option greyed, without a click to
    // bring it about.
    SoftwareUpdatePreferences off(updater, &service);
    EXPECT_FALSE(off.downloadLocationsInBackground()->isEnabled());
}

} // namespace
} // namespace hrl
