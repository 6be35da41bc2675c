// The autostart entry of the program on fixture folders: what a synchronisation adds,
// keeps and removes, a cancelled background run, and the entry as desktop-file-validate
// and GIO (the launcher of GNOME and others) read it.
#include "system/LoginItems.h"
#include "system/DesktopEntry.h"

#include "platform/plist/PropertyList.h"
#include "platform/process/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hrl;

namespace {

// bundle() writes this identifier into Info.plist by default, and the marker line in entry()
// spells it out a second time, so the two must change together.
const QString kId = QStringLiteral("com.vellora.Horalith4");

// One temporary tree per test: bundles go under root, entries under autostart, and a started
// bundle writes record. The order of the members matters, because root is built from dir, and
// autostart and record from root. The tree is deleted with the struct.
struct LoginFolder {
    QTemporaryDir dir;
    QString root = dir.path();
    QString autostart = root + QStringLiteral("/autostart");
    QString record = root + QStringLiteral("/started");

    LoginFolder() { QDir().mkpath(autostart); }

    // A bundle whose executable records how it was started.
    QString bundle(const QString& relative, const QString& id = kId) {
        // The identifier can differ while the executable keeps its name, so a test can tell a
        // foreign bundle from ours by Info.plist alone.
        const QString path = root + u'/' + relative;
        QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        plist::writeFile(path + QStringLiteral("/Contents/Info.plist"),
                         Dict{{"CFBundleIdentifier", id}, {"CFBundleExecutable", "Horalith"}});
        QFile exe(path + QStringLiteral("/Contents/MacOS/Horalith"));
        exe.open(QIODevice::WriteOnly);
        // printf repeats its format for each argument, so the script writes two lines: the path it
        // was started by and the number of its arguments. A start without arguments ends in "0".
        exe.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" > \"" + record.toUtf8() + "\"\n");
        exe.close();
        // Without the execute bit the file would not count as a program and no launcher could
        // start it.
        exe.setPermissions(exe.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    // Writes an entry by hand, past VLLoginItems. `exec` goes in as it is, so a path that needs
    // quoting must come through desktopExecLine(); `extra` must bring its own line end.
    void entry(const QString& file, const QString& name, const QString& exec, bool marked,
               const char* extra = "") {
        QFile f(autostart + u'/' + file);
        f.open(QIODevice::WriteOnly);
        f.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                "\nExec=" + exec.toUtf8() + "\n" +
                (marked ? "X-Vellora-BundleIdentifier=com.vellora.Horalith4\n" : "") + extra);
    }
    // Sorted by name, since the tests compare whole lists and their order.
    QStringList files() const { return QDir(autostart).entryList(QDir::Files, QDir::Name); }
};

// Counts the end-of-run notices while it lives. The observer is registered under `this` and its
// callback holds the same pointer, so the destructor has to take it out again and the object must
// stay where it was made.
struct NoticeCounter {
    int count = 0;
    NoticeCounter() {
        NotificationCenter::defaultCenter().addObserver(this, QString(msg::LoginItemsDidExitThread),
                                                        std::nullopt,
                                                        [this](const Notification&) { ++count; });
    }
    ~NoticeCounter() { NotificationCenter::defaultCenter().removeObserver(this); }
};

// Runs the event loop of the calling thread until done() holds or `ms` have passed; the end of a
// background run is delivered that way. The condition is asked once more at the end, so one that
// came true in the last round still counts. With a condition that is always false this is a plain
// wait during which events are handled.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return done();
}

} // namespace

// Takes one entry through its life: made in a folder that does not exist yet, found again, asked
// for twice more, removed and made anew.
TEST(LoginItems, AddingGivesOneEntryThatRunsTheBundle) {
    LoginFolder f;
    const QString app = f.bundle(QStringLiteral("Apps/Horalith.app"));
    QDir(f.autostart).removeRecursively(); // made when needed
    VLLoginItems items(app, kId, f.autostart);
    items.synchronizeLoginItems(true);
    ASSERT_EQ(f.files(), QStringList{QStringLiteral("horalith.desktop")});
    const Array listed = items.loginItems();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].value("Name"), Value("Horalith"));
    EXPECT_EQ(listed[0].value("Path"), Value(app + "/Contents/MacOS/Horalith"));
    EXPECT_FALSE(listed[0].dict().contains("Hide"));
    EXPECT_TRUE(items.pathInLoginItems(app + "/Contents/MacOS/Horalith"));
    // The file itself is read as well as the list: the marker in it is what lets a later
    // synchronisation know the entry as ours.
    const auto entry = readDesktopEntry(f.autostart + "/horalith.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("X-Vellora-BundleIdentifier"), kId);
    EXPECT_FALSE(entry->values.contains("Hidden"));

    // The bytes are compared because a rewritten entry would still be a single file. Closing and
    // reopening by name also reads a file that was put in place of the old one.
    QFile file(f.autostart + "/horalith.desktop");
    file.open(QIODevice::ReadOnly);
    const QByteArray before = file.readAll();
    file.close();
    items.synchronizeLoginItems(true);
    items.setLoginItem(true);
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(file.readAll(), before) << "present: nothing added";
    EXPECT_EQ(f.files().size(), 1);

    items.setLoginItem(false);
    EXPECT_TRUE(f.files().isEmpty());
    items.setLoginItem(true);
    EXPECT_EQ(f.files().size(), 1);
}

