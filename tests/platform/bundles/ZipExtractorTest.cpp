/*
 * Tests unpacking through both ways in: the static extract call, which returns its result
 * directly, and the extractor object, which reports through signals. A Python script makes the
 * archives, well formed or hostile, in one temporary directory, and they are unpacked into
 * another. The tests look at the files that arrive, the reported reason, the progress counts and
 * the outcome of a cancel. Signal handlers are connected before start, so that no early signal is
 * missed.
 */
#include "platform/bundles/ZipExtractor.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

class ZipExtractorTest : public ::testing::Test {
protected:
    // The kind selects what the script builds and also names the archive. The optional extra
    // argument is the folder to pack, and it is left out when empty. A failing script is recorded,
    // but the path is still returned.
    QString makeZip(const QString& kind, const QString& extra = {}) {
        const QString out = work.filePath(kind + ".zip");
        QStringList args{test::fixturePath("hostile_zips.py"), kind, out};
        if (!extra.isEmpty())
            args << extra;
        QProcess p;
        p.start("python3", args);
        EXPECT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0)
            << p.readAllStandardError().constData();
        return out;
    }
    QStringList extracted() const {
        QStringList names;
        // Hidden and system entries are listed too, so stray files and broken links can't go
        // unnoticed. Sorting is needed because the iterator promises no order.
        QDirIterator it(dest.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(dest.path()).relativeFilePath(it.next());
        names.sort();
        return names;
    }

    QTemporaryDir work, dest;
};

TEST_F(ZipExtractorTest, UnpacksFoldersAndFilesWithProgress) {
    QDir().mkpath(work.filePath("src/Updates.bundle/Contents/Resources"));
    QFile f(work.filePath("src/Updates.bundle/Contents/Resources/Cities.plist"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'c'));
    f.close();
    const QString zip = makeZip("bundle", work.filePath("src/Updates.bundle"));
    ZipExtractor extractor(zip, dest.path());
    QList<qint64> chunks;
    QString failure;
    bool done = false;
    QEventLoop loop;
    QObject::connect(&extractor, &ZipExtractor::chunkExtracted, [&](qint64 n) { chunks << n; });
    QObject::connect(&extractor, &ZipExtractor::finished, [&] {
        done = true;
        loop.quit();
    });
    QObject::connect(&extractor, &ZipExtractor::failed, [&](const QString& e) {
        failure = e;
        loop.quit();
    });
    // Ends the loop after ten seconds if neither signal arrives. The check of the done flag then
    // fails instead of the test hanging.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    extractor.start();
    loop.exec();
    QCoreApplication::processEvents();
    ASSERT_TRUE(done) << failure.toStdString();
    EXPECT_EQ(extracted(), (QStringList{"Updates.bundle", "Updates.bundle/Contents",
                                        "Updates.bundle/Contents/Resources",
                                        "Updates.bundle/Contents/Resources/Cities.plist"}));
    EXPECT_EQ(QFileInfo(dest.filePath("Updates.bundle/Contents/Resources/Cities.plist")).size(),
              100000);
    // No single step may exceed the chunk size, and together the steps must reach at least the
    // size of the archive.
    qint64 total = 0;
    for (const qint64 c : chunks) {
        EXPECT_LE(c, ZipExtractor::kChunkSize);
        total += c;
    }
    EXPECT_GE(total,
              QFileInfo(zip).size()); // the central directory is read first, then the entries
}

