// The Dock and Menu Bar panes: their enablement rules, the status item guard, the rotations
// and the two notifications the Menu Bar pane follows.
#include "PreferencesFixture.h"
#include "QtPrinters.h"

#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "preferences/DockPreferences.h"
#include "preferences/MenuBarClockPreferences.h"

#include <random>

namespace hrl {
namespace {

// Sets a system profile for one scope, so that a failed assertion that leaves the test early
// cannot carry it into later tests.
class ScopedProfile {
public:
    explicit ScopedProfile(const VLOperatingSystem::Profile& p) {
        VLOperatingSystem::setProfile(p);
    }
    // Puts back newest() and not the profile found on entry, so an inner scope would also end on
    // newest().
    ~ScopedProfile() { VLOperatingSystem::setProfile(VLOperatingSystem::newest()); }
};

// Builds the Menu Bar pane on demand, so that a test can set preferences, and the profile, before
// the pane reads them.
class MenuBarPane : public test::PreferencesFixture {
protected:
    MenuBarClockPreferences& make() {
        // The new pane is constructed before the assignment destroys the previous one, so for a
        // moment two panes exist. Clearing the record afterwards drops whatever was posted up to
        // here.
        pane = std::make_unique<MenuBarClockPreferences>(shell);
        posted.clear();
        return *pane;
    }
    // Every control's enablement equals the rules, from the four states alone.
    void expectRules(const std::string& where) const {
        const MenuBarClockPreferences& p = *pane;
        // Read from the controls and not from the preferences, so the check holds for what the
        // user sees: S is the status item, R rotation, F the second menu bar format and A the
        // abbreviation tick.
        const bool S = p.showClocksInMenuBar->isChecked(), R = p.rotateClocksInMenuBar->isChecked();
        const bool F = p.menuBarFormat->currentIndex() == 1, A = p.abbreviateTo->isChecked();
        // The rotation box depends on S alone. If it also needed R, it could not be ticked again
        // once off.
        EXPECT_EQ(p.rotateClocksInMenuBar->isEnabled(), S) << where;
        for (const QWidget* w : std::initializer_list<const QWidget*>{
                 p.style, p.menuBarStyle, p.menuBarDelay, p.sec1, p.sec15, p.format,
                 p.menuBarFormat, p.fixedWidthClocks, p.showLabel})
            EXPECT_EQ(w->isEnabled(), S && R) << where << " " << w->metaObject()->className();
        // The abbreviation box leaves A out of its own rule for the same reason. With S, R and F
        // on and A off, it is enabled while charNumber is not.
        EXPECT_EQ(p.abbreviateTo->isEnabled(), S && R && F) << where;
        EXPECT_EQ(p.charNumber->isEnabled(), S && R && F && A) << where;
        // The word after the number follows the box and not the number, so A has no part in it.
        EXPECT_EQ(p.characters->isEnabled(), S && R && F) << where;
    }
    // As a member of the derived fixture it is destroyed before the shell in the base, on which it
    // was built.
    std::unique_ptr<MenuBarClockPreferences> pane;
};

// Runs 60 random clicks from each of 8 random starting states and checks every rule after each
// one, so that a control left stale by some order of clicks shows up.
TEST_F(MenuBarPane, EnablementFollowsTheRulesThroughARandomRunOfClicks) {
    // The seed is fixed, so a failure comes back at the same start and step.
    std::mt19937 random(24);
    for (int start = 0; start < 8; ++start) {
        prefs.setBool(key::ShowClocksInMenuBar, random() % 2);
        prefs.setBool(key::RotateClocksInMenuBar, random() % 2);
        prefs.setInteger(key::MenuBarClockFormat, random() % 2);
        prefs.setBool(key::TruncateCityInMenuBar, random() % 2);
        make();
        // Checked before the first click, because filling the pane from the preferences must apply
        // the rules too, not only the handlers.
        expectRules("filled, start " + std::to_string(start));
        for (int step = 0; step < 60; ++step) {
            // Rebuilt on each step, since the last click may have enabled or disabled controls.
            // Only enabled controls are offered, as a user could reach no others.
            QList<std::function<void()>> enabled;
            MenuBarClockPreferences& p = *pane;
            for (QCheckBox* box : {p.showClocksInMenuBar, p.rotateClocksInMenuBar, p.abbreviateTo,
                                   p.fixedWidthClocks})
                if (box->isEnabled())
                    enabled << [box] { box->click(); };
            if (p.menuBarFormat->isEnabled())
                enabled << [&p, &random] {
                    // setCurrentIndex alone does not count as a choice by the user, so the handler
                    // follows it. The random row may equal the current one, which covers a choice
                    // that changes nothing.
                    p.menuBarFormat->setCurrentIndex(int(random() % 2));
                    p.onMenuBarFormat();
                };
            if (p.charNumber->isEnabled())
                enabled << [&p, &random] {
                    p.charNumber->setCurrentIndex(int(random() % 4));
                    p.onCharNumber();
                };
            // The list must not be empty, or the remainder would divide by zero.
            // showClocksInMenuBar keeps it filled, as no rule above disables that box.
            enabled[qsizetype(random() % enabled.size())]();
            expectRules("start " + std::to_string(start) + " step " + std::to_string(step));
            // An EXPECT does not end the test, so this stops at the first bad step instead of
            // reporting the same fault on all that follow.
            if (::testing::Test::HasFailure())
                return;
        }
        // After the run the preferences must agree with the controls, which shows that the
        // handlers stored what they displayed.
        EXPECT_EQ(prefs.boolForKey(key::ShowClocksInMenuBar),
                  pane->showClocksInMenuBar->isChecked());
        EXPECT_EQ(prefs.integerForKey(key::MenuBarClockFormat),
                  pane->menuBarFormat->currentIndex());
    }
}

TEST_F(MenuBarPane, WithoutTheDockIconTheItemStaysUnlessHidingBothIsAllowed) {
    shell.iconVisible = false;
    prefs.setBool(key::ShowClocksInMenuBar, true);
    make();
    // click() flips the box before the handler runs, so the refusal has to tick it again as well
    // as leave the preference alone.
    pane->showClocksInMenuBar->click();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title,
              "The clocks cannot leave the tray while the taskbar icon is hidden.");
    EXPECT_EQ(alerts.sheets[0].message, "");
    EXPECT_EQ(alerts.sheets[0].buttons, QStringList{"OK"});
    EXPECT_TRUE(pane->showClocksInMenuBar->isChecked());
    EXPECT_TRUE(prefs.boolForKey(key::ShowClocksInMenuBar));
    // The refusal comes before the shell is asked to do anything.
    EXPECT_TRUE(shell.calls.isEmpty());