// Nine entries that differ in marker, name, target and the identifier of the target. With true,
// copy.desktop and stale.desktop go; with false, horalith.desktop goes too. The other six stay
// both times.
TEST(LoginItems, ASynchronisationTidiesOnlyOurMarkedEntries) {
    LoginFolder f;
    const QString app = f.bundle(QStringLiteral("Apps/Horalith.app"));
    const QString old = f.bundle(QStringLiteral("Old/Horalith.app"));
    const QString other =
        f.bundle(QStringLiteral("Other/Horalith.app"), QStringLiteral("org.example.Other"));
    const QString exe = QStringLiteral("/Contents/MacOS/Horalith");
    // Points at the very bundle that `items` stands for, so it is the one to keep when the login
    // item is wanted.
    f.entry("horalith.desktop", "Horalith", desktopExecLine(app + exe), true);
    // Marked, and its program lies in another bundle with our identifier: a duplicate, which goes.
    f.entry("copy.desktop", "Horalith", desktopExecLine(old + exe), true);
    // The program is gone, so there is no bundle to read an identifier from, and marker and name
    // decide. "HORALITH 3" counts as ours in spite of its capitals; "Clock" below does not and
    // stays, though it is marked too.
    f.entry("stale.desktop", "HORALITH 3", "/gone/Horalith.app/Contents/MacOS/Horalith", true);
    f.entry("stale-other-name.desktop", "Clock", "/gone/clock", true);
    f.entry("horalith-notes.desktop", "Horalith notes", "/gone/notes", false);
    // The same target as copy.desktop but without the marker: an entry of the user's own, which
    // stays.
    f.entry("users-copy.desktop", "Horalith", desktopExecLine(old + exe), false);
    // The marker alone is not enough: the target exists and its Info.plist carries another
    // identifier, so the entry stays.
    f.entry("not-ours.desktop", "Horalith", desktopExecLine(other + exe), true);
    // A bare program name with an option and a field code. It is listed under the full path that
    // the search path gives for "true".
    f.entry("editor.desktop", "Editor", "true --quiet %U", false);
    // Would be a duplicate like copy.desktop, but Hidden=true means deleted in a desktop entry. It
    // is not listed, and its file is left on the disk.
    f.entry("deleted.desktop", "Horalith", desktopExecLine(old + exe), true, "Hidden=true\n");

    VLLoginItems items(app, kId, f.autostart);
    const Array listed = items.loginItems();
    EXPECT_EQ(listed.size(), 8) << "a Hidden entry is a deleted one";
    // The list follows the file names: copy is 0, editor 1, horalith-notes 2 (a "-" sorts before a
    // "."), horalith 3.
    EXPECT_EQ(VLLoginItems::indexOfLoginItemWithValue(QStandardPaths::findExecutable("true"),
                                                      "Path", listed),
              1);
    // A null value finds nothing. If it matched a missing key, the answer would be 2, the entry
    // that has no Path.
    EXPECT_EQ(VLLoginItems::indexOfLoginItemWithValue(Value(), "Path", listed), -1);
    EXPECT_FALSE(listed[2].dict().contains("Path")) << "horalith-notes does not resolve";

    items.synchronizeLoginItems(true);
    EXPECT_EQ(f.files(), (QStringList{"deleted.desktop", "editor.desktop", "horalith-notes.desktop",
                                      "horalith.desktop", "not-ours.desktop",
                                      "stale-other-name.desktop", "users-copy.desktop"}));
    items.synchronizeLoginItems(false);
    EXPECT_EQ(f.files(),
              (QStringList{"deleted.desktop", "editor.desktop", "horalith-notes.desktop",
                           "not-ours.desktop", "stale-other-name.desktop", "users-copy.desktop"}));
}

