/*
 * Gives the update tests a program that touches neither the user's settings nor the desktop.
 * Settings live in a temporary directory, the clock stands still, and alerts, opened addresses and
 * shell calls are recorded for the test to inspect. The recorders and the preferences are
 * installed in process-wide places while a fixture exists and taken out when it ends, so two
 * fixtures must not be alive at once. Staged update data is the one thing kept outside the
 * temporary directory, and it is removed separately.
 */
#pragma once

#include "RecordingAlerts.h"
#include "TestEnvironment.h"

#include "model/DefaultsKeys.h"
#include "model/LocationsUpdatePaths.h"
#include "model/Preferences.h"
#include "platform/desktop/Opener.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"
#include "platform/time/ManualTimeSource.h"
#include "update/UpdateDriver.h"
#include "update/UpdaterShell.h"
#include "update/VLSoftwareUpdater.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl::test {

// Installs itself on construction and uninstalls on destruction. Addresses are recorded as if
// opened; starting a program is reported as failed.
struct RecordingOpener final : Opener {
    RecordingOpener() { setOpener(this); }
    ~RecordingOpener() override { setOpener(nullptr); }
    bool openUrl(const QString& url) override {
        urls << url;
        return true;
    }
    bool startProgram(const QStringList&) override { return false; }
    QStringList urls;
};

struct FakeShell final : UpdaterShell {
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps() override {
        ++activations;
        // As with a real program, activation makes it active, so a later isActive() sees the
        // change.
        active = true;
    }
    void prepareToSaveToDefaults() override {}
    void forceTerminate() override { ++terminations; }
    bool startRestarter(const QStringList& arguments, QString* error) override {
        restarterArguments << arguments;
        // The message is written only on failure, so a caller that expects one has to pass a valid
        // pointer.
        if (!restarterStarts)
            *error = QStringLiteral("cannot start");
        return restarterStarts;
    }
    bool active = true;
    bool restarterStarts = true;
    int terminations = 0;
    QList<QStringList> restarterArguments;
    int activations = 0;
};

// Private settings (with the registered defaults), a frozen clock, recorded alerts and
// opened addresses, and an application of version 4.0.0 with locations "Horalith4".
class UpdateFixture : public ::testing::Test {
protected:
    // The order matters: defaults writes into dir and prefs works on defaults, so each must
    // outlive the one that follows.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2026, 12, 1, 12, 0)};
    RecordingAlerts alerts;
    RecordingOpener opened;
    FakeShell shell;

    UpdateFixture() { gPreferences = &prefs; }
    ~UpdateFixture() override {
        // The global pointer is cleared before prefs is destroyed.
        gPreferences = nullptr;
        // A staged bundle left behind would make the next test offer an installation.
        QDir(locationsUpdateDirectory(QStringLiteral("Horalith4"))).removeRecursively();
    }

    static ApplicationFacts facts(const QString& version = QStringLiteral("4.0.0"),
                                  const QString& system = QStringLiteral("6.1.0")) {
        return {QStringLiteral("Horalith"), version, system, QStringLiteral("Horalith4")};
    }

    // Runs the events posted so far (deferred deletions among them).
    static void drain() {
        // processEvents() alone does not carry out deferred deletions when no event loop is
        // running, so they are sent explicitly first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Stages an update bundle whose Info.plist is `info` (written by our codec).
    static void stage(const Value& info) {
        const QString path =
            stagedLocationsBundlePath(QStringLiteral("Horalith4")) + QStringLiteral("/Contents");
        QDir().mkpath(path);
        ASSERT_TRUE(plist::writeFile(path + QStringLiteral("/Info.plist"), info));
    }
};

} // namespace hrl::test
