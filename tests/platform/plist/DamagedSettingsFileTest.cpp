// A settings file damaged in any of the ways a disk, an editor or another program can
// damage it is refused with a reason and moved aside, never half read and never a crash.
#include "DamagedSettingsFiles.h"

#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hrl;

namespace {

const QString kDomain = QStringLiteral("test.damaged");

// A Qt message handler is a plain function without captures, so the warnings collect in a global
// that is cleared before each recording.
QStringList gWarnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg)
        gWarnings << message;
}

struct Outcome {
    bool movedAside = false;
    bool asideKeepsTheBytes = false;
    QString warning;
    Dict held;
};

// Writes the bytes as the settings file of a fresh folder, opens UserDefaults on it and gathers
// what came of it. Everything is read into the Outcome before returning, since the folder and the
// moved file vanish with `dir`.
Outcome start(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(kDomain + QStringLiteral(".plist"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    gWarnings.clear();
    const auto previous = qInstallMessageHandler(recordWarning);
    Outcome out;
    {
        // The inner scope destroys `d` while the handler is still installed, so warnings from its
        // destruction are recorded too.
        UserDefaults d(kDomain, dir.path());
        out.held = d.persistentDomain();
        out.movedAside = !d.corruptFileMovedTo().isEmpty();
        QFile aside(d.corruptFileMovedTo());
        // The bytes must be found under the new name and be gone from the old one: a copy that
        // leaves the original in place does not count.
        out.asideKeepsTheBytes = out.movedAside && aside.open(QIODevice::ReadOnly) && aside.readAll() == bytes &&
                                 !QFile::exists(file);
    }
    qInstallMessageHandler(previous);
    out.warning = gWarnings.join(u'\n');
    return out;
}

// `reason` need only appear somewhere in the joined warnings; `what` names the case in a failure.
void expectRefused(const QByteArray& bytes, const char* what, const char* reason) {
    const Outcome o = start(bytes);
    EXPECT_TRUE(o.movedAside) << what;
    EXPECT_TRUE(o.asideKeepsTheBytes) << what;
    EXPECT_TRUE(o.held.isEmpty()) << what;
    EXPECT_TRUE(o.warning.contains(QLatin1String(reason))) << what << ": " << o.warning.toStdString();
}

} // namespace

TEST(DamagedSettingsFile, EveryTruncationIsRefusedOrReadWhole) {
    const Dict sample{{"Name", "Z\u00fcrich"}, {"Count", 3}, {"When", Date(86400.5)},
                      {"List", Array{1.5, true, Value::fromData("abc")}}, {"Nested", Dict{{"Deep", Array{}}}}};
    const QByteArray whole = plist::writeXml(Value(sample));
    // Cuts at 0, 10, 20 and so on, so an empty file counts as damaged too. The length of the whole
    // text must not be one more than a multiple of 10, or this loop would reach the cut that is
    // expected to succeed below.
    for (qsizetype n = 0; n < whole.size(); n += 10) {
        const Outcome o = start(whole.left(n));
        EXPECT_TRUE(o.movedAside) << "cut at " << n;
        EXPECT_TRUE(o.asideKeepsTheBytes) << "cut at " << n;
        EXPECT_TRUE(o.held.isEmpty()) << "cut at " << n;
    }
    // Only the final line end may go.
    const Outcome o = start(whole.chopped(1));
    EXPECT_FALSE(o.movedAside);
    EXPECT_EQ(o.held.value("Name"), sample.value("Name"));
}

TEST(DamagedSettingsFile, MalformedContentIsRefusedWithItsReason) {
    for (const auto& c : test::malformedSettingsFiles())
        expectRefused(c.bytes, c.what, c.reason);
}

TEST(DamagedSettingsFile, AnythingButARegularFileIsMovedAsideWithoutWaiting) {
    const struct {
        const char* what;
        bool (*make)(const QByteArray& path);
    } cases[] = {
        // Opened for reading the usual way, a FIFO waits for a writer for ever.
        {"a FIFO", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; }},
        {"a folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0700) == 0; }},
    };
    // start() writes a regular file, so these cases repeat its steps with their own way of making
    // the path.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(kDomain + QStringLiteral(".plist"));
        ASSERT_TRUE(c.make(QFile::encodeName(file))) << c.what;
        gWarnings.clear();
        const auto previous = qInstallMessageHandler(recordWarning);
        UserDefaults d(kDomain, dir.path());
        qInstallMessageHandler(previous);
        EXPECT_TRUE(d.persistentDomain().isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(file)) << c.what;
        // Asks only whether the moved entry exists; opening a FIFO here would block the test.
        EXPECT_TRUE(QFileInfo::exists(d.corruptFileMovedTo())) << c.what;
        EXPECT_TRUE(gWarnings.join(u'\n').contains(QLatin1String("not a regular file"))) << c.what;
    }
}
