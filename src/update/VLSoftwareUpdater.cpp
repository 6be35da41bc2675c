/*
 * Decides when update checks run and keeps their settings and results in the user defaults. A
 * timer waits for the next scheduled check; when it fires, or when the user asks, a driver is
 * made, held in m_updateDriver and given the list's address. The driver's finish notice arrives
 * through the notification center, lets the driver go and schedules the next check. A changed
 * setting, a changed clock or a wake from sleep works the timer out again from the stored date of
 * the last check. Finish notices are heard only between setupUpdater and cleanupUpdater.
 */
#include "VLSoftwareUpdater.h"

#include "UpdateLogging.h"
#include "UpdaterShell.h"
#include "VLUpdateDriver.h"
#include "VLUpdateProgressController.h"
#include "VLUpdateResultController.h"

#include "model/ApplicationInfo.h"
#include "model/DefaultsKeys.h"
#include "model/LocationsUpdatePaths.h"
#include "model/MessageNames.h"
#include "model/Versions.h"
#include "platform/bundles/Bundle.h"
#include "platform/network/Network.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"
#include "system/PowerManager.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QWidget>

#ifndef HRL_UPDATE_HOST
// Used only when the build has not defined a host itself.
#define HRL_UPDATE_HOST "updates.vellora.com"
#endif

