/*
 * Reports a change of the host's time zone from two kinds of notice: a D-Bus property signal and
 * file system events. File events are first filtered by a fingerprint of the zone file, then both
 * paths meet in checkForChange, which compares zone identifiers and reports only a difference. The
 * constructor records the current identifier and fingerprint before it subscribes, so later
 * notices have something to be compared with. ICU's own default zone is changed only by
 * resetSystemTimeZone.
 */
#include "platform/time/HostTimeZoneWatcher.h"

#include "platform/process/Logging.h"
#include "platform/text/IcuText.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace hrl {

namespace {

const QString kTimedate1 = QStringLiteral("org.freedesktop.timedate1");
const QString kTimezoneProperty = QStringLiteral("Timezone");

QString zoneId(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    return fromIcu(id);
}

QString detectHostZoneId() {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    return zone ? zoneId(*zone) : QString();
}

// What identifies the installed zone file cheaply: the link's target and the file's inode,
// size and change time. Unrelated changes in its directory leave it as it was.
QString fileFingerprint(const QString& path) {
    // stat follows the link, so inode, size and change time are those of the zone file itself; the
    // link's target is added separately below. A missing file gives an empty string, so its
    // disappearance and return both count as changes.
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::stat(p.constData(), &st) != 0)
        return {};
    return QStringLiteral("%1|%2|%3|%4.%5")
        .arg(QFileInfo(path).symLinkTarget())
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(qlonglong(st.st_ctim.tv_sec))
        .arg(qlonglong(st.st_ctim.tv_nsec));
}

} // namespace

HostTimeZoneWatcher::HostTimeZoneWatcher(Options options)
    : m_options(std::move(options)), m_bus(m_options.busAddress) {
    if (!m_options.detectZoneId)
        m_options.detectZoneId = detectHostZoneId;
    m_lastZoneId = m_options.detectZoneId();
    m_lastFingerprint = fileFingerprint(m_options.localtimePath);

    // The service exits when idle and is started for each change, so its signal is
    // subscribed to whether or not it runs now.
    if (m_bus.isConnected() &&
        !m_bus.connection().connect(kTimedate1, QStringLiteral("/org/freedesktop/timedate1"),
                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("PropertiesChanged"), this,
                                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))))
        qCWarning(lcPlatform) << "cannot subscribe to timedated:"
                              << m_bus.connection().lastError().message();

    connect(&m_files, &QFileSystemWatcher::fileChanged, this, [this] { onLocaltimeTouched(); });
    connect(&m_files, &QFileSystemWatcher::directoryChanged, this, [this] { onLocaltimeTouched(); });
    watchLocaltime();
}

// Returns a copy of ICU's default zone, owned by the caller. After a host change it still gives
// the old zone until resetSystemTimeZone has run.
std::unique_ptr<icu::TimeZone> HostTimeZoneWatcher::systemTimeZone() const {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
}

void HostTimeZoneWatcher::resetSystemTimeZone() {
    // ICU takes ownership of the detected zone, so it must not be deleted here.
    icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
}

void HostTimeZoneWatcher::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                              const QStringList& invalidated) {
    // A property may be announced with its value or only named as invalidated. Either will do,
    // because the value is not read: the zone is detected afresh.
    if (interface == kTimedate1 &&
        (changed.contains(kTimezoneProperty) || invalidated.contains(kTimezoneProperty)))
        checkForChange();
}

void HostTimeZoneWatcher::watchLocaltime() {
    // A replaced file drops out of the watch list; add it again whenever it exists.
    const QString dir = QFileInfo(m_options.localtimePath).absolutePath();
    // The directory watch notices a file that is created again after being absent, when there is
    // no file to watch.
    if (!m_files.directories().contains(dir))
        m_files.addPath(dir);
    if (!m_files.files().contains(m_options.localtimePath) &&
        QFileInfo::exists(m_options.localtimePath))
        m_files.addPath(m_options.localtimePath);
}

void HostTimeZoneWatcher::onLocaltimeTouched() {
    // Done before the early return below, since a replaced file may have lost its watch even if
    // the fingerprint is the same.
    watchLocaltime();
    const QString fingerprint = fileFingerprint(m_options.localtimePath);
    // Directory notices also arrive for unrelated files; this spares them the zone detection.
    if (fingerprint == m_lastFingerprint)
        return;
    m_lastFingerprint = fingerprint;
    checkForChange();
}

void HostTimeZoneWatcher::checkForChange() {
    const QString id = m_options.detectZoneId();
    if (id == m_lastZoneId)
        return;
    // Stored before the report, so a second notice of the same change, or a check made during the
    // report, finds equal identifiers and stays silent.
    m_lastZoneId = id;
    reportTimeZoneChange();
}

} // namespace hrl
