/*
 * Manages the autostart entry that launches this bundle at login, and weeds out marked entries
 * that are stale or belong to other copies. Everything starts from entries(), which reads the
 * folder afresh on each call and resolves every Exec line to a program; the bundle around that
 * program then decides whose entry it is. A synchronisation runs either on the caller's thread or
 * on a worker. The worker's end is queued back to the object's thread, where _syncCompleted()
 * frees the thread and posts the notification, so that thread needs a running event loop.
 */
#include "LoginItems.h"

#include "DesktopEntry.h"
#include "SystemLogging.h"

#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

namespace hrl {

namespace {

const QString kName = QStringLiteral("Name");
const QString kPath = QStringLiteral("Path");

// canonicalFilePath() is empty for a path that does not exist; the cleaned path then stands in, so
// comparisons still have something to work with.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// The program an Exec value starts: absolute, or looked up on PATH; empty when there is
// no such executable.
QString resolveProgram(const QString& exec) {
    const std::optional<QStringList> args = splitDesktopExec(exec);
    if (!args || args->isEmpty())
        return {};
    const QString program = execProgram(*args);
    // A bare name is searched on PATH. A relative path containing a slash resolves to nothing,
    // since it would depend on the current folder.
    if (!program.contains(u'/'))
        return QStandardPaths::findExecutable(program);
    const QFileInfo info(program);
    return info.isAbsolute() && info.isFile() && info.isExecutable() ? canonical(program)
                                                                     : QString();
}

} // namespace

VLLoginItems::VLLoginItems(QString appPath, QString appCode, QString autostartFolder)
    : m_appPath(canonical(appPath)), m_appCode(std::move(appCode)),
      m_folder(std::move(autostartFolder)) {}

VLLoginItems::~VLLoginItems() {
    // The worker uses this object's members, so it must have ended before they are destroyed.
    if (m_syncingThread) {
        m_syncingThread->requestInterruption();
        m_syncingThread->wait();
        delete m_syncingThread;
    }
}

QString VLLoginItems::defaultAutostartFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

VLLoginItems& VLLoginItems::application() {
    // Never deleted, so no destructor runs for it at exit.
    static VLLoginItems* shared = [] {
        const Bundle& bundle = Bundle::mainBundle();
        return new VLLoginItems(
            bundle.bundlePath(),
            bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).string());
    }();
    return *shared;
}

QList<VLLoginItems::Entry> VLLoginItems::entries() const {
    QList<Entry> list;
    const QStringList files =
        QDir(m_folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString path = m_folder + u'/' + name;
        const std::optional<DesktopEntry> entry = readDesktopEntry(path);
        if (!entry || entry->value(QStringLiteral("Hidden")) == QLatin1String("true"))
            continue;
        Entry e;
        e.file = path;
        e.name = entry->value(kName);
        if (e.name.isEmpty())
            e.name = QFileInfo(name).completeBaseName();
        e.program = resolveProgram(entry->value(QStringLiteral("Exec")));
        // The marker must equal our own identifier; its mere presence is not enough.
        e.marked = entry->value(QString(kMarkerKey)) == m_appCode;
        list << e;
    }
    return list;
}

Array VLLoginItems::loginItems() const {
    Array items;
    for (const Entry& e : entries()) {
        Dict item{{kName, e.name}};
        if (!e.program.isEmpty())
            item.insert(kPath, e.program);
        items << item;
    }
    return items;
}

qsizetype VLLoginItems::indexOfLoginItemWithValue(const Value& value, const QString& key,
                                                  const Array& items) {
    // A null value never matches, so items lacking the key cannot be found by searching for null.
    if (value.isNull() || key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Value v = items.at(i).value(key);
        if (!v.isNull() && v == value)
            return i;
    }
    return -1;
}

bool VLLoginItems::pathInLoginItems(const QString& path) const {
    // Items hold canonical program paths, so pass the executable, not the bundle folder; symbolic
    // links are resolved on both sides.
    return indexOfLoginItemWithValue(canonical(path), kPath, loginItems()) >= 0;
}

QString VLLoginItems::bundleOfProgram(const QString& program) {
    // For /opt/X.app/Contents/MacOS/x the two parents are /opt/X.app/Contents/MacOS and
    // /opt/X.app/Contents. Both names fit, so the answer is /opt/X.app.
    const QFileInfo macOS(QFileInfo(program).absolutePath());
    const QFileInfo contents(macOS.absolutePath());
    if (macOS.fileName() != QLatin1String("MacOS") ||
        contents.fileName() != QLatin1String("Contents"))
        return {};
    return contents.absolutePath();
}

