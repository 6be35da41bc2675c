/*
 * Reads and writes the NSUIElement setting, which lives in the bundle's Info.plist or in a
 * per-user overlay file. The constructor takes the value once, the overlay winning over the
 * bundle, and that launch value is what the visibility query reports even after a later write.
 * Writes go to the bundle when it is writable and otherwise to the overlay. A successful bundle
 * write also clears the overlay's value, which would otherwise hide the new one at the next
 * launch.
 */
#include "NSUIElementManager.h"

#include "SystemLogging.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hrl {

namespace {

const QString kKey = QStringLiteral("NSUIElement");

// The dictionary of a property-list file; none when it is missing or not a dictionary.
std::optional<Dict> readDictionary(const QString& path, QString* error) {
    // The error text is filled in by the reader for a failed read and here for a wrong type.
    const std::optional<Value> v = plist::readFile(path, error);
    if (!v)
        return std::nullopt;
    if (!v->isDict()) {
        if (error)
            *error = QStringLiteral("not a dictionary");
        return std::nullopt;
    }
    return v->dict();
}

// Judged with the credentials the writes will use (access() answers for the real user).
bool writable(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

} // namespace

NSUIElementManager& NSUIElementManager::sharedElementManager() {
    static NSUIElementManager shared(Bundle::mainBundle().bundlePath(), defaultOverlayPath());
    return shared;
}

QString NSUIElementManager::defaultOverlayPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vellora/Horalith4/Info.plist");
}

NSUIElementManager::NSUIElementManager(QString bundlePath, QString overlayPath)
    : m_bundlePath(std::move(bundlePath)), m_overlayPath(std::move(overlayPath)) {
    // A missing overlay is normal and passes silently; one that exists but cannot be read is
    // logged and ignored.
    if (QFileInfo::exists(m_overlayPath)) {
        QString error;
        if (const std::optional<Dict> overlay = readDictionary(m_overlayPath, &error))
            m_launchValue = overlay->value(kKey);
        else
            qCWarning(lcSystem, "Ignoring %s: %s", qPrintable(m_overlayPath), qPrintable(error));
    }
    // Also reached when the overlay is readable but lacks the key.
    if (m_launchValue.isNull() && !m_bundlePath.isEmpty())
        m_launchValue = Bundle(m_bundlePath).objectForInfoDictionaryKey(kKey);
}

bool NSUIElementManager::applicationIconInDockIsVisible() const {
    // Only the string "0" means visible. A missing key, or a value of another type such as the
    // integer 0, answers false.
    return m_launchValue.isString() && m_launchValue.string() == QLatin1String("0");
}

QString NSUIElementManager::infoPlistPath() const {
    return m_bundlePath + QStringLiteral("/Contents/Info.plist");
}

bool NSUIElementManager::bundleInfoPlistWritable() const {
    if (m_bundlePath.isEmpty())
        return false;
    const QFileInfo bundle(m_bundlePath), info(infoPlistPath());
    // The folder must be writable as well as the file, since writeToBundle() updates its time too.
    return bundle.isDir() && writable(m_bundlePath) && info.isFile() && writable(infoPlistPath());
}

bool NSUIElementManager::infoPlistWritable() const {
    if (bundleInfoPlistWritable())
        return true;
    if (m_overlayPath.isEmpty())
        return false;
    const QFileInfo overlay(m_overlayPath);
    if (overlay.exists())
        return writable(m_overlayPath) && writable(overlay.absolutePath());
    // The first existing folder on the way must let us make the rest.
    QString dir = overlay.absolutePath();
    // Climbs to the nearest existing ancestor and ends at the root at the latest. If only
    // /home/u/.config exists of /home/u/.config/Vellora/Horalith4, that folder is tested.
    while (!QFileInfo(dir).exists())
        dir = QFileInfo(dir).absolutePath();
    return QFileInfo(dir).isDir() && writable(dir);
}

bool NSUIElementManager::setNSUIElement(const QString& value) {
    // The choice is made afresh on each call, by the same test that infoPlistWritable() tries
    // first.
    if (bundleInfoPlistWritable())
        return writeToBundle(value);
    return writeToOverlay(value);
}

bool NSUIElementManager::writeToBundle(const QString& value) {
    QString error;
    std::optional<Dict> info = readDictionary(infoPlistPath(), &error);
    if (!info) {
        qCWarning(lcSystem, "Cannot read %s: %s", qPrintable(infoPlistPath()), qPrintable(error));
        return false;
    }
    // The whole dictionary was read, so its other keys are written back with the changed one.
    info->insert(kKey, value);
    if (!plist::writeFile(infoPlistPath(), *info, &error)) {
        qCWarning(lcSystem, "Cannot write %s: %s", qPrintable(infoPlistPath()), qPrintable(error));
        return false;
    }
    // The bundle's date tells the desktop that its information changed.
    ::utimensat(AT_FDCWD, QFile::encodeName(m_bundlePath).constData(), nullptr, 0);
    // Only after the bundle write has succeeded; a failed one leaves the overlay in force.
    dropOverlayValue();
    return true;
}

void NSUIElementManager::dropOverlayValue() {
    if (!QFileInfo::exists(m_overlayPath))
        return;
    std::optional<Dict> overlay = readDictionary(m_overlayPath, nullptr);
    // Other keys survive: an overlay with NSUIElement and one more key keeps the latter. One
    // holding NSUIElement alone is deleted, and one holding a single different key is left
    // untouched.
    if (overlay && overlay->size() > 1) {
        overlay->remove(kKey);
        plist::writeFile(m_overlayPath, *overlay);
    } else if (!overlay || overlay->contains(kKey)) {
        // Nothing else in it (or nothing readable): the bundle alone speaks again.
        QFile::remove(m_overlayPath);
    }
}

bool NSUIElementManager::writeToOverlay(const QString& value) {
    if (m_overlayPath.isEmpty())
        return false;
    Dict overlay;
    // Existing keys are kept. An unreadable overlay is replaced by one with just this key.
    if (QFileInfo::exists(m_overlayPath)) {
        QString error;
        if (std::optional<Dict> existing = readDictionary(m_overlayPath, &error))
            overlay = *existing;
        else
            qCWarning(lcSystem, "Replacing %s: %s", qPrintable(m_overlayPath), qPrintable(error));
    }
    overlay.insert(kKey, value);
    QString error;
    // The folders must exist before the file can be written; mkpath() also succeeds when they
    // already do.
    if (!QDir().mkpath(QFileInfo(m_overlayPath).absolutePath()) ||
        !plist::writeFile(m_overlayPath, overlay, &error)) {
        qCWarning(lcSystem, "Cannot write %s: %s", qPrintable(m_overlayPath), qPrintable(error));
        return false;
    }
    return true;
}

} // namespace hrl