    // Set with the pane already open, so the permission has to be read at the time of the click.
    prefs.setBool(key::AllowHideIconAndStatusItem, true);
    pane->showClocksInMenuBar->click();
    EXPECT_FALSE(prefs.boolForKey(key::ShowClocksInMenuBar));
    EXPECT_EQ(shell.calls, QStringList{"remove menu bar clocks"});
    // Turning the item on is not guarded, although the icon is still hidden.
    pane->showClocksInMenuBar->click();
    EXPECT_EQ(shell.calls.last(), "show menu bar clocks");
    // The status item is switched by direct calls to the shell, not by notifications.
    EXPECT_TRUE(posted.all.isEmpty());
}

TEST_F(MenuBarPane, CountFormatAndRotation) {
    prefs.setBool(key::ShowClocksInMenuBar, true);
    prefs.setBool(key::RotateClocksInMenuBar, true);
    prefs.setInteger(key::MenuBarClockFormat, 1);
    prefs.setBool(key::TruncateCityInMenuBar, true);
    make();
    // The row is not the count itself: row 0 stores 1, as the lines below show.
    EXPECT_EQ(pane->charNumber->currentIndex(), 2);
    EXPECT_EQ(pane->characters->text(), "characters");
    pane->charNumber->setCurrentIndex(0);
    pane->onCharNumber();
    EXPECT_EQ(prefs.integerForKey(key::MenuBarMaxChars), 1);
    // The word follows the number, singular for 1 and plural otherwise, as with the row chosen
    // before.
    EXPECT_EQ(pane->characters->text(), "character");
    EXPECT_EQ(posted.names(), QStringList{QString(msg::MenuBarMenuDisplayChanged)});
    // A second call with the same row must post nothing, so the size stays at 1.
    pane->onCharNumber(); // unchanged
    EXPECT_EQ(posted.all.size(), 1);

    // Format 0 turns the abbreviation off; 1 brings it back with the count (ticked).
    pane->menuBarFormat->setCurrentIndex(0);
    pane->onMenuBarFormat();
    EXPECT_FALSE(pane->abbreviateTo->isEnabled());
    EXPECT_FALSE(pane->charNumber->isEnabled());
    EXPECT_FALSE(pane->characters->isEnabled());
    pane->menuBarFormat->setCurrentIndex(1);
    pane->onMenuBarFormat();
    EXPECT_TRUE(pane->abbreviateTo->isEnabled());
    // charNumber needs the tick as well, and nothing has clicked abbreviateTo, so its tick
    // outlived the time it was disabled.
    EXPECT_TRUE(pane->charNumber->isEnabled());

    // Drops what the format changes posted, so that the list below can be compared exactly.
    posted.clear();
    pane->showLabel->click();
    pane->fixedWidthClocks->click();
    pane->menuBarDelay->setDoubleValue(9);
    pane->onMenuBarDelay();
    // Compared as an ordered list, so each control must announce its own message once. Setting the
    // delay and calling its handler together give a single message.
    EXPECT_EQ(posted.names(), (QStringList{QString(msg::MenuBarMenuDisplayChanged),
                                           QString(msg::MenuBarMenuFixedWidthChanged),
                                           QString(msg::MenuBarMenuDelayChanged)}));

    // The rotation asks the shell only when a clock is in the menu bar.
    makeClocks("11", "00", "00");
    // Rotation was on, so this click turns it off. The preference changes, but with no clock in
    // the menu bar there is nothing for the shell to stop.
    pane->rotateClocksInMenuBar->click();
    EXPECT_FALSE(prefs.boolForKey(key::RotateClocksInMenuBar));
    EXPECT_TRUE(shell.calls.isEmpty());
    // The third string now marks the second clock as being in the menu bar. Rotation is off at
    // this point, so the two clicks start it and then stop it.
    makeClocks("11", "00", "01");
    pane->rotateClocksInMenuBar->click();
    pane->rotateClocksInMenuBar->click();
    EXPECT_EQ(shell.calls, (QStringList{"start menu bar rotation", "stop menu bar rotation"}));
}

TEST_F(MenuBarPane, FollowsTheShellAndTheRemovedItem) {
    prefs.setBool(key::RotateClocksInMenuBar, true);
    make();
    // isVisibleTo is used because the pane is not shown on screen, where isVisible would be false
    // for every control.
    EXPECT_FALSE(pane->position->isVisibleTo(pane->view()));
    // The shell turned the item on when it hid the Dock icon.
    prefs.setBool(key::ShowClocksInMenuBar, true);
    // Writing the preference does not move the box by itself; this message makes the pane read it
    // again.
    NotificationCenter::defaultCenter().post(QString(msg::DockIconVisibilityChanged),
                                             QString(msg::Object));
    EXPECT_TRUE(pane->showClocksInMenuBar->isChecked());
    expectRules("after the Dock icon change");
    EXPECT_TRUE(pane->menuBarStyle->isEnabled());

    NotificationCenter::defaultCenter().post(QString(msg::MenuBarMenuRemoved),
                                             QString(msg::Object));
    EXPECT_FALSE(pane->showClocksInMenuBar->isChecked());
    // The item was taken away from outside, so the pane must also store the change, or the
    // preference would still say that it is shown.
    EXPECT_FALSE(prefs.boolForKey(key::ShowClocksInMenuBar));
    EXPECT_FALSE(pane->rotateClocksInMenuBar->isEnabled());
    expectRules("after the item was removed");
}

TEST_F(MenuBarPane, OlderSystemsChooseThePositionAndHaveNoRemovedItem) {
    // Comes before make(), so that the pane is built under the older profile, and lasts until the
    // test ends.
    ScopedProfile older(VLOperatingSystem::forRelease(11, 6));
    prefs.setBool(key::ShowClocksInMenuBar, true);
    prefs.setInteger(key::MenuBarPosition, 2);
    make();
    EXPECT_TRUE(pane->position->isVisibleTo(pane->view()));
    EXPECT_EQ(pane->menuBarPosition->currentIndex(), 2);
    pane->menuBarPosition->setCurrentIndex(3);
    pane->onMenuBarPosition();
    EXPECT_EQ(prefs.integerForKey(key::MenuBarPosition), 3);
    EXPECT_EQ(posted.names(), QStringList{QString(msg::MenuBarMenuPositionChanged)});
    NotificationCenter::defaultCenter().post(QString(msg::MenuBarMenuRemoved),
                                             QString(msg::Object));
    // The same message that unticks the box on the newest profile must have no effect here.
    EXPECT_TRUE(pane->showClocksInMenuBar->isChecked());
}

// The counterpart of MenuBarPane for the Dock pane, with the same late construction and cleared
// record.
class DockPane : public test::PreferencesFixture {
protected:
    DockPreferences& make() {
        pane = std::make_unique<DockPreferences>(shell);
        posted.clear();
        return *pane;
    }
    std::unique_ptr<DockPreferences> pane;
};

TEST_F(DockPane, RotationStartsOnlyWithADockClockAndEnablesItsControls) {
    make();
    EXPECT_FALSE(pane->dockDelay->isEnabled());
    EXPECT_FALSE(pane->style->isEnabled());
    // The preference and the controls follow the box at once, even with no clock to rotate; only
    // the call to the shell depends on one.
    pane->rotateClocksInDock->click();
    EXPECT_TRUE(prefs.boolForKey(key::RotateClocksInDock));
    EXPECT_TRUE(shell.calls.isEmpty());
    for (const QWidget* w : std::initializer_list<const QWidget*>{
             pane->dockDelay, pane->dockEffect, pane->dockStyle, pane->dockDarkBackground,
             pane->truncateCity, pane->sec1, pane->effect, pane->style})
        EXPECT_TRUE(w->isEnabled());
    // The second string puts the second clock in the Dock. Rotation is on by now, so the first
    // click stops it and the second starts it.
    makeClocks("10", "01", "00");
    pane->rotateClocksInDock->click();
    pane->rotateClocksInDock->click();
    EXPECT_EQ(shell.calls, (QStringList{"stop dock rotation", "start dock rotation"}));
    EXPECT_TRUE(posted.all.isEmpty());
}

// Goes through the controls one by one and compares all messages in a single ordered list at the
// end.
TEST_F(DockPane, ControlsStoreAndAnnounce) {
    prefs.setBool(key::RotateClocksInDock, true);
    make();
    pane->dockEffect->setCurrentIndex(4);
    pane->onDockEffect();
    // Menu rows and stored values differ here: row 4 stores 3.
    EXPECT_EQ(prefs.integerForKey(key::DockEffect), 3);
    // The effect is unchanged, so this call must add nothing; the list below holds
    // DockEffectChanged only once.
    pane->onDockEffect();
    pane->dockStyle->setCurrentIndex(1);
    pane->onDockStyle();
    pane->dockDelay->setDoubleValue(2.5);
    pane->onDockDelay();
    EXPECT_DOUBLE_EQ(prefs.doubleForKey(key::DockDelay), 2.5);
    pane->dockDarkBackground->click();
    pane->truncateCity->click();
    EXPECT_EQ(posted.names(),
              (QStringList{QString(msg::DockEffectChanged), QString(msg::DockStyleChanged),
                           QString(msg::DockDelayChanged), QString(msg::DockBackgroundChanged),
                           QString(msg::DockFormatChanged)}));
    EXPECT_TRUE(prefs.boolForKey(key::ShortenCityInDock));

    // The box starts ticked, so one click turns the action off and disables its menu.
    pane->enableDockIconAction->click();
    EXPECT_FALSE(prefs.boolForKey(key::EnableDockIconAction));
    EXPECT_FALSE(pane->dockIconAction->isEnabled());
    pane->dockIconAction->setCurrentIndex(1);
    // Being disabled only keeps the user out: called directly, the handler still stores the row.
    pane->onDockIconAction();
    EXPECT_EQ(prefs.integerForKey(key::DockIconAction), 1);
}

} // namespace
} // namespace hrl