// Walks a snapshot of the folder, so removing files on the way does not disturb the loop. False
// means the run was interrupted: removals made so far stand, and nothing is added.
bool VLLoginItems::_synchronize(bool add, bool background) {
    bool present = false;
    const QList<Entry> list = entries();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Entry& e = list.at(i);
        if (e.program.isEmpty()) {
            // Ours, but its program has gone: a stale entry.
            if (e.marked && e.name.contains(QLatin1String("Horalith"), Qt::CaseInsensitive))
                removeEntry(e);
        } else if (const QString bundle = bundleOfProgram(e.program);
                   !bundle.isEmpty() &&
                   Bundle(bundle)
                           .objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier"))
                           .string() == m_appCode) {
            // An unmarked entry that starts this bundle also counts as present, so no second one
            // is added; being the user's own, it is not removed when add is false.
            if (canonical(bundle) == m_appPath) {
                if (add)
                    present = true;
                else if (e.marked)
                    removeEntry(e);
            } else if (e.marked) {
                // Another copy of the program.
                removeEntry(e);
            }
        }
        if (background) {
            if (m_entryObserver)
                m_entryObserver(i);
            // Checked between entries, so a stop request takes effect after the current one.
            if (QThread::currentThread()->isInterruptionRequested())
                return false;
        }
    }
    if (add && !present)
        _addToLoginItems();
    return true;
}

void VLLoginItems::removeEntry(const Entry& entry) {
    if (!QFile::remove(entry.file))
        qCWarning(lcSystem, "Cannot remove the login item %s", qPrintable(entry.file));
}

void VLLoginItems::_addToLoginItems() {
    const QString path = m_folder + u'/' + kFileName;
    // The file name alone does not prove ownership: an unreadable file, or one without our marker,
    // is not overwritten.
    if (QFileInfo::exists(path)) {
        const std::optional<DesktopEntry> existing = readDesktopEntry(path);
        if (!existing || existing->value(QString(kMarkerKey)) != m_appCode) {
            qCWarning(lcSystem, "%s is not Horalith's: left as it is, no login item added",
                      qPrintable(path));
            return;
        }
    }
    const QString program = Bundle(m_appPath).executablePath();
    // All four values go into one arg() call, which substitutes in a single pass. Chained calls
    // would reinterpret percent signs inside an inserted path.
    const QByteArray text = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Version=1.4\n"
                                           "Name=Horalith\n"
                                           "Exec=%1\n"
                                           "Icon=%2\n"
                                           "Terminal=false\n"
                                           "%3=%4\n")
                                .arg(desktopExecLine(program.isEmpty() ? m_appPath : program),
                                     escapeDesktopString(m_appCode), QString(kMarkerKey),
                                     escapeDesktopString(m_appCode))
                                .toUtf8();
    // The text goes to a temporary file that replaces the entry at commit(), so a failed write
    // leaves the earlier entry intact.
    QSaveFile file(path);
    if (!QDir().mkpath(m_folder) || !file.open(QIODevice::WriteOnly) ||
        file.write(text) != text.size() || !file.commit())
        qCWarning(lcSystem, "Cannot write the login item %s: %s", qPrintable(path),
                  qPrintable(file.errorString()));
}

void VLLoginItems::_removeFromLoginItems() {
    for (const Entry& e : entries()) {
        const QString bundle = bundleOfProgram(e.program);
        // Stricter than a synchronisation: marked entries of other copies or with a vanished
        // program stay.
        if (e.marked && !bundle.isEmpty() && canonical(bundle) == m_appPath)
            removeEntry(e);
    }
}

void VLLoginItems::synchronizeLoginItems(bool add) {
    _synchronize(add, false);
}

void VLLoginItems::setLoginItem(bool add) {
    const QString program = Bundle(m_appPath).executablePath();
    // Presence is judged by the executable's path. Without an executable it counts as absent, so
    // add writes an entry and removal does nothing.
    const bool present = !program.isEmpty() && pathInLoginItems(program);
    if (add && !present)
        _addToLoginItems();
    else if (!add && present)
        _removeFromLoginItems();
}

void VLLoginItems::synchronizeLoginItemsInBackground(bool add) {
    // A thread remains set until its completion has been handled; until then further calls are
    // dropped, along with their add value.
    if (m_syncingThread)
        return;
    m_isSyncing = true;
    m_syncingThread = QThread::create([this, add] {
        _synchronize(add, true);
        // Scheduled even after an interrupted run, so each started thread announces its end.
        scheduleCompletion();
    });
    m_syncingThread->start();
}

void VLLoginItems::scheduleCompletion() {
    // Queued, so the completion runs on this object's thread, and m_syncingThread is changed only
    // there. If the object is destroyed first, the call is discarded.
    QMetaObject::invokeMethod(
        this, [this] { _syncCompleted(); }, Qt::QueuedConnection);
}

void VLLoginItems::stopSyncing() {
    if (!m_syncingThread) {
        // With no thread running a completion is still announced; the flag merges repeated calls
        // into one.
        if (!m_completionScheduled) {
            m_completionScheduled = true;
            scheduleCompletion();
        }
        return;
    }
    // The thread schedules the one completion as it ends.
    m_syncingThread->requestInterruption();
    // Only the thread has ended here; isSyncing() stays true until the queued completion runs.
    m_syncingThread->wait();
}

void VLLoginItems::_syncCompleted() {
    m_completionScheduled = false;
    m_isSyncing = false;
    if (m_syncingThread) {
        // The completion is queued from inside the thread, which may still be finishing; deleting
        // a running QThread is fatal.
        m_syncingThread->wait();
        delete m_syncingThread;
        m_syncingThread = nullptr;
    }
    // Posted last, with the state already reset, so a receiver can start another run at once.
    NotificationCenter::defaultCenter().post(QString(msg::LoginItemsDidExitThread));
}

} // namespace hrl
