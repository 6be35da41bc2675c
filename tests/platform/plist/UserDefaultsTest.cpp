/*
 * Exercises a settings store that layers saved values over registered defaults and keeps them in
 * one property list file per domain. Most tests give it a temporary directory, change values, call
 * synchronize() and then open a second instance on the same directory to see what reached the
 * file. Others start from a file written beforehand: a damaged one, a linked one, or one already
 * loaded by a read-ahead object. Failed saves are provoked by lowering the process's file-size
 * limit around synchronize().
 */
#include "platform/plist/PropertyList.h"
#include "platform/plist/PropertyListReadAhead.h"
#include "platform/plist/UserDefaults.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace hrl;

namespace {
const QString kDomain = QStringLiteral("test.domain");

// Returns void because ASSERT_TRUE needs that; a failed open ends this helper but not the calling
// test. The bytes are flushed when f is destroyed on return, so callers can open the file at once.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(UserDefaults, RegisteredValuesShowThroughUntilSetAndAfterRemoval) {
    QTemporaryDir dir;
    UserDefaults d(kDomain, dir.path());
    d.registerDefaults(Dict{{"PaletteDelay", 5.0}});
    EXPECT_EQ(d.doubleForKey("PaletteDelay"), 5.0);
    d.setObject("PaletteDelay", 9.0);
    EXPECT_EQ(d.doubleForKey("PaletteDelay"), 9.0);
    d.removeObject("PaletteDelay");
    EXPECT_EQ(d.doubleForKey("PaletteDelay"), 5.0);
    d.setObject("Other", 1);
    d.setObject("Other", Value()); // null removes
    EXPECT_TRUE(d.objectForKey("Other").isNull());
}

TEST(UserDefaults, TypedGettersAreEmptyOnMismatch) {
    QTemporaryDir dir;
    UserDefaults d(kDomain, dir.path());
    d.setObject("Cities", "not an array");
    d.setObject("Name", Array{1});
    EXPECT_TRUE(d.arrayForKey("Cities").isEmpty());
    EXPECT_TRUE(d.dictForKey("Cities").isEmpty());
    EXPECT_TRUE(d.dataForKey("Cities").isEmpty());
    EXPECT_TRUE(d.stringForKey("Name").isNull());
    EXPECT_EQ(d.integerForKey("Name"), 0);
    EXPECT_TRUE(d.objectForKey("Cities").isString()); // the untyped read stays untyped
}

TEST(UserDefaults, ValuesSurviveASaveAndReload) {
    QTemporaryDir dir;
    {
        UserDefaults d(kDomain, dir.path());
        // The year 999 also takes the zero-padded date form through the file.
        d.setObject("A", Array{1, "x", Date::fromCivilUTC(999, 12, 31, 10)});
        ASSERT_TRUE(d.synchronize());
        EXPECT_FALSE(d.hasPendingChanges());
    }
    UserDefaults again(kDomain, dir.path());
    EXPECT_EQ(again.objectForKey("A"), Value(Array{1, "x", Date::fromCivilUTC(999, 12, 31, 10)}));
}

TEST(UserDefaults, AnUnreadableFileIsMovedAsideAndDefaultsApply) {
    // Three ways to be unusable: XML that breaks off, bytes that are no property list, and a valid
    // list whose root is an array instead of a dictionary. The second gives its length, 9, because
    // it begins with a zero byte that would otherwise end the string.
    for (const QByteArray& content : {QByteArray("<plist><dict><key>x</key>"), QByteArray("\x00\x01garbage", 9),
                                      plist::writeXml(Value(Array{1}))}) {
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(kDomain + QStringLiteral(".plist"));
        writeBytes(file, content);
        UserDefaults d(kDomain, dir.path());
        d.registerDefaults(Dict{{"K", 1}});
        EXPECT_EQ(d.integerForKey("K"), 1);
        ASSERT_FALSE(d.corruptFileMovedTo().isEmpty());
        EXPECT_TRUE(d.corruptFileMovedTo().startsWith(file + QStringLiteral(".corrupt-")));
        QFile aside(d.corruptFileMovedTo());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), content); // nothing the user had is lost
        EXPECT_FALSE(QFile::exists(file));
    }
}

