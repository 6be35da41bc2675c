/*
 * Keeps the user's values in one dictionary and the registered defaults in another, and saves only
 * the user's to a property-list file. Construction loads the file, and reads try the user's values
 * before the defaults. An actual change goes through changed(), which takes a new generation,
 * marks the values dirty and arms a one-shot timer unless saving is held. synchronize() then
 * writes the whole dictionary and clears the mark only when that succeeds.
 */
#include "platform/plist/UserDefaults.h"

#include "platform/plist/PropertyList.h"
#include "platform/process/Logging.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <memory>

namespace hrl {

namespace {
// Changes are written shortly after they happen, and at once by synchronize().
constexpr int kSaveDelayMs = 1000;
} // namespace

UserDefaults::UserDefaults(const QString& domain, const QString& directory) : m_path(filePath(domain, directory)) {
    load();
    nextGeneration();
}

// The counter is shared by all instances and atomic, so two instances cannot get the same number,
// even on different threads.
void UserDefaults::nextGeneration() {
    static std::atomic<quint64> last{0};
    m_generation = ++last;
}

UserDefaults::~UserDefaults() {
    // Changes still waiting for the timer would be lost with it, so they are written first.
    if (m_dirty)
        synchronize();
    delete m_saveTimer;
}

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

QString UserDefaults::defaultDirectory() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path is ignored like an unset one, so the location does not depend on the working
    // directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString UserDefaults::filePath(const QString& domain, const QString& directory) {
    return QDir(directory).filePath(domain + QStringLiteral(".plist"));
}

void UserDefaults::load() {
    plist::FileRead read = plist::readFileAt(m_path);
    // Having no file is not an error: the values stay empty and nothing is logged.
    if (!read.found)
        return;
    std::optional<Value>& v = read.value;
    QString& error = read.error;
    if (v && v->isDict()) {
        m_values = v->dict();
        return;
    }
    if (v)
        error = QStringLiteral("the top level is not a dictionary");
    const QString aside = m_path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::rename(m_path, aside)) {
        m_movedAside = aside;
        qCWarning(lcDefaults).noquote() << "The settings file" << m_path << "cannot be read ("
                                        << error << "); it was moved to" << aside
                                        << "and the factory settings are used.";
    } else {
        qCWarning(lcDefaults).noquote() << "The settings file" << m_path << "cannot be read ("
                                        << error << ") nor moved aside; it is left untouched"
                                        << "and the factory settings are used.";
    }
}

// Merges into the earlier defaults: a key given again takes the new value and the others stay.
// Nothing becomes dirty, since defaults are not saved.
void UserDefaults::registerDefaults(const Dict& defaults) {
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
    nextGeneration();
}

Value UserDefaults::objectForKey(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it != m_values.cend())
        return it.value();
    return m_registered.value(key);
}

Value UserDefaults::objectForKey(QLatin1String key) const {
    Value v = m_values.value(key);
    return v.isNull() ? m_registered.value(key) : v;
}

QString UserDefaults::stringForKey(const QString& key) const {
    const Value v = objectForKey(key);
    return v.isString() ? v.string() : QString();
}
// These need no type check, because Value's accessors return an empty container or empty data for
// another type.
Array UserDefaults::arrayForKey(const QString& key) const { return objectForKey(key).array(); }
Dict UserDefaults::dictForKey(const QString& key) const { return objectForKey(key).dict(); }
QByteArray UserDefaults::dataForKey(const QString& key) const { return objectForKey(key).data(); }

void UserDefaults::setObject(const QString& key, const Value& value) {
    if (value.isNull()) {
        removeObject(key);
        return;
    }
    // An equal value causes neither a new generation nor a save. The comparison is with the user's
    // value only, so setting a key to its registered default still stores it.
    const auto it = m_values.constFind(key);
    if (it != m_values.cend() && it.value() == value)
        return;
    m_values.insert(key, value);
    changed();
}

void UserDefaults::removeObject(const QString& key) {
    if (m_values.remove(key))
        changed();
}

void UserDefaults::setAutoSaveHeld(bool held) {
    m_autoSaveHeld = held;
    if (held && m_saveTimer)
        m_saveTimer->stop();
    else if (!held && m_dirty)
        changed();
}

void UserDefaults::changed() {
    nextGeneration();
    m_dirty = true;
    // Without an application object the timer has no event loop to fire in, so the change waits
    // for an explicit synchronize() or the destructor.
    if (m_autoSaveHeld || !QCoreApplication::instance())
        return;
    if (!m_saveTimer) {
        m_saveTimer = new QTimer;
        m_saveTimer->setSingleShot(true);
        QObject::connect(m_saveTimer, &QTimer::timeout, [this] { synchronize(); });
    }
    // A running timer is not restarted, so steady changes cannot keep pushing the save back: it
    // stays due one second after the first of them.
    if (!m_saveTimer->isActive())
        m_saveTimer->start(kSaveDelayMs);
}

bool UserDefaults::synchronize() {
    if (m_saveTimer)
        m_saveTimer->stop();
    if (!m_dirty)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QString error;
    if (!plist::writeFile(m_path, Value(m_values), &error)) {
        qCWarning(lcDefaults).noquote() << "Cannot save the settings to" << m_path << ":" << error;
        // The flag is set before the call, so a handler that itself tries to save is not entered
        // again. The timer stays stopped after a failure; the next change arms it again.
        if (!m_saveFailureTold && m_saveFailed) {
            m_saveFailureTold = true;
            m_saveFailed(error);
        }
        return false;
    }
    m_dirty = false;
    m_saveFailureTold = false;
    return true;
}

} // namespace hrl
