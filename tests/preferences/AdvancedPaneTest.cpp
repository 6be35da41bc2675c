// The Advanced pane: login item, Dock icon (at once, or through a relaunch on older
// systems), right-to-left formats and the lock during the start-up synchronisation.
#include "PreferencesFixture.h"
#include "QtPrinters.h"

#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "platform/bundles/Bundle.h"
#include "preferences/AdvancedPreferences.h"
#include "preferences/MenusPreferences.h"

#include <QCoreApplication>

namespace hrl {
namespace {

// Sets an operating system profile for one scope. The destructor sets the newest profile, not the
// one found at the start, so with two nested scopes the outer one's profile is gone once the inner
// one ends.
class ScopedProfile {
public:
    explicit ScopedProfile(const VLOperatingSystem::Profile& p) {
        VLOperatingSystem::setProfile(p);
    }
    ~ScopedProfile() { VLOperatingSystem::setProfile(VLOperatingSystem::newest()); }
};

// The pane is built by make and not during set-up, so a test can first arrange the shell, the
// preferences and the system profile that the pane will see.
class AdvancedPane : public test::PreferencesFixture {
protected:
    // A second call builds a new pane from the current state and then destroys the earlier one, so
    // pointers to the old controls must not be kept. The notifications are cleared last, which
    // leaves out those posted during construction.
    AdvancedPreferences& make() {
        pane = std::make_unique<AdvancedPreferences>(shell);
        posted.clear();
        return *pane;
    }
    // The entry expected in the shell's log when the restarter is started: the bundle's path, then
    // the id of this process.
    QString restarterCall() const {
        return "restarter " + Bundle::mainBundle().bundlePath() + " " +
               QString::number(QCoreApplication::applicationPid());
    }
    std::unique_ptr<AdvancedPreferences> pane;
};

// In both halves the stored preference contradicts the shell, so a box filled from the preference
// would fail: a hidden icon gives a checked box although HideDockIcon is false, and the reverse.
TEST_F(AdvancedPane, TheDockBoxShowsTheIconAsItIs) {
    shell.iconVisible = false;
    prefs.setBool(key::HideDockIcon, false);
    make();
    EXPECT_TRUE(pane->hideDockIcon->isChecked());
    shell.iconVisible = true;
    prefs.setBool(key::HideDockIcon, true);
    make();
    EXPECT_FALSE(pane->hideDockIcon->isChecked());
}

// Goes through the refusals, then a success, then showing the icon again. click() toggles the box
// before the handler runs, so after a refusal the pane has to uncheck it again.
TEST_F(AdvancedPane, HidingTheIconAtOnceAndWhatRefusesIt) {
    make();
    // A window in full screen.
    shell.fullScreenWindows = 1;
    pane->hideDockIcon->click();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title, "Leave full-screen mode first.");
    EXPECT_FALSE(pane->hideDockIcon->isChecked());
    EXPECT_TRUE(shell.calls.isEmpty());

    // A manager that cannot write: told before trying, or when the write fails.
    shell.fullScreenWindows = 0;
    // With writable false the pane refuses without trying; with writable true it tries and the
    // write fails. The user sees the same sheet both times.
    for (bool writable : {false, true}) {
        shell.writable = writable;
        shell.writeSucceeds = false;
        alerts.sheets.clear();
        pane->hideDockIcon->click();
        ASSERT_EQ(alerts.sheets.size(), 1) << writable;
        EXPECT_EQ(alerts.sheets[0].title, "The taskbar icon cannot be hidden.");
        EXPECT_EQ(alerts.sheets[0].message, Bundle::mainBundle().localizedString("NoPrivileges1"));
        EXPECT_FALSE(pane->hideDockIcon->isChecked());
        EXPECT_FALSE(prefs.boolForKey(key::HideDockIcon));
    }
    // The log was not cleared between the rounds, so the single entry shows that just the writable
    // round attempted the write.
    EXPECT_EQ(shell.calls, QStringList{"NSUIElement 1"});

    shell.calls.clear();
    shell.writeSucceeds = true;
    pane->hideDockIcon->click();
    // The write comes before the icon changes, so a failed write leaves the icon as it was.
    EXPECT_EQ(shell.calls, (QStringList{"NSUIElement 1", "icon visible 0"}));
    EXPECT_TRUE(prefs.boolForKey(key::HideDockIcon));
    // Shown again; full screen does not stop showing it.
    shell.calls.clear();
    shell.fullScreenWindows = 1;
    pane->hideDockIcon->click();
    EXPECT_EQ(shell.calls, (QStringList{"NSUIElement 0", "icon visible 1"}));
    EXPECT_FALSE(prefs.boolForKey(key::HideDockIcon));
}

TEST_F(AdvancedPane, OlderSystemsConfirmSaveAndRelaunchOnlyOnceTheRestarterRuns) {
    ScopedProfile older(VLOperatingSystem::forRelease(8, 5));
    make();
    // The answer is an index into the sheet's buttons, so 1 is Cancel. The later clicks have no
    // answer queued and go on as if Hide Icon had been chosen.
    alerts.sheetAnswers = {1};
    pane->hideDockIcon->click();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title, "Do you want to hide the taskbar icon?");
    EXPECT_EQ(alerts.sheets[0].buttons, (QStringList{"Hide Icon", "Cancel"}));
    EXPECT_FALSE(pane->hideDockIcon->isChecked());
    EXPECT_TRUE(shell.calls.isEmpty());