TEST_F(ZipExtractorTest, RefusesHostileArchivesAndWritesNothingOutside) {
    struct Case {
        const char* kind;
        const char* reason;
    };
    // Each reason is a part of the expected message. The last two are empty and match any text, so
    // for them the test asks only for a refusal with some message.
    const Case cases[] = {{"dotdot", "refused entry name"},
                          {"absolute", "refused entry name"},
                          {"symlink", "refused entry type"},
                          {"big", "entry too large"},
                          {"many", "more than 10 entries"},
                          {"deep", "too long or too deep"},
                          {"nested", "too long or too deep"},
                          {"longname", "too long or too deep"},
                          {"truncated", ""},
                          {"notzip", ""}};
    ZipLimits limits;
    // Low limits keep the archives small: an eleventh entry is one too many, and an entry may
    // unpack to at most 1048576 bytes.
    limits.maxEntries = 10;
    limits.maxEntrySize = 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString zip = makeZip(c.kind);
        QString error;
        std::atomic_bool cancelled = false;
        EXPECT_FALSE(ZipExtractor::extract(zip, dest.path(), limits, cancelled, {}, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        // The target directory is shared by all cases. These paths lie one and two levels above it
        // and at an absolute place, where a badly handled entry name would put its file.
        EXPECT_FALSE(QFile::exists(QDir(dest.path()).absoluteFilePath("../../escaped.txt")));
        EXPECT_FALSE(QFile::exists(QDir(dest.path()).absoluteFilePath("../escaped.txt")));
        EXPECT_FALSE(QFile::exists("/tmp/hrl-absolute-escape.txt"));
        EXPECT_FALSE(QFileInfo(dest.filePath("Updates.bundle/link")).isSymLink());
    }
}

TEST_F(ZipExtractorTest, AnEntryOutOfReachRefusesTheArchiveBeforeAnythingIsWritten) {
    for (const char* kind : {"deep", "nested", "longname", "symlink", "dotdot"}) {
        SCOPED_TRACE(kind);
        QString error;
        std::atomic_bool cancelled = false;
        // Runs with the default limits and expects an empty target, not just an error. The entries
        // must therefore be checked before the first one is written, or harmless ones ahead of the
        // bad one would remain.
        EXPECT_FALSE(ZipExtractor::extract(makeZip(kind), dest.path(), {}, cancelled, {}, &error));
        EXPECT_EQ(extracted(), QStringList()) << error.toStdString();
    }
}

TEST_F(ZipExtractorTest, TotalCapCountsWhatIsUnpacked) {
    ZipLimits limits;
    // Only the total is lowered and the limit for a single entry stays at its default, so the same
    // kind of archive that was too large as an entry now has to fail on the sum.
    limits.maxTotalSize = 1024 * 1024;
    QString error;
    std::atomic_bool cancelled = false;
    EXPECT_FALSE(ZipExtractor::extract(makeZip("big"), dest.path(), limits, cancelled, {}, &error));
    EXPECT_TRUE(error.contains("more than")) << error.toStdString();
}

TEST_F(ZipExtractorTest, CancelStopsTheWorker) {
    QDir().mkpath(work.filePath("src/Updates.bundle"));
    QFile f(work.filePath("src/Updates.bundle/data"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4 * 1024 * 1024, 'z'));
    f.close();
    const QString zip = makeZip("bundle", work.filePath("src/Updates.bundle"));
    // The flag is set before the call, so this part doesn't depend on timing and must give the
    // exact message.
    std::atomic_bool cancelled = true;
    QString error;
    EXPECT_FALSE(ZipExtractor::extract(zip, dest.path(), {}, cancelled, {}, &error));
    EXPECT_EQ(error, "cancelled");

    ZipExtractor extractor(zip, dest.path());
    int outcomes = 0;
    QObject::connect(&extractor, &ZipExtractor::finished, [&] { ++outcomes; });
    QObject::connect(&extractor, &ZipExtractor::failed, [&](const QString&) { ++outcomes; });
    extractor.start();
    // The cancel may reach the worker before, during or after its work, so either signal is
    // acceptable. What must hold is that exactly one of them comes.
    extractor.cancel();
    extractor.wait();
    EXPECT_FALSE(extractor.isRunning());
    // Signals sent from the worker may still be queued for this thread after the wait, so they are
    // delivered before counting.
    QCoreApplication::processEvents();
    EXPECT_EQ(outcomes, 1);
}

} // namespace
