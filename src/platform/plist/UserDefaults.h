#pragma once

#include "platform/plist/Value.h"

#include <QString>
#include <QTimer>
#include <functional>

namespace hrl {

// The settings of one domain: a registration domain in memory under the application
// domain kept in "<directory>/<domain>.plist". A key the user never set reads as its
// registered value, and removing a user value shows the registered one again.
class UserDefaults {
public:
    static constexpr const char* kApplicationDomain = "com.vellora.Horalith4";

    // Loads the domain's file at once. A file that is not a property-list dictionary is
    // renamed aside ("<file>.corrupt-<timestamp>"), never deleted, and the domain starts empty.
    explicit UserDefaults(const QString& domain = QLatin1String(kApplicationDomain),
                          const QString& directory = defaultDirectory());
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The application domain's shared instance, made on first use.
    static UserDefaults& standard();
    // $XDG_CONFIG_HOME, else ~/.config.
    static QString defaultDirectory();
    static QString filePath(const QString& domain, const QString& directory);
    // The application domain's file.
    static QString standardFilePath() {
        return filePath(QLatin1String(kApplicationDomain), defaultDirectory());
    }

    void registerDefaults(const Dict& defaults);
    const Dict& registeredDefaults() const { return m_registered; }

    // The user's value, else the registered one, else null.
    Value objectForKey(const QString& key) const;
    Value objectForKey(QLatin1String key) const;
    // Changes with every change of a value or a registered default, and differs between
    // instances: a value read at the same generation still holds.
    quint64 generation() const { return m_generation; }
    // Only the user's own value.
    Value persistentValueForKey(const QString& key) const { return m_values.value(key); }
    const Dict& persistentDomain() const { return m_values; }

    // Typed reads: a value of another type reads as empty (or 0 / NO for numbers that
    // have no conversion).
    QString stringForKey(const QString& key) const;
    Array arrayForKey(const QString& key) const;
    Dict dictForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    bool boolForKey(const QString& key) const { return objectForKey(key).boolValue(); }
    qint64 integerForKey(const QString& key) const { return objectForKey(key).integerValue(); }
    double doubleForKey(const QString& key) const { return objectForKey(key).doubleValue(); }

    // Setting a null value removes the key.
    void setObject(const QString& key, const Value& value);
    void removeObject(const QString& key);

    // Writes pending changes now. Returns false (and keeps them pending) when the file
    // cannot be written; the previous file is then left as it was.
    bool synchronize();
    // Called with the reason when a save fails, once until a save succeeds again: a person
    // is told that their settings are not being kept, not at every change.
    void setSaveFailureHandler(std::function<void(const QString& reason)> handler) {
        m_saveFailed = std::move(handler);
    }
    bool hasPendingChanges() const { return m_dirty; }
    // While held, changes wait in memory and no delayed save runs: a run of related changes
    // reaches the file whole or not at all. Releasing arms the delayed save again.
    void setAutoSaveHeld(bool held);
    bool isAutoSaveHeld() const { return m_autoSaveHeld; }

    QString filePath() const { return m_path; }
    // Set when the file found at start did not parse: where it was moved to.
    QString corruptFileMovedTo() const { return m_movedAside; }

private:
    void load();
    void changed();
    void nextGeneration();

    QString m_path;
    Dict m_registered;
    Dict m_values;
    bool m_dirty = false;
    bool m_autoSaveHeld = false;
    bool m_saveFailureTold = false;
    std::function<void(const QString&)> m_saveFailed;
    QString m_movedAside;
    QTimer* m_saveTimer = nullptr;
    quint64 m_generation = 0;
};

} // namespace hrl