    // The restarter does not start: the program stays as it was, and says so.
    shell.restarterStarts = false;
    pane->hideDockIcon->click();
    // The setting is written before the restarter is tried, so when that fails a second write,
    // NSUIElement 0, has to take it back.
    EXPECT_EQ(shell.calls,
              (QStringList{"NSUIElement 1", "prepare to save", restarterCall(), "NSUIElement 0"}));
    EXPECT_EQ(alerts.sheets.last().title, Bundle::mainBundle().localizedString("RestartFailed"));
    EXPECT_FALSE(pane->hideDockIcon->isChecked());
    EXPECT_FALSE(prefs.boolForKey(key::HideDockIcon));

    shell.calls.clear();
    shell.restarterStarts = true;
    pane->hideDockIcon->click();
    // Termination comes after the restarter call: quitting first would leave nothing to bring the
    // program back if the restarter did not start.
    EXPECT_EQ(shell.calls, (QStringList{"NSUIElement 1", "prepare to save", restarterCall(),
                                        "force terminate"}));
    EXPECT_TRUE(prefs.boolForKey(key::HideDockIcon));
    // A second UserDefaults on the same directory sees what has reached the disk, not what prefs
    // still holds in memory.
    UserDefaults reread{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    EXPECT_EQ(reread.persistentValueForKey(key::HideDockIcon), Value(true))
        << "saved before the relaunch";

    // The write fails after the confirmation.
    shell.calls.clear();
    shell.writeSucceeds = false;
    // The new pane takes its box from the shell's icon, which the relaunch path did not change.
    // The box is therefore unchecked again and the click asks to hide, although the preference is
    // already true.
    make();
    pane->hideDockIcon->click();
    EXPECT_EQ(alerts.sheets.last().title, "The taskbar icon could not be hidden.");
    EXPECT_FALSE(pane->hideDockIcon->isChecked());
    EXPECT_EQ(shell.calls, QStringList{"NSUIElement 1"});
}

TEST_F(AdvancedPane, LoginItem) {
    make();
    pane->openAutomatically->click();
    EXPECT_TRUE(prefs.boolForKey(key::OpenAutomatically));
    EXPECT_EQ(shell.calls, QStringList{"login item 1"});

    // The profile changes after the pane was built, so the system is looked up at the click. The
    // box is on from the first half, which makes this click a removal.
    ScopedProfile older(VLOperatingSystem::forRelease(7, 5));
    shell.settingsRunning = true;
    shell.calls.clear();
    pane->openAutomatically->click();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title, "Horalith could not be removed from your login items.");
    const Bundle& b = Bundle::mainBundle();
    EXPECT_EQ(alerts.sheets[0].message, b.localizedString("CantEditLoginItems") +
                                            b.localizedString("QuitSystemPreferences2"));
    // The refused removal puts back both the box and the preference, and the login item is not
    // touched.
    EXPECT_TRUE(pane->openAutomatically->isChecked());
    EXPECT_TRUE(prefs.boolForKey(key::OpenAutomatically));
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(AdvancedPane, RightToLeftFormatsRebuildTheMenusSample) {
    makeClocks("1", "0", "0");
    MenusPreferences menus(shell);
    menus.updatePane();
    const QString before = menus.sample->text();
    // Without weekday and date the sample has no local line, so its text is certain to differ from
    // the earlier one once it is rebuilt, whatever the format direction does.
    Dict record = prefs.dictForKey(key::PaletteMenuOptions);
    record.insert(field::ShowWeekday, false);
    record.insert(field::ShowDate, false);
    prefs.setDict(key::PaletteMenuOptions, record);
    make();
    // The setting is on to begin with, so the first click turns it off.
    pane->useRTLDateAndTimeFormats->click();
    EXPECT_FALSE(prefs.boolForKey(key::UseRTLDateAndTimeFormats));
    // The date and time service announces it (and the clock list follows); the pane itself
    // posts nothing.
    ASSERT_FALSE(posted.all.isEmpty());
    EXPECT_EQ(posted.all.first().name, msg::DateTimePreferencesDidChange);
    EXPECT_NE(menus.sample->text(), before);
    EXPECT_EQ(menus.sample->text(), "Example: (no local line)");
    pane->useRTLDateAndTimeFormats->click();
    EXPECT_TRUE(prefs.boolForKey(key::UseRTLDateAndTimeFormats));
}

TEST_F(AdvancedPane, LockedWhileTheLoginItemSyncsUntilItEndsForGood) {
    shell.syncing = true;
    make();
    pane->updatePane();
    EXPECT_FALSE(pane->openAutomatically->isEnabled());
    EXPECT_FALSE(pane->hideDockIcon->isEnabled());
    EXPECT_FALSE(pane->useRTLDateAndTimeFormats->isEnabled());
    EXPECT_FALSE(pane->useRTLDateAndTimeFormatsMessage->isEnabled());
    // Counted after updatePane and before the post, so the drop by one is the pane giving up its
    // observation while it handles the message.
    const qsizetype observers = NotificationCenter::defaultCenter().observerCount();
    // The shell still says it is syncing at this point: the message itself unlocks the controls,
    // not a fresh look at the shell.
    NotificationCenter::defaultCenter().post(QString(msg::LoginItemsDidExitThread));
    EXPECT_TRUE(pane->openAutomatically->isEnabled());
    EXPECT_TRUE(pane->useRTLDateAndTimeFormatsMessage->isEnabled());
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), observers - 1)
        << "no longer observed";
    shell.syncing = false;
    pane->updatePane();
    EXPECT_TRUE(pane->hideDockIcon->isEnabled());
}

} // namespace
} // namespace hrl