namespace hrl {

namespace {

// The delays and intervals here are in seconds.
constexpr double kRescheduleDelay = 1.0;
constexpr double kReplaceScheduledDelay = 0.1;
constexpr double kOverdueDelay = 20.0;
constexpr double kDay = 86400.0;
constexpr double kNoConnectionInterval = 3600.0;
const QString kPadPath = QStringLiteral("/updates/pad/horalithX_v2.plist");

QString info(const char* key) {
    return Bundle::mainBundle().objectForInfoDictionaryKey(QString::fromLatin1(key)).string();
}

} // namespace

// Made on first use and never deleted, so its destructor does not run at exit and an orderly end
// depends on a call of cleanupUpdater.
VLSoftwareUpdater& VLSoftwareUpdater::sharedUpdater() {
    static VLSoftwareUpdater* updater = new VLSoftwareUpdater(UserDefaults::standard());
    return *updater;
}

// The facts are gathered once; locationsReadyToBeInstalled works from this copy and does not read
// the bundle again.
VLSoftwareUpdater::VLSoftwareUpdater(UserDefaults& defaults, DriverFactory factory)
    : m_defaults(defaults),
      m_factory(std::move(factory)), m_facts{name(), version(), systemVersionString(),
                                             locationsType()} {}

VLSoftwareUpdater::~VLSoftwareUpdater() {
    cleanupUpdater();
}

QString VLSoftwareUpdater::systemVersionString() {
    return HRLSystemVersionString();
}

// Takes the first of the two keys that is not empty, else the bundle's own file name without its
// last suffix, so that Horalith.app gives Horalith. The answer is kept for the rest of the run.
QString VLSoftwareUpdater::name() {
    static const QString value = [] {
        for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
            if (const QString s = info(key); !s.isEmpty())
                return s;
        return QFileInfo(Bundle::mainBundle().bundlePath()).completeBaseName();
    }();
    return value;
}

QString VLSoftwareUpdater::version() {
    return HRLApplicationVersion();
}

QString VLSoftwareUpdater::marketingVersion() {
    static const QString value = [] {
        const QString s = info("CFBundleShortVersionString");
        return s.isEmpty() ? version() : s;
    }();
    return value;
}

QString VLSoftwareUpdater::locationsType() {
    static const QString value = info(infokey::LocationsType.data());
    return value;
}

QIcon VLSoftwareUpdater::icon() {
    // The bundle's icon file if it names one, else the program's own image.
    const Bundle& bundle = Bundle::mainBundle();
    QString name = info("CFBundleIconFile");
    if (name.isEmpty())
        name = QStringLiteral("Horalith");
    for (const char* type : {"png", ""}) {
        const QString path = bundle.pathForResource(name, QString::fromLatin1(type));
        // A QIcon made from an unreadable image is not null by itself, so a pixmap is asked for to
        // prove that the file can be drawn.
        if (QIcon icon(path); !path.isEmpty() && !icon.pixmap(64, 64).isNull())
            return icon;
    }
    return QIcon::fromTheme(QStringLiteral("application-x-executable"));
}

bool VLSoftwareUpdater::isRunningOnReadOnlyVolume() {
    return QStorageInfo(Bundle::mainBundle().bundlePath()).isReadOnly();
}

bool VLSoftwareUpdater::isBackgroundApplication() {
    return Bundle::mainBundle()
        .objectForInfoDictionaryKey(QStringLiteral("NSUIElement"))
        .boolValue();
}

QString VLSoftwareUpdater::userAgentString(const QString& name, const QString& version) {
    QString s = name + QLatin1Char(' ') + version;
    // Keeps the string to printable ASCII, as a request header needs. The test goes by UTF-16
    // unit: an accented letter in one unit becomes one question mark, an emoji made of a surrogate
    // pair becomes two.
    for (QChar& c : s)
        if (c.unicode() > 0x7e || c.unicode() < 0x20)
            c = QLatin1Char('?');
    return s;
}

QUrl VLSoftwareUpdater::updatePadURL() {
    return Network::serviceUrl(QStringLiteral("https"), QStringLiteral(HRL_UPDATE_HOST), kPadPath);
}

// Settings

bool VLSoftwareUpdater::automaticallyCheckForUpdates() const {
    return m_defaults.boolForKey(key::CheckForUpdates);
}

void VLSoftwareUpdater::setAutomaticallyCheckForUpdates(bool check) {
    m_defaults.setObject(key::CheckForUpdates, check);
    rescheduleSoon();
}

bool VLSoftwareUpdater::downloadLocationsInBackground() const {
    return m_defaults.boolForKey(key::CheckForUpdatesDownloadLocations);
}

void VLSoftwareUpdater::setDownloadLocationsInBackground(bool download) {
    m_defaults.setObject(key::CheckForUpdatesDownloadLocations, download);
    rescheduleSoon();
}

qint64 VLSoftwareUpdater::checkForUpdatesFrequency() const {
    return m_defaults.integerForKey(key::CheckForUpdates_v2_Frequency);
}

void VLSoftwareUpdater::setCheckForUpdatesFrequency(qint64 days) {
    m_defaults.setObject(key::CheckForUpdates_v2_Frequency, days);
    rescheduleSoon();
}

// A last result of -3 shortens the wait to one hour, whatever frequency is set. Otherwise the
// frequency counts in days, so 7 gives 604800 seconds.
double VLSoftwareUpdater::checkForUpdatesInterval() const {
    if (updateResult() == -3)
        return kNoConnectionInterval;
    // Read as an object to tell a missing setting, which means one day, from a stored 0, which
    // gives an interval of 0 and makes each scheduled check overdue at once.
    const Value frequency = m_defaults.objectForKey(key::CheckForUpdates_v2_Frequency);
    return frequency.isNull() ? kDay : double(frequency.integerValue()) * kDay;
}

// Whole days are stored and the rest is cut off: 100000 seconds becomes 1 day, and anything below
// 86400 becomes 0.
void VLSoftwareUpdater::setCheckForUpdatesInterval(double seconds) {
    setCheckForUpdatesFrequency(qint64(seconds / kDay));
}

// Gathers quick changes into one reset, since each call restarts the one-second wait. During a
// check nothing is needed, because its end schedules the next one with the settings as they are
// then.
void VLSoftwareUpdater::rescheduleSoon() {
    if (updateInProgress())
        return;
    if (!m_resetTimer)
        m_resetTimer = makeTimer();
    m_resetTimer->stop();
    m_resetTimer->startAt(now().addingSeconds(kRescheduleDelay), [this] { resetUpdateCycle(); });
}

// State

std::optional<Date> VLSoftwareUpdater::updateDate() const {
    // A stored value that is not a date is treated as if no check had ever run.
    const Value v = m_defaults.objectForKey(key::CheckForUpdates_v2_Last);
    return v.isDate() ? std::optional<Date>(v.date()) : std::nullopt;
}

void VLSoftwareUpdater::setUpdateDate(std::optional<Date> date) {
    if (date)
        m_defaults.setObject(key::CheckForUpdates_v2_Last, *date);
    else
        m_defaults.removeObject(key::CheckForUpdates_v2_Last);
}

qint64 VLSoftwareUpdater::updateResult() const {
    return m_defaults.integerForKey(key::CheckForUpdates_v2_Result);
}
void VLSoftwareUpdater::setUpdateResult(qint64 result) {
    m_defaults.setObject(key::CheckForUpdates_v2_Result, result);
}

// An empty string removes the key, so a result from an earlier check does not linger when the new
// one has nothing to put there.
void VLSoftwareUpdater::setString(QLatin1String key, const QString& v) {
    if (v.isEmpty())
        m_defaults.removeObject(key);
    else
        m_defaults.setObject(key, v);
}

QString VLSoftwareUpdater::newVersion() const {
    return m_defaults.objectForKey(key::CheckForUpdates_v2_NewVersion).string();
}
void VLSoftwareUpdater::setNewVersion(const QString& v) {
    setString(key::CheckForUpdates_v2_NewVersion, v);
}
QString VLSoftwareUpdater::newLocationsVersion() const {
    return m_defaults.objectForKey(key::CheckForUpdates_v2_NewLocationsVersion).string();
}
void VLSoftwareUpdater::setNewLocationsVersion(const QString& v) {
    setString(key::CheckForUpdates_v2_NewLocationsVersion, v);
}
QString VLSoftwareUpdater::minSystemVersion() const {
    return m_defaults.objectForKey(key::CheckForUpdates_v2_MinSystemVersion).string();
}
void VLSoftwareUpdater::setMinSystemVersion(const QString& v) {
    setString(key::CheckForUpdates_v2_MinSystemVersion, v);
}
QString VLSoftwareUpdater::skippedVersion() const {
    return m_defaults.objectForKey(key::CheckForUpdates_v2_SkipVersion).string();
}
void VLSoftwareUpdater::setSkipVersion(const QString& v) {
    setString(key::CheckForUpdates_v2_SkipVersion, v);
}

// Operations

void VLSoftwareUpdater::setupUpdater() {
    // Drops any timer and driver left from before, so that the cycle starts clean. The observers
    // are registered before the first check is scheduled.
    m_showResultWhenAppIsActive = true;
    m_checkTimer.reset();
    m_updateDriver.reset();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Listens to notices from every driver; _updateDriverDidFinish picks out the current one by
    // its identifier.
    center.addObserver(
        this, msg::UpdateDriverFinished, std::nullopt,
        [this](const Notification& n) { _updateDriverDidFinish(n.object.value_or(QString())); });
    // The delay was worked out from the old clock time, so it has to be worked out again.
    center.addObserver(this, msg::DateTimeDidChange, std::nullopt,
                       [this](const Notification&) { resetUpdateCycle(); });
    VLPowerManager::registerForWake(this, [this](const Notification&) { resetUpdateCycle(); });
    m_removeObservers = true;
    _scheduleNextUpdateCheck();
}

// Can be called more than once: the flag guards the observers, and the timers may already be gone.
// The timers are dropped after the cancel because a finish notice sent during it would schedule a
// new check.
void VLSoftwareUpdater::cleanupUpdater() {
    // A check still running at the end (a quit that did not ask first) leaves no download.
    if (updateInProgress())
        m_updateDriver->cancelUpdate();
    if (m_removeObservers) {
        VLPowerManager::unregisterForWake(this);
        NotificationCenter::defaultCenter().removeObserver(this);
        m_removeObservers = false;
    }
    m_checkTimer.reset();
    m_resetTimer.reset();
    m_userCheckTimer.reset();
}

// A driver that has finished may still be held for a moment, so holding one is not enough to count
// as a check.
bool VLSoftwareUpdater::updateInProgress() const {
    return m_updateDriver && !m_updateDriver->finished();
}

// Without a running check the program may quit; otherwise the driver decides.
SoftwareUpdater::TerminateReply VLSoftwareUpdater::applicationShouldTerminate() {
    if (!updateInProgress() || m_updateDriver->applicationShouldTerminate())
        return TerminateReply::Now;
    return TerminateReply::Cancel;
}

// A factory given at construction replaces both standard drivers.
std::unique_ptr<UpdateDriver> VLSoftwareUpdater::makeDriver(DriverKind kind) {
    if (m_factory)
        return m_factory(*this, kind);
    if (kind == DriverKind::Scheduled)
        return std::make_unique<VLScheduledUpdateDriver>(*this);
    return std::make_unique<VLUserInitiatedUpdateDriver>(*this);
}

// A user's request starts a check when none runs. Otherwise it brings the running check's window
// forward or, if a scheduled check has no window, replaces that check with one started for the
// user. A user's own check that shows no window yet is left to go on.
void VLSoftwareUpdater::checkForUpdates() {
    if (!updateInProgress()) {
        _checkForUpdatesWithDriver(makeDriver(DriverKind::UserInitiated));
        return;
    }
    if (QWidget* window = m_updateDriver->checkForUpdatesWindow()) {
        if (m_shell && !m_shell->isActive())
            m_shell->activateIgnoringOtherApps();
        window->raise();
        window->activateWindow();
        return;
    }
    if (m_updateDriver->isScheduled()) {
        m_updateDriver->cancelUpdate();
        if (!m_userCheckTimer)
            m_userCheckTimer = makeTimer();
        // The short wait leaves time for the cancelled driver to report its end. If it is still
        // unfinished when the timer fires, the new driver is discarded.
        m_userCheckTimer->startAt(now().addingSeconds(kReplaceScheduledDelay), [this] {
            _checkForUpdatesWithDriver(makeDriver(DriverKind::UserInitiated));
        });
    }
}

void VLSoftwareUpdater::checkForUpdatesInBackground() {
    _checkForUpdatesWithDriver(makeDriver(DriverKind::Scheduled));
}

// A reset still waiting from a changed setting is covered by this one.
void VLSoftwareUpdater::resetUpdateCycle() {
    if (m_resetTimer)
        m_resetTimer->stop();
    _scheduleNextUpdateCheck();
}

// Only one check runs at a time: if another is in progress, the driver passed in is destroyed
// unused.
void VLSoftwareUpdater::_checkForUpdatesWithDriver(std::unique_ptr<UpdateDriver> driver) {
    if (updateInProgress() || !driver)
        return;
    m_checkTimer.reset();
    // The date is that of the start, so a check that fails also counts as the last one and is not
    // repeated straight away.
    setUpdateDate(now());
    // The driver is stored before it starts, so that a finish notice sent from within the call
    // below finds it.
    m_updateDriver = std::move(driver);
    m_updateDriver->checkForUpdatesAtURL(updatePadURL());
}

// Replaces the waiting timer, or leaves none when automatic checks are off. With an interval of
// 86400 seconds, a check 80000 seconds ago gives a delay of 6400, and one 90000 seconds ago gives
// the 20 seconds for overdue checks. Without a stored date the check is overdue as well.
void VLSoftwareUpdater::_scheduleNextUpdateCheck() {
    m_checkTimer.reset();
    if (!automaticallyCheckForUpdates())
        return;
    const Date last = updateDate().value_or(Date::distantPast());
    const double elapsed = now().secondsSince(last);
    const double interval = checkForUpdatesInterval();
    double delay = kOverdueDelay;
    // The last check lies in the future after the clock was set back, so a full interval is waited
    // rather than that gap added to it.
    if (elapsed < 0)
        delay = interval;
    else if (interval > elapsed)
        delay = interval - elapsed;
    m_checkTimer = makeTimer();
    m_checkTimer->startAt(now().addingSeconds(delay), [this] { checkForUpdatesInBackground(); });
}

// Empty while automatic checks are off and once a check has started, since both drop the timer.
std::optional<Date> VLSoftwareUpdater::nextCheckDate() const {
    if (!m_checkTimer || !m_checkTimer->isActive())
        return std::nullopt;
    return m_checkTimer->fireDate();
}

void VLSoftwareUpdater::_updateDriverDidFinish(const QString& driverIdentifier) {
    // Ignores notices from a driver that has since been replaced, and one from a driver that does
    // not yet count itself as finished.
    if (!m_updateDriver || m_updateDriver->identifier() != driverIdentifier ||
        !m_updateDriver->finished())
        return;
    // The driver is still inside its own notice: it goes once that has returned.
    m_updateDriver.release()->deleteLater();
    // m_updateDriver is empty by now, so a new check can start even before the old driver is
    // deleted.
    _scheduleNextUpdateCheck();
}

// Compares the bundle staged on disk with what the last check recorded, so leftovers of an earlier
// download are not taken for the current one. A missing or unreadable plist, or a missing version,
// means not ready.
bool VLSoftwareUpdater::locationsReadyToBeInstalled() const {
    if (m_facts.locationsType.isEmpty())
        return false;
    const std::optional<Value> plist = plist::readFile(
        stagedLocationsBundlePath(m_facts.locationsType) + QStringLiteral("/Contents/Info.plist"));
    if (!plist || !plist->isDict())
        return false;
    const Value staged = plist->value(infokey::LocationsVersion);
    const Value minApp = plist->value(infokey::MinAppVersion);
    const QString recorded = newLocationsVersion();
    if (!staged.isString() || !minApp.isString() || recorded.isEmpty())
        return false;
    const VLVersionComparator& c = VLVersionComparator::defaultComparator();
    // The staged version has to equal the recorded one, and the application must not be older than
    // the bundle's minimum: 4.0 against a minimum of 4.1 compares as -1 and is refused.
    return c.compareVersion(staged.string(), recorded) == 0 &&
           c.compareVersion(m_facts.version, minApp.string()) != -1;
}

} // namespace hrl
