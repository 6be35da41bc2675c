/*
 * Brings the stored cities, time zones and DST rules up to the newest locations data at hand,
 * either the application's own or that of an installed update bundle. updateLocations drives it: a
 * staged bundle is installed first, then the installed one is judged, a target version is chosen,
 * and collect queues the update records that apply then works through. That order matters, since
 * the choice decides which bundle the records come from and whether the installed one is deleted.
 * Queue entries borrow their bundle, so both bundles must outlive apply. Auto-saving is held
 * throughout, and the settings are synchronized at the end.
 */
#include "LocationsUpdater.h"

#include "LocationsUpdateOperations.h"
#include "LogController.h"
#include "UpdateFailureLog.h"

#include "model/ApplicationInfo.h"
#include "model/DefaultsKeys.h"
#include "model/LocationsBundleFit.h"
#include "model/LocationsUpdatePaths.h"
#include "model/Preferences.h"
#include "model/Versions.h"
#include "platform/bundles/Bundle.h"
#include "platform/bundles/BundleSeal.h"
#include "platform/bundles/DirectoryMove.h"
#include "platform/desktop/Alerts.h"
#include "platform/plist/UserDefaults.h"
#include "platform/text/TextFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

namespace hrl {

namespace {

const QString kVersion = QStringLiteral("Version");
const QString kFileDomain = QStringLiteral("NSCocoaErrorDomain");

// Strict: equal versions are not older, so a range bounded with this leaves out both of its ends.
bool older(const QString& a, const QString& b) {
    return HRLCompareVersions(a, b) < 0;
}

// A link to a directory is removed as a link, leaving its target alone. A path that is already
// gone counts as success; the extra link test is needed because exists() follows links and is
// false for a dangling one, which still has to be removed.
bool removePath(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return !info.exists() && !info.isSymLink() ? true : QFile::remove(path);
}

// Waits in a nested event loop instead of sleeping, so the progress window keeps painting.
void waitFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void activate(QWidget* window) {
    if (!window)
        return;
    window->raise();
    window->activateWindow();
}

} // namespace

LocationsUpdater::LocationsUpdater() : m_pause(waitFor), m_move(moveDirectory) {}
LocationsUpdater::~LocationsUpdater() = default;

// Uses m_appBundle for its alert texts, so updateLocations sets that before calling. `inUse` holds
// the versions the staged bundle is measured against.
void LocationsUpdater::installStagedBundle(const QString& type, const QString& appVersion,
                                           const QStringList& inUse) {
    const QString staged = stagedLocationsBundlePath(type),
                  installed = installedLocationsBundlePath(type);
    if (staged.isEmpty() || !QFileInfo::exists(staged))
        return;
    const QString stagingFolder = QFileInfo(staged).absolutePath();
    // For failures the user is told about as well as the log. A bundle that merely does not fit is
    // logged without an alert.
    const auto failed = [this](const QString& description) {
        logUpdateFailure(kFileDomain, 512, description);
        const Bundle& main = *m_appBundle;
        alertPresenter().runModal(
            Alert{main.localizedString(QStringLiteral("CompletionFailed")),
                  main.localizedString(QStringLiteral("CompletionFailedMessage")),
                  {main.localizedString(QStringLiteral("OK"))}});
    };
    // A bundle altered while it waited is no update of ours: it goes, and the old one stays.
    const BundleSeal::Status seal = BundleSeal::check(staged, kLocationsUpdateIdentifier);
    // The seal comes before the fit test, so a bundle's version and type are weighed only once its
    // seal has held.
    if (seal != BundleSeal::Status::Valid) {
        QDir(stagingFolder).removeRecursively();
        failed(QStringLiteral("the staged locations update was refused: %1")
                   .arg(BundleSeal::describe(seal)));
        return;
    }
    // One that would not be used, or is older than the data in use, must not replace it.
    if (!locationsBundleFits(staged, type, appVersion, inUse)) {
        QDir(stagingFolder).removeRecursively();
        logUpdateFailure(kFileDomain, 512,
                         QStringLiteral("the staged locations update %1 was refused: not newer "
                                        "than %2 or not for this application")
                             .arg(locationsBundleVersion(staged), inUse.join(QLatin1Char('/'))));
        return;
    }
    QString why;
    // On failure the staging folder is not removed here; only a completed installation or a
    // refusal clears it.
    if (!replaceDirectory(staged, installed, &why, m_move)) {
        failed(QStringLiteral("cannot install the staged locations bundle: %1").arg(why));
        return;
    }
    QDir(stagingFolder).removeRecursively();
}

void LocationsUpdater::discardUpdateBundle(const QString& type) {
    // The bundle object goes before its directory does, so updateBundle() is null once the files
    // are deleted.
    m_updateBundle.reset();
    const QString installed = installedLocationsBundlePath(type);
    if (!installed.isEmpty())
        removePath(installed);
}

qsizetype LocationsUpdater::addUpdates(const Array& blocks, Array& queue, const QString& kind,
                                       const QString& minVersion, const QString& maxVersion) {
    qsizetype count = 0;
    for (const Value& block : blocks) {
        // Both bounds are exclusive: with 3 and 6, blocks 4 and 5 are taken while 3 and 6 are not.
        // The count returned is of records, not blocks, because the progress bar advances once per
        // record.
        const QString version = block.value(kVersion).string();
        if ((minVersion.isEmpty() || older(minVersion, version)) &&
            (maxVersion.isEmpty() || older(version, maxVersion))) {
            const Array records = block.value(kind).array();
            queue.append(Dict{{QStringLiteral("Type"), kind}, {kind, records}});
            count += records.size();
        }
    }
    return count;
}

qsizetype LocationsUpdater::collect(HRLPreferences& preferences, QList<Entry>& queue,
                                    const QString& instV, const QString& appV, bool bundleKept) {
    struct Kind {
        QLatin1String key;
        const char* resource;
        bool present;
    };
    // A kind without a table in the preferences is passed over: its blocks are neither queued nor
    // counted.
    const Kind kinds[] = {
        {key::Cities, "Cities - Updates", preferences.objectForKey(key::Cities).isArray()},
        {key::TimeZones, "Time Zones - Updates",
         preferences.objectForKey(key::TimeZones).isArray()},
        {key::DSTRules, "DSTRules - Updates", preferences.dstRules().has_value()}};
    qsizetype total = 0;
    for (const Kind& k : kinds) {
        if (!k.present)
            continue;
        const QString resource = QString::fromLatin1(k.resource);
        const auto blocksOf = [&](const Bundle& b) {
            return b.propertyListResource(resource).array();
        };
        const auto take = [&](const Bundle& b, const QString& lower, const QString& upper) {
            Array picked;
            total += addUpdates(blocksOf(b), picked, k.key, lower, upper);
            // The entry keeps the address of the bundle its records came from, because their names
            // are localized through that bundle later.
            for (const Value& e : picked)
                queue.append(Entry{k.key, e.value(k.key).array(), &b});
        };
        if (bundleKept) {
            const Array bundleBlocks = blocksOf(*m_updateBundle);
            // The user is behind the application too, so both bundles may contribute. The
            // application's blocks stop below the oldest block of the update bundle, which
            // supplies the rest, so no version is taken twice. With 3 applied, application blocks
            // 4 and 5 and bundle blocks 5 and 6, `first` is 5: block 4 comes from the application,
            // 5 and 6 from the bundle.
            if (older(instV, appV)) {
                QString first;
                for (const Value& b : bundleBlocks) {
                    const QString v = b.value(kVersion).string();
                    if (first.isEmpty() || older(v, first))
                        first = v;
                }
                take(*m_appBundle, instV, first);
                // The update bundle's blocks the user already has stay out.
                if (!first.isEmpty())
                    take(*m_updateBundle, instV, QString());
            } else {
                take(*m_updateBundle, instV, QString());
            }
        } else {
            take(*m_appBundle, instV, QString());
        }
    }
    return total;
}

void LocationsUpdater::apply(HRLPreferences& preferences, QList<Entry>& queue, qsizetype total) {
    const Bundle& main = *m_appBundle;
    LogController log(total, preferences, main);
    if (m_logSetup)
        m_logSetup(log);
    // Writes its log items straight into the log controller's data, so it is declared after the
    // controller and destroyed before it.
    LocationsUpdateOperations operations(preferences, log.logData());
    const QHash<QString, QString> titles{
        {QString(key::Cities), QStringLiteral("UpdatingCities")},
        {QString(key::TimeZones), QStringLiteral("UpdatingTimeZones")},
        {QString(key::DSTRules), QStringLiteral("UpdatingRules")}};
    QWidget* window = log.window();
    // Events are processed between records, so the other windows must be kept from taking input
    // while the tables are half updated.
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    activate(window);
    QCoreApplication::processEvents();
    QString previousKind;
    while (!queue.isEmpty()) {
        // A reference into the queue: it must not be used after removeFirst().
        Entry& entry = queue.first();
        if (entry.records.isEmpty()) {
            queue.removeFirst();
            continue;
        }
        const Dict record = entry.records.takeFirst().dict();
        const bool newKind = entry.kind != previousKind;
        previousKind = entry.kind;
        if (newKind)
            log.setTitle(main.localizedString(titles.value(entry.kind)));
        const QString detail = LocationsUpdateOperations::detailKey(entry.kind, record);
        // A record without a detail key is neither shown nor applied, yet it still advances the
        // bar below, because `total` counted it.
        if (!detail.isEmpty()) {
            log.setDetails(
                LocationsUpdateOperations::displayName(entry.kind, record, *entry.bundle, main),
                main.localizedString(detail));
            operations.apply(entry.kind, record, *entry.bundle);
        }
        log.incrementProgressIndicator();
        if (entry.records.isEmpty())
            queue.removeFirst();
        // Pauses after the first record of each new kind, so that its title can be read. An empty
        // function means no wait.
        if (newKind && m_pause)
            m_pause(250);
        QCoreApplication::processEvents();
    }
    // Tables are written back once, after the last record; a kind that no record reached yields
    // nothing and its stored table stays untouched.
    if (const auto cities = operations.takeCities())
        preferences.setArray(key::Cities, *cities);
    if (const auto zones = operations.takeTimeZones())
        preferences.setArray(key::TimeZones, *zones);
    if (const auto rules = operations.takeRules())
        preferences.saveDSTRules(*rules);
    log.showLog();
}

bool LocationsUpdater::updateLocations(HRLPreferences& preferences) {
    if (!m_appBundle)
        m_appBundle = &Bundle::mainBundle();
    UserDefaults& defaults = preferences.userDefaults();
    // The earlier hold state is remembered and restored, so a caller that already held saving
    // keeps its hold.
    const bool wasHeld = defaults.isAutoSaveHeld();
    defaults.setAutoSaveHeld(true);

    const QString type = m_appBundle->objectForInfoDictionaryKey(infokey::LocationsType).string();
    const QString appV =
        m_appBundle->objectForInfoDictionaryKey(infokey::LocationsVersion).string();
    const QString appVersion = m_appVersion.isEmpty() ? HRLApplicationVersion() : m_appVersion;
    const QString instV = preferences.locationsVersion();

    // The installed version in this list is read before the call, so it is that of the bundle
    // about to be replaced.
    installStagedBundle(type, appVersion,
                        {instV, appV, locationsBundleVersion(installedLocationsBundlePath(type))});

    // An installed bundle counts only while its seal holds.
    m_updateBundle.reset();
    const QString installed = installedLocationsBundlePath(type);
    if (!installed.isEmpty() && QFileInfo(installed).isDir() &&
        BundleSeal::check(installed, kLocationsUpdateIdentifier) == BundleSeal::Status::Valid)
        m_updateBundle = std::make_unique<Bundle>(installed);
    QString bundleV;
    bool acceptable = false;
    if (m_updateBundle) {
        bundleV = m_updateBundle->objectForInfoDictionaryKey(infokey::LocationsVersion).string();
        const QString bundleType =
            m_updateBundle->objectForInfoDictionaryKey(infokey::LocationsType).string();
        const Value minimum = m_updateBundle->objectForInfoDictionaryKey(infokey::MinAppVersion);
        // A bundle that states no minimum application version passes that test; one that does
        // needs this version to be equal or higher.
        acceptable = !bundleV.isEmpty() && bundleType == type &&
                     (!minimum.isString() || !older(appVersion, minimum.string()));
    }
    QString target;
    bool keep = false;
    // The update bundle is kept only when strictly newer than the application's data; on a tie the
    // application wins and the bundle is deleted. With 10 applied, 12 in the application and 14 in
    // the bundle, the target is 14. With 14 already applied the bundle is still kept, but there is
    // no target.
    if (acceptable && older(appV, bundleV)) {
        keep = true;
        if (older(instV, bundleV))
            target = bundleV;
    } else if (older(instV, appV)) {
        target = appV;
    }
    if (!keep)
        discardUpdateBundle(type);

    bool recorded = false;
    if (!target.isEmpty()) {
        QList<Entry> queue;
        const qsizetype total = collect(preferences, queue, instV, appV, keep);
        if (total > 0)
            apply(preferences, queue, total);
        // The target is recorded even when no record was found, in which case no window was opened
        // either.
        Array versions = preferences.arrayForKey(key::LocationsVersions);
        versions.append(target);
        preferences.setArray(key::LocationsVersions, versions);
        preferences.setLocationsVersion(target);
        recorded = true;
    }
    // Set after any discard, so it cannot point to a deleted bundle. The updater owns the update
    // bundle and must outlive the use of this pointer.
    gLocationsBundle = m_updateBundle ? m_updateBundle.get() : m_appBundle;

    defaults.setAutoSaveHeld(wasHeld);
    defaults.synchronize();
    return recorded;
}

} // namespace hrl
