#pragma once

#include "platform/plist/Value.h"

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QThread;

namespace hrl {

namespace msg {
// Posted on the main thread when a background synchronisation has ended; no object.
inline constexpr QLatin1String LoginItemsDidExitThread{"VLLoginItemsDidExitThreadNotification"};
} // namespace msg

// Keeps the program among what the desktop starts at login, as an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/horalith.desktop) that runs the bundle's executable and
// carries the marker X-Vellora-BundleIdentifier. A synchronisation also tidies the folder:
// our entries that no longer resolve and entries of other copies of the program go. Only
// entries with our marker are ever changed or removed; the user's own files stay as they are.
class VLLoginItems : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1String kMarkerKey{"X-Vellora-BundleIdentifier"};
    static constexpr QLatin1String kFileName{"horalith.desktop"};

    // `appPath`: the application bundle; `appCode`: its bundle identifier.
    VLLoginItems(QString appPath, QString appCode,
                 QString autostartFolder = defaultAutostartFolder());
    ~VLLoginItems() override;
    static QString defaultAutostartFolder();
    // The synchroniser of the main bundle, made on first use.
    static VLLoginItems& application();

    // On the calling thread, to its end; posts nothing.
    void synchronizeLoginItems(bool add);
    // On a thread of its own; its end is announced once on the main thread.
    void synchronizeLoginItemsInBackground(bool add);
    // Only adds or removes this program's own entry.
    void setLoginItem(bool add);
    bool isSyncing() const { return m_isSyncing; }
    // Stops a background run and waits for its thread; the completion follows on the main
    // thread.
    void stopSyncing();
    // Nothing on this desktop locks the login items while the user edits them.
    static bool systemPreferencesIsRunning() { return false; }

    // The entries of the folder in name order, each {"Name", "Path"} ("Path": the program
    // its Exec starts, missing when that does not resolve); entries marked Hidden are
    // deleted ones and left out. Empty when the folder cannot be read.
    Array loginItems() const;
    bool pathInLoginItems(const QString& path) const;
    static qsizetype indexOfLoginItemWithValue(const Value& value, const QString& key,
                                               const Array& items);

    const QString& autostartFolder() const { return m_folder; }
    // Tests: called on the working thread after each entry, before the stop flag is read.
    void setEntryObserver(std::function<void(qsizetype)> observer) {
        m_entryObserver = std::move(observer);
    }

private:
    // One entry file of the folder as the synchronisation sees it.
    struct Entry {
        QString file;
        QString name;
        QString program; // resolved; empty when it does not resolve
        bool marked = false;
    };
    QList<Entry> entries() const;
    // The bundle holding a program ("X.app/Contents/MacOS/name"); empty when none.
    static QString bundleOfProgram(const QString& program);
    bool _synchronize(bool add, bool background);
    void _addToLoginItems();
    void _removeFromLoginItems();
    void removeEntry(const Entry& entry);
    void scheduleCompletion();
    void _syncCompleted();

    const QString m_appPath;
    const QString m_appCode;
    const QString m_folder;
    QThread* m_syncingThread = nullptr;
    bool m_isSyncing = false;
    bool m_completionScheduled = false;
    std::function<void(qsizetype)> m_entryObserver;
};

} // namespace hrl
