/*
 * Gives the preferences tests a fake shell, a recorder of notifications and a fixture that ties
 * them to private settings. FakeShell turns requests into lines of text, kept in call order, and
 * answers queries from public fields that a test sets beforehand. PostedMessages copies what the
 * default notification center delivers to it between its construction and its destruction.
 * PreferencesFixture points the global gPreferences at its own settings object, stored under a
 * temporary directory, for the length of one test.
 */
#pragma once

#include "RecordingAlerts.h"

#include "model/ClocksList.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"
#include "preferences/PreferencesShell.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace hrl::test {

// The application shell as the panes see it: it records what it is asked and answers as set.
class FakeShell : public PreferencesShell {
public:
    bool applicationIconInDockIsVisible() const override { return iconVisible; }
    // Changes the answer as well as the record, so a later query sees the new state; true is
    // recorded as "icon visible 1".
    void setApplicationIconInDockIsVisible(bool visible) override {
        calls << QStringLiteral("icon visible %1").arg(visible);
        iconVisible = visible;
    }
    bool infoPlistWritable() const override { return writable; }
    // Does not look at `writable`: a test sets whether writing is possible and whether it succeeds
    // separately.
    bool setNSUIElement(bool hidden) override {
        calls << QStringLiteral("NSUIElement %1").arg(hidden);
        return writeSucceeds;
    }
    int countFullScreenWindows() const override { return fullScreenWindows; }
    void startRotationInDock() override { calls << "start dock rotation"; }
    void stopRotationInDock() override { calls << "stop dock rotation"; }
    void showClocksInMenuBar() override { calls << "show menu bar clocks"; }
    void removeClocksFromMenuBar() override { calls << "remove menu bar clocks"; }
    void startRotationInMenuBar() override { calls << "start menu bar rotation"; }
    void stopRotationInMenuBar() override { calls << "stop menu bar rotation"; }
    void registerShowHidePaletteHotKey() override { calls << "register hot key"; }
    void unregisterShowHidePaletteHotKey() override { calls << "unregister hot key"; }
    void synchronizeLoginItems(bool add) override {
        calls << QStringLiteral("login item %1").arg(add);
    }
    bool loginItemsAreSyncing() const override { return syncing; }
    bool systemPreferencesIsRunning() const override { return settingsRunning; }
    void prepareToSaveToDefaults() override { calls << "prepare to save"; }
    // The arguments are joined with spaces, so one that itself holds a space cannot be told from
    // two in the record. The error is filled only on failure and only when the caller passed a
    // pointer.
    bool startRestarter(const QStringList& arguments, QString* error) override {
        calls << "restarter " + arguments.join(' ');
        if (!restarterStarts && error)
            *error = QStringLiteral("not executable");
        return restarterStarts;
    }
    void forceTerminate() override { calls << "force terminate"; }

    bool iconVisible = true;
    bool writable = true;
    bool writeSucceeds = true;
    int fullScreenWindows = 0;
    bool syncing = false;
    bool settingsRunning = false;
    bool restarterStarts = true;
    QStringList calls;
};

// Every notification posted while it lives.
class PostedMessages {
public:
    // `this` is both the key for removal and what the callback captures, so the object must stay
    // where it was built until the destructor has unregistered it.
    PostedMessages() {
        NotificationCenter::defaultCenter().addObserver(
            this, QString(), std::nullopt, [this](const Notification& n) { all << n; });
    }
    ~PostedMessages() { NotificationCenter::defaultCenter().removeObserver(this); }
    QStringList names() const {
        QStringList out;
        for (const Notification& n : all)
            out << n.name;
        return out;
    }
    void clear() { all.clear(); }
    QList<Notification> all;
};

// Private settings, recorded alerts and posts, and a shell to fake.
class PreferencesFixture : public ::testing::Test {
protected:
    PreferencesFixture() { gPreferences = &prefs; }
    // The body runs before the members are destroyed, so no global still points at the settings or
    // the clocks while they are taken down.
    ~PreferencesFixture() override {
        gClocksList = nullptr;
        gPreferences = nullptr;
    }
    // A clock list whose clocks are visible in the palette, the Dock and the menu bar as the
    // digits of the patterns say.
    void makeClocks(const char* palette, const char* dock, const char* menuBar);

    // The order matters: the defaults need the directory's path and the preferences need the
    // defaults, and destruction runs the other way round.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    RecordingAlerts alerts;
    FakeShell shell;
    PostedMessages posted;
    std::unique_ptr<ClocksList> clocks;
};

} // namespace hrl::test