// The application domain's file read on a thread of its own is what the shared instance
// starts from: the same values, the same moving aside of a damaged file.
TEST(UserDefaults, TheFileReadAheadIsWhatTheApplicationDomainStartsFrom) {
    const QString file = UserDefaults::standardFilePath();
    QDir().mkpath(UserDefaults::defaultDirectory());
    const Dict stored{{"A", Array{1, "x"}}};
    const QByteArray good = plist::writeXml(Value(stored));
    const QByteArray damaged("<plist><dict><key>x</key>");
    // The empty entry stands for no file at all: nothing is written in that round, and both the
    // domain and the callback must come up empty.
    for (const QByteArray& content : {good, damaged, QByteArray()}) {
        QFile::remove(file);
        if (!content.isEmpty())
            writeBytes(file, content);
        // The marker entry tells a callback that never ran from one that reported an empty
        // dictionary. It is declared outside the block because the callback writes to it by
        // reference, and it is compared only once the read-ahead object is gone.
        Dict seenByThen{{"unset", true}};
        {
            PropertyListReadAhead ahead({file}, [&seenByThen](const QString&, const std::optional<Value>& v) {
                seenByThen = v ? v->dict() : Dict();
            });
            // Another domain, or a later instance of this one, reads for itself.
            QTemporaryDir other;
            EXPECT_TRUE(UserDefaults(kDomain, other.path()).persistentDomain().isEmpty());
            UserDefaults d;
            if (content == damaged) {
                EXPECT_TRUE(d.corruptFileMovedTo().startsWith(file + QStringLiteral(".corrupt-")));
                EXPECT_TRUE(d.persistentDomain().isEmpty());
            } else {
                EXPECT_EQ(d.persistentDomain(), content == good ? stored : Dict());
            }
            EXPECT_FALSE(PropertyListReadAhead::take(file)); // taken by the first instance
        }
        EXPECT_EQ(seenByThen, content == good ? stored : Dict());
        // This test works in the default directory, which no QTemporaryDir cleans up, so the files
        // moved aside are deleted by hand.
        for (const QString& aside : QDir(UserDefaults::defaultDirectory()).entryList({"*.corrupt-*"}))
            QFile::remove(QDir(UserDefaults::defaultDirectory()).filePath(aside));
    }
}

namespace {
// Saves under a file-size limit, which makes a large save fail part-way whatever our
// privileges, as a full disk does.
bool synchronizeWithLittleRoom(UserDefaults& d) {
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; with the signal
    // ignored, the write fails with EFBIG instead. Only the soft limit is lowered, since an
    // unprivileged process could not raise the hard limit again. The limit covers the whole
    // process, so it and the handler are put back before returning.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = d.synchronize();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return saved;
}
} // namespace

TEST(UserDefaults, AFailedSaveKeepsThePreviousFileAndThePendingChangesAndIsToldOnceWithItsReason) {
    QTemporaryDir dir;
    UserDefaults d(kDomain, dir.path());
    QStringList told;
    d.setSaveFailureHandler([&](const QString& reason) { told << reason; });
    d.setObject("A", 1);
    ASSERT_TRUE(d.synchronize());
    d.setObject("A", 2);
    // 256 KiB of data cannot fit under the 16 KiB limit, while the first save, holding just A,
    // went out with no limit set.
    d.setObject("Big", Value::fromData(QByteArray(256 * 1024, 'x')));
    EXPECT_FALSE(synchronizeWithLittleRoom(d));
    EXPECT_FALSE(synchronizeWithLittleRoom(d));
    EXPECT_EQ(told, QStringList{QString::fromLocal8Bit(std::strerror(EFBIG))}) << "once, with the system's reason";
    EXPECT_TRUE(d.hasPendingChanges());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{kDomain + ".plist"}) << "nothing left beside it";
    UserDefaults reread(kDomain, dir.path());
    EXPECT_TRUE(reread.corruptFileMovedTo().isEmpty());
    EXPECT_EQ(reread.integerForKey("A"), 1);
    EXPECT_TRUE(d.synchronize()); // and the pending changes go out once writing works again
    // A failure after a save that worked is news again.
    d.setObject("A", 3);
    // Only A has changed, but Big is still in the domain, so the file is again too large. The
    // successful save in between is what lets the handler be called a second time for the same
    // reason.
    EXPECT_FALSE(synchronizeWithLittleRoom(d));
    EXPECT_EQ(told.size(), 2);
}

TEST(UserDefaults, ASettingsFileThatIsALinkStaysALinkAndKeepsItsMode) {
    QTemporaryDir dir, dotfiles;
    const QString target = dotfiles.filePath("horalith.plist");
    writeBytes(target, plist::writeXml(Value(Dict{{"A", 1}})));
    // Sets 0600 explicitly, so that the final check does not depend on the umask the file was
    // created under.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = QDir(dir.path()).filePath(kDomain + ".plist");
    ASSERT_TRUE(QFile::link(target, link));
    UserDefaults d(kDomain, dir.path());
    EXPECT_EQ(d.integerForKey("A"), 1);
    d.setObject("A", 2);
    ASSERT_TRUE(d.synchronize());
    // Reading the value back would also succeed if the save had replaced the link with a plain
    // file, so the link itself is checked, and then the mode of its target. The mask 07777 drops
    // the file-type bits from st_mode.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(UserDefaults(kDomain, dir.path()).integerForKey("A"), 2);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(UserDefaults, HeldChangesWaitForTheReleaseAndOneSave) {
    QTemporaryDir dir;
    UserDefaults d(kDomain, dir.path());
    d.setAutoSaveHeld(true);
    d.setObject("A", 1);
    d.setObject("B", 2);
    QEventLoop loop;
    // A running event loop lets timers fire, so a delayed save that ignored the hold would have
    // its chance to write the file.
    QTimer::singleShot(1300, &loop, &QEventLoop::quit); // past the delayed save
    loop.exec();
    EXPECT_FALSE(QFile::exists(d.filePath()));
    EXPECT_TRUE(d.hasPendingChanges());
    d.setAutoSaveHeld(false);
    ASSERT_TRUE(d.synchronize());
    UserDefaults again(kDomain, dir.path());
    EXPECT_EQ(again.objectForKey("B"), Value(2));
}
