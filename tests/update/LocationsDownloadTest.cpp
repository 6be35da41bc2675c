/*
 * Checks the way of a location update from the choice of its address over download, unpacking and
 * seal check to the staged bundle, and the restart after it. Plain tests cover names and
 * addresses. The fixture starts a local Python server, builds archives for it and points TMPDIR at
 * a folder of its own; a RecordingHost notes the callbacks and ends its event loop at success or
 * failure. A failed or cancelled download must stage nothing and leave no temporary folder. The
 * last test records the order of the restart steps.
 */
#include "update/LocationsDownload.h"
#include "update/LocationsRestart.h"

#include "model/LocationsUpdatePaths.h"
#include "platform/bundles/BundleSeal.h"

#include "SealedBundles.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

TEST(LocationsDownloadNames, OnlyZipArchivesInsideTheFolder) {
    // A trailing .txt is taken off in any case, then a .zip must remain: "x.zip.TXT" gives
    // "x.zip", "x.TXT" leaves "x" and is refused. Only the part after the last slash or backslash
    // counts, so a name cannot lead out of the folder, and ".zip" with nothing before it is no
    // name.
    const struct {
        QString suggested;
        std::optional<QString> name;
    } cases[] = {
        {"x.zip.txt", "x.zip"},  {"x.ZIP", "x.ZIP"},     {"x.zip.TXT", "x.zip"},
        {"x.TXT", std::nullopt}, {"x", std::nullopt},    {"../../e.zip", "e.zip"},
        {"..\\e.zip", "e.zip"},  {"", std::nullopt},     {".", std::nullopt},
        {"..", std::nullopt},    {"dir/", std::nullopt}, {".zip", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocationsDownload::archiveFileName(c.suggested), c.name)
            << c.suggested.toStdString();
    const QUrl url("https://example.org/a/Updates-4.2.zip.txt?x=1");
    EXPECT_EQ(LocationsDownload::suggestedFileName("attachment; filename=\"L 4.zip\"", url),
              "L 4.zip");
    // The extended form carries percent-encoded UTF-8: the bytes C3 B6 are one "ö".
    EXPECT_EQ(
        LocationsDownload::suggestedFileName("attachment; filename*=UTF-8''K%C3%B6ln.zip", url),
        "Köln.zip");
    // A header without a file name falls back on the last part of the address, without its query.
    EXPECT_EQ(LocationsDownload::suggestedFileName("inline", url), "Updates-4.2.zip.txt");
    const QString folder = LocationsDownload::pathForTemporaryFileWithPrefix("HRLU");
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("HRLU-"));
    EXPECT_EQ(QFileInfo(folder).fileName().size(), 5 + 36);
}

TEST(LocationsDownloadNames, TheAddressDependsOnTheApplicationVersion) {
    // The first item that admits the version wins. 4.5 is below 5.0 and goes on to the second
    // item, whose empty minimum admits it; 5.0 equals the first minimum and is enough. The plain
    // DownloadURL is the one returned although another key stands beside it.
    const Array items{Dict{{"DownloadURL", "https://h/5.zip"},
                           {"DownloadURL_sl", "https://h/5sl.zip"},
                           {"MinAppVersion", "5.0"}},
                      Dict{{"DownloadURL", "https://h/4.zip"},
                           {"DownloadURL_sl", "https://h/4sl.zip"},
                           {"MinAppVersion", ""}}};
    UpdateError error;
    EXPECT_EQ(LocationsDownload::chooseDownloadUrl(items, "4.5", &error), QUrl("https://h/4.zip"));
    EXPECT_EQ(LocationsDownload::chooseDownloadUrl(items, "5.0", &error), QUrl("https://h/5.zip"));
    EXPECT_FALSE(LocationsDownload::chooseDownloadUrl(Array{items.at(0)}, "4.5", &error));
    EXPECT_EQ(error.code, kNoSuitableArchive);
    // This item names no minimum version, so it is chosen, and then its file address is refused.
    // That is a failed download, not a missing archive.
    EXPECT_FALSE(LocationsDownload::chooseDownloadUrl(
        Array{Dict{{"DownloadURL", "file:///etc/passwd"}}}, "4.5", &error));
    EXPECT_EQ(error.code, kDownloadFailed);
}

// Stands in for the application and keeps what it is told. quit() ends only a loop that is already
// running, so the tests rely on the final callback coming after start() has returned.
class RecordingHost final : public LocationsDownloadHost {
public:
    QString userAgent() const override { return "Horalith/4.0.0"; }
    void downloadProgress(qint64 received, qint64) override { lastReceived = received; }
    void downloadPreparing() override { ++preparing; }
    void downloadStaged() override {
        staged = true;
        loop.quit();
    }
    void downloadFailed(const UpdateError& e) override {
        error = e;
        loop.quit();
    }
    qint64 lastReceived = 0;
    int preparing = 0;
    bool staged = false;
    UpdateError error;
    QEventLoop loop;
};

class LocationsDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any download, so that its temporary folders land where leftovers() looks for
        // them.
        qputenv("TMPDIR", tmp.path().toUtf8());
        key = test::makeSealingKey(files.path());
        // A key made for this test is the trusted one until TearDown(), so bundles sealed by
        // makeArchive() count as genuine.
        BundleSeal::setTrustedPublicKeyForTesting(key.rawPublicKey);
        server.start("python3", {test::fixturePath("locations_server.py"), files.path()});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        // The server prints its port as its first line. Anything that is not a number gives 0,
        // which the next line catches.
        port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        server.kill();
        server.waitForFinished();
        BundleSeal::setTrustedPublicKeyForTesting(std::nullopt);
        // The installed bundle lies outside the temporary folders of the fixture, so it is removed
        // by hand, or the next test would find it.
        QDir(QFileInfo(installedLocationsBundlePath("Standard")).absolutePath())
            .removeRecursively();
        qunsetenv("TMPDIR");
    }
    // A zip in the served folder: a sealed update bundle, or one of the hostile kinds.
    void makeArchive(const QString& name, const QString& kind, bool goodSeal = true) {
        QStringList args{test::fixturePath("hostile_zips.py"), kind, files.filePath(name)};
        // Holds for "bundle+deep" as well: such an archive is built from a properly sealed bundle,
        // which is passed to the script as one more argument.
        if (kind.startsWith("bundle")) {
            QTemporaryDir source;
            const QString bundle = source.filePath("Updates.bundle");
            test::writeUpdateBundle(bundle, "Standard", "4.2", "4.0",
                                    {{"Cities - Updates", Array{}}});
            ASSERT_TRUE(test::sealBundle(bundle, key));
            // Removed after sealing, so the bundle no longer matches its seal.
            if (!goodSeal)
                QFile::remove(bundle + "/Contents/Resources/Cities - Updates.plist");
            args << bundle;
            QProcess p;
            p.start("python3", args);
            // The script must have finished before `source` goes out of scope and deletes the
            // bundle it reads.
            ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
            return;
        }
        QProcess p;
        p.start("python3", args);
        ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
    }
    void download(const QString& path, RecordingHost& host) {
        LocationsDownload d(host);
        // Ends the wait after 20 seconds if no final callback comes. The loop is the timer's
        // context, so a timer still pending goes away with the host.
        QTimer::singleShot(20000, &host.loop, &QEventLoop::quit);
        d.start(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)), "Standard",
                "4.0.0");
        host.loop.exec();
        EXPECT_FALSE(d.isActive());
    }
    QStringList leftovers() const {
        return QDir(tmp.path())
            .entryList({"HRLU-*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // What went to the user's Trash.
    static QStringList trashed() {
        return QDir(qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The folders come before the server and so are destroyed after it, since it serves from one
    // of them.
    QTemporaryDir tmp, files;
    test::SealingKey key;
    QProcess server;
    int port = 0;
};

TEST_F(LocationsDownloadTest, StagesASealedArchive) {
    makeArchive("served.bin", "bundle");
    RecordingHost host;
    // The served file is called served.bin; the download is accepted for the suggested name, which
    // becomes "Updates-4.2.zip".
    download("/served.bin?name=Updates-4.2.zip.txt", host);
    EXPECT_TRUE(host.staged) << host.error.description.toStdString();
    EXPECT_EQ(host.preparing, 1);
    // The last progress report has to cover the whole file.
    EXPECT_EQ(host.lastReceived, QFileInfo(files.filePath("served.bin")).size());
    EXPECT_EQ(BundleSeal::check(stagedLocationsBundlePath("Standard"), kLocationsUpdateIdentifier),
              BundleSeal::Status::Valid);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(LocationsDownloadTest, FailuresStageNothingAndLeaveNoTemporaryFolder) {
    makeArchive("good.zip", "bundle");
    makeArchive("badseal.zip", "bundle", false);
    // Sealed correctly and refused all the same: its code is that of unpacking, so a good seal
    // does not excuse the layout.
    makeArchive("sealed-deep.zip", "bundle+deep");
    for (const char* kind : {"dotdot", "absolute", "symlink", "deep", "truncated", "notzip"})
        makeArchive(QString::fromLatin1(kind) + ".zip", kind);
    // The code tells which step refused the archive: the transfer, the name, the unpacking or the
    // seal. The last two rows ask for the good archive under names that are no zip.
    const struct {
        QString path;
        int code;
    } cases[] = {
        {"/dotdot.zip", kUnzipFailed},
        {"/absolute.zip", kUnzipFailed},
        {"/symlink.zip", kUnzipFailed},
        {"/deep.zip", kUnzipFailed},
        {"/sealed-deep.zip", kUnzipFailed},
        {"/truncated.zip", kUnzipFailed},
        {"/notzip.zip", kUnzipFailed},
        {"/badseal.zip", kSignatureInvalid},
        {"/cut/good.zip", kDownloadFailed},
        {"/missing.zip", kDownloadFailed},
        {"/good.zip?name=x.TXT", kNoSuitableArchive},
        {"/good.zip?name=x", kNoSuitableArchive},
    };
    // An older bundle already installed stays.
    const QString installed = installedLocationsBundlePath("Standard");
    // Version 4.1 is in place before the 4.2 archives arrive; its Info.plist must outlast each
    // failure.
    test::writeUpdateBundle(installed, "Standard", "4.1", "4.0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RecordingHost host;
        download(c.path, host);
        EXPECT_FALSE(host.staged);
        EXPECT_EQ(host.error.code, c.code) << host.error.description.toStdString();
        EXPECT_FALSE(QFileInfo::exists(stagedLocationsBundlePath("Standard")));
        EXPECT_TRUE(QFileInfo::exists(installed + "/Contents/Info.plist"));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(" ").toStdString();
        // This line and the next look where a path with ".." or from the root would have put its
        // file.
        EXPECT_FALSE(QFile::exists(QDir(tmp.path()).absoluteFilePath("../escaped.txt")));
        EXPECT_FALSE(QFile::exists("/tmp/hrl-absolute-escape.txt"));
        // The temporary folders have to be deleted outright, not moved to the Trash.
        EXPECT_TRUE(trashed().isEmpty()) << trashed().join(" ").toStdString();
    }
}

TEST_F(LocationsDownloadTest, ACancelWaitsForTheWorkerAndCleansUp) {
    makeArchive("good.zip", "bundle");
    RecordingHost host;
    LocationsDownload d(host);
    d.start(QUrl(QStringLiteral("http://127.0.0.1:%1/good.zip").arg(port)), "Standard", "4.0.0");
    // Cancel while the archive arrives.
    while (d.isActive() && d.downloadPath().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // No events are handled between this call and the checks, so the worker must have ended and
    // its folder be gone when cancel() returns.
    d.cancel();
    EXPECT_FALSE(d.isActive());
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stagedLocationsBundlePath("Standard")));
}

TEST_F(LocationsDownloadTest, ATrickleIsCutOffAtTheWholeTransferDeadline) {
    makeArchive("good.zip", "bundle");
    RecordingHost host;
    // The quiet wait of 5 seconds starts again with each byte and cannot end this transfer; the
    // limit of 600 ms for the whole transfer does.
    LocationsDownload d(host);
    // Each byte comes well inside the quiet wait.
    d.setTimeouts(std::chrono::seconds(5), std::chrono::milliseconds(600));
    QTimer::singleShot(20000, &host.loop, &QEventLoop::quit);
    d.start(QUrl(QStringLiteral("http://127.0.0.1:%1/trickle/good.zip").arg(port)), "Standard",
            "4.0.0");
    host.loop.exec();
    EXPECT_FALSE(d.isActive());
    EXPECT_EQ(host.error.code, kDownloadFailed);
    // Both limits would give the same code, so the text shows that it was the one for the whole
    // transfer. Some bytes must have arrived, or the trickle was not tested.
    EXPECT_TRUE(host.error.description.contains("longer than"))
        << host.error.description.toStdString();
    EXPECT_GT(host.lastReceived, 0);
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stagedLocationsBundlePath("Standard")));
}

// Notes the steps in the order they are called. With `launches` off, the restarter fails and sets
// the error text.
class RecordingRestartHost final : public LocationsRestartHost {
public:
    void terminateChecking() override { calls << "end check"; }
    void saveForRestart() override { calls << "save"; }
    bool startRestarter(QString* error) override {
        calls << "restarter";
        if (!launches)
            *error = "cannot start";
        return launches;
    }
    void forceTerminate() override { calls << "terminate"; }
    bool launches = true;
    QStringList calls;
};

// The state is saved before the restarter starts, and the program ends last. If the restarter does
// not start, "terminate" is missing from the list: the program goes on running and the caller gets
// the reason.
TEST(LocationsRestart, TerminatesOnlyOnceTheRestarterRuns) {
    RecordingRestartHost host;
    QString error;
    EXPECT_TRUE(restartAppToUpdateLocations(host, &error));
    EXPECT_EQ(host.calls, (QStringList{"end check", "save", "restarter", "terminate"}));
    RecordingRestartHost failing;
    failing.launches = false;
    EXPECT_FALSE(restartAppToUpdateLocations(failing, &error));
    EXPECT_EQ(failing.calls, (QStringList{"end check", "save", "restarter"}));
    EXPECT_EQ(error, "cannot start");
}

} // namespace