// The file name is taken by an entry without our marker. Adding must then give way, even though
// the login item was asked for.
TEST(LoginItems, AnUnmarkedFileOfOurNameIsNeverOverwritten) {
    LoginFolder f;
    const QString app = f.bundle(QStringLiteral("Apps/Horalith.app"));
    f.entry("horalith.desktop", "Notes", "/gone/notes", false);
    VLLoginItems items(app, kId, f.autostart);
    items.synchronizeLoginItems(true);
    EXPECT_EQ(readDesktopEntry(f.autostart + "/horalith.desktop")->value("Name"), "Notes");
}

TEST(LoginItems, ABackgroundRunCompletesOnceAndACancelledOneAddsNothing) {
    LoginFolder f;
    const QString app = f.bundle(QStringLiteral("Apps/Horalith.app"));
    // Several entries, so that a run stopped after the first can be told from one that read them
    // all.
    for (int i = 0; i < 5; ++i)
        f.entry(QStringLiteral("other-%1.desktop").arg(i), "Other", "/gone/other", false);
    VLLoginItems items(app, kId, f.autostart);
    NoticeCounter notices;
    QList<qsizetype> seen;
    // The observer runs on the worker thread, so `seen` is filled there without a lock. The limit
    // of 5000 ms keeps the worker from hanging if the stop request does not come.
    items.setEntryObserver([&seen](qsizetype i) {
        seen << i;
        // Holds the first entry until the main thread asks the run to stop.
        QElapsedTimer t;
        t.start();
        while (!QThread::currentThread()->isInterruptionRequested() && t.elapsed() < 5000)
            QThread::msleep(1);
    });
    items.synchronizeLoginItemsInBackground(true);
    EXPECT_TRUE(items.isSyncing());
    // The next line reads `seen` at once, which relies on the worker being done when stopSyncing()
    // returns. The completion is still waiting in the event loop of this thread, so the run counts
    // as syncing and no notice is out.
    items.stopSyncing();
    EXPECT_EQ(seen, QList<qsizetype>{0}) << "the stop flag is read after every entry";
    EXPECT_TRUE(items.isSyncing()) << "until the main thread runs the completion";
    EXPECT_EQ(notices.count, 0);
    // A second stop between the end of the worker and the completion must not lead to a second
    // notice.
    items.stopSyncing();
    EXPECT_TRUE(waitFor([&] { return !items.isSyncing(); }));
    // Handles events for another 100 ms, so that a surplus notice would arrive before the count is
    // checked.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(f.files().size(), 5) << "nothing added";

    // Left in place, the observer would hold each of the five entries for 5 seconds, 25 in all,
    // and the wait below gives up after 5.
    items.setEntryObserver(nullptr);
    items.synchronizeLoginItemsInBackground(true);
    EXPECT_TRUE(waitFor([&] { return !items.isSyncing(); }));
    waitFor([] { return false; }, 100);
    // One notice for the cancelled run and one for the finished run.
    EXPECT_EQ(notices.count, 2);
    EXPECT_TRUE(f.files().contains("horalith.desktop"));
}

TEST(LoginItems, ExecQuotingKeepsEveryCharacterOfThePath) {
    const QString path = QStringLiteral("/a b/100% \"x\" $HOME `id` back\\slash/Horalith");
    // Two layers of escaping lie over each other. Inside the quotes a backslash goes before each
    // quote, dollar, backtick and backslash; then the string rule of desktop files doubles every
    // backslash. So "$" ends up behind two backslashes, one backslash becomes four, and "%"
    // becomes "%%".
    const QString exec = desktopExecLine(path, {QStringLiteral("--flag")});
    // A "%" in the program's path puts a launcher first (see the GIO test below).
    EXPECT_EQ(exec, QStringLiteral("\"/usr/bin/env\" \"/a b/100%% \\\\\"x\\\\\" \\\\$HOME \\\\`id\\\\` "
                                   "back\\\\\\\\slash/Horalith\" \"--flag\""));
    // Reading undoes the layers in reverse: first the string escapes, then the quotes and "%%".
    // The other order would take the doubled backslashes for quoting.
    const std::optional<QStringList> back = splitDesktopExec(unescapeDesktopString(exec));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (QStringList{"/usr/bin/env", path, QStringLiteral("--flag")}));
    // The launcher in front is skipped, so the program that counts is the bundle's own. A command
    // without the launcher gives its first word.
    EXPECT_EQ(execProgram(*back), path);
    EXPECT_EQ(execProgram({"/bin/prog", "x"}), "/bin/prog");
    EXPECT_EQ(desktopExecLine("/bin/prog"), "\"/bin/prog\"");
    // A quote that is not closed makes the whole line invalid; no partial list comes back.
    EXPECT_FALSE(splitDesktopExec(QStringLiteral("\"open")));
    // The field code %f is dropped, two spaces make no empty argument, and "%%" gives one percent
    // sign.
    EXPECT_EQ(*splitDesktopExec(QStringLiteral("prog %f  %% x")), (QStringList{"prog", "%", "x"}));
}

