#pragma once

#include "SoftwareUpdater.h"
#include "UpdateDriver.h"

#include "platform/plist/Date.h"
#include "platform/time/TimeSource.h"
#include "preferences/SoftwareUpdateSettings.h"

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace hrl {

class UserDefaults;
class UpdaterShell;
class VLSoftwareUpdater;

// What a check compares the update list with: the running application, the system and the
// installed locations data.
struct ApplicationFacts {
    QString name;
    QString version;
    QString systemVersion;
    QString locationsType; // empty: the application has none
};

// The one updater of the process: the update settings and the outcome of the last check in
// the user defaults, the schedule of automatic checks, and the check that runs now.
class VLSoftwareUpdater final : public SoftwareUpdater, public SoftwareUpdateSettings {
public:
    enum class DriverKind { Scheduled, UserInitiated };
    using DriverFactory =
        std::function<std::unique_ptr<UpdateDriver>(VLSoftwareUpdater&, DriverKind)>;

    // The program's updater over the standard user defaults, made on first use.
    static VLSoftwareUpdater& sharedUpdater();

    // Without a factory, the real scheduled and user-initiated drivers.
    explicit VLSoftwareUpdater(UserDefaults& defaults, DriverFactory factory = {});
    ~VLSoftwareUpdater() override;
    VLSoftwareUpdater(const VLSoftwareUpdater&) = delete;
    VLSoftwareUpdater& operator=(const VLSoftwareUpdater&) = delete;

    // About the running program, each read once.
    static QString systemVersionString();
    static QString name();
    static QString version();
    static QString marketingVersion();
    static QString locationsType();
    static QIcon icon();
    static bool isRunningOnReadOnlyVolume();
    static bool isBackgroundApplication();
    // "name version" with every character ASCII cannot hold as "?".
    static QString userAgentString(const QString& name, const QString& version);

    // The facts checks use: the class queries above unless a test set others.
    const ApplicationFacts& facts() const { return m_facts; }
    void setFacts(const ApplicationFacts& facts) { m_facts = facts; }
    UpdaterShell* shell() const { return m_shell; }
    void setShell(UpdaterShell* shell) { m_shell = shell; }
    UserDefaults& defaults() const { return m_defaults; }

    // Settings; a change reschedules 1.0 s later (several changes once).
    bool automaticallyCheckForUpdates() const override;
    void setAutomaticallyCheckForUpdates(bool check) override;
    bool downloadLocationsInBackground() const override;
    void setDownloadLocationsInBackground(bool download) override;
    qint64 checkForUpdatesFrequency() const;
    void setCheckForUpdatesFrequency(qint64 days);
    // Seconds between automatic checks: an hour after a scheduled check found no connection.
    double checkForUpdatesInterval() const;
    void setCheckForUpdatesInterval(double seconds);

    // The stored outcome of the last check. An empty string removes its key.
    std::optional<Date> updateDate() const override;
    void setUpdateDate(std::optional<Date> date);
    qint64 updateResult() const override;
    void setUpdateResult(qint64 result);
    QString newVersion() const;
    void setNewVersion(const QString& v);
    QString newLocationsVersion() const;
    void setNewLocationsVersion(const QString& v);
    QString minSystemVersion() const;
    void setMinSystemVersion(const QString& v);
    QString skippedVersion() const;
    void setSkipVersion(const QString& v);
    bool showResultWhenAppIsActive() const { return m_showResultWhenAppIsActive; }
    void setShowResultWhenAppIsActive(bool show) override { m_showResultWhenAppIsActive = show; }

    // SoftwareUpdater
    void setupUpdater() override;
    void cleanupUpdater() override;
    TerminateReply applicationShouldTerminate() override;
    // The user's request: a new user-initiated check, the running one's window brought
    // forward, or a running background check replaced by a user-initiated one.
    void checkForUpdates() override;

    bool updateInProgress() const;
    UpdateDriver* updateDriver() const { return m_updateDriver.get(); }
    // When the next automatic check starts; nothing when none is scheduled.
    std::optional<Date> nextCheckDate() const;
    void checkForUpdatesInBackground();
    void resetUpdateCycle();
    void _checkForUpdatesWithDriver(std::unique_ptr<UpdateDriver> driver);
    void _scheduleNextUpdateCheck();

    // Whether a downloaded locations update is staged for this application and version.
    bool locationsReadyToBeInstalled() const;

    // The update list's address.
    static QUrl updatePadURL();

private:
    void setString(QLatin1String key, const QString& v);
    void rescheduleSoon();
    void _updateDriverDidFinish(const QString& driverIdentifier);
    std::unique_ptr<UpdateDriver> makeDriver(DriverKind kind);

    UserDefaults& m_defaults;
    DriverFactory m_factory;
    ApplicationFacts m_facts;
    UpdaterShell* m_shell = nullptr;
    std::unique_ptr<Timer> m_checkTimer;
    std::unique_ptr<Timer> m_resetTimer;
    std::unique_ptr<Timer> m_userCheckTimer;
    std::unique_ptr<UpdateDriver> m_updateDriver;
    bool m_showResultWhenAppIsActive = false;
    bool m_removeObservers = false;
};

} // namespace hrl