TEST(LoginItems, TheEntryValidatesAndGioStartsThisProgramOnly) {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/deps)";
    // GLib looks the program up before it reads "%%" as "%": a path with a percent sign
    // must start all the same.
    for (const char* name :
         {"Horalith $HOME \"q\" `x` back\\slash.app", "Horalith 100% $HOME.app"}) {
        // A new folder for each name, so the record of the first start cannot pass for the second.
        LoginFolder f;
        const QString app = f.bundle(QString::fromUtf8(name));
        VLLoginItems items(app, kId, f.autostart);
        items.synchronizeLoginItems(true);
        // The file name does not follow the name of the bundle, which is different in each round.
        const QString entry = f.autostart + QStringLiteral("/horalith.desktop");
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {entry});
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        // Holds for the percent name too, where Exec starts with /usr/bin/env: the path is
        // compared with the program behind the launcher.
        EXPECT_TRUE(items.pathInLoginItems(app + "/Contents/MacOS/Horalith")) << name;

        QProcess gio;
        gio.setProcessChannelMode(QProcess::MergedChannels);
        // Exit code 0 says that GIO read the entry and accepted the launch, not that the program
        // has run yet; the record shows that.
        gio.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import sys, gi\n"
                                  "gi.require_version('Gio', '2.0')\n"
                                  "from gi.repository import Gio\n"
                                  "info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])\n"
                                  "sys.exit(0 if info and info.launch([], None) else 1)\n"),
                   entry});
        ASSERT_TRUE(gio.waitForFinished(30000));
        const QByteArray said = gio.readAll();
        // Only the missing Python module is a reason to skip. Any other failure goes on to the
        // assertion with its output.
        if (gio.exitCode() != 0 && said.contains("No module named 'gi'"))
            GTEST_SKIP() << "python3-gi is not installed (scripts/deps)";
        ASSERT_EQ(gio.exitCode(), 0) << said.toStdString();
        // Waits for content, not for the file: the shell creates it empty before printf writes
        // into it.
        ASSERT_TRUE(waitFor([&] { return QFileInfo(f.record).size() > 0; }));
        QFile record(f.record);
        record.open(QIODevice::ReadOnly);
        EXPECT_EQ(QString::fromUtf8(record.readAll()),
                  app + QStringLiteral("/Contents/MacOS/Horalith\n0\n"));
    }
}

TEST(LoginItems, AFifoOrAHugeFileInTheFolderIsNoEntryAndIsNotWaitedOn) {
    LoginFolder f;
    const QString app = f.bundle(QStringLiteral("Horalith.app"));
    // A FIFO under our own entry's name: opened the usual way it waits for a writer for ever.
    const QString ours = f.autostart + QStringLiteral("/horalith.desktop");
    // The kind of file has to be found out without a blocking open, or the synchronisation below
    // would not return.
    ASSERT_EQ(::mkfifo(QFile::encodeName(ours).constData(), 0600), 0);
    // A valid start followed by a hole far past any entry's size: refused, not read whole.
    {
        QFile big(f.autostart + QStringLiteral("/big.desktop"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // The text is a complete entry, so nothing but the size can be the reason to refuse it.
        big.write("[Desktop Entry]\nType=Application\nName=Big\nExec=/bin/true\n");
        // 64 << 20 is 67108864 bytes; the part after the text is a hole that reads as zeros.
        ASSERT_TRUE(big.resize(qint64(64) << 20));
    }
    f.entry("small.desktop", "Small", QStringLiteral("/bin/true"), false);
    VLLoginItems items(app, kId, f.autostart);
    // The entry is wanted but its name is taken by the FIFO, so nothing is added and the list
    // below holds the small entry alone.
    items.synchronizeLoginItems(true);
    const Array listed = items.loginItems();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().value("Name"), Value("Small"));
    struct stat st {};
    // stat() looks at the FIFO without opening it, so the check itself cannot block.
    ASSERT_EQ(::stat(QFile::encodeName(ours).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "what is not ours is left as it is";
}
