// A check's locations download from choice to restart, against the loopback archive server;
// DownloadWindowInX11 runs this program again inside an X11 session (Xvfb and openbox) with
// the DownloadWindowX11 tests only, which close the download window by the window manager.
#include "UpdateFixture.h"

#include "SealedBundles.h"
#include "X11TestSession.h"

#include "model/MessageNames.h"
#include "platform/bundles/Bundle.h"
#include "platform/bundles/BundleSeal.h"
#include "platform/text/TextFormat.h"
#include "update/UpdateWindow.h"
#include "update/VLUpdateDriver.h"
#include "update/VLUpdateProgressController.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>

namespace hrl {
namespace {

// Looks the text up as the program does, so expected titles and buttons hold in whatever language
// the tests run.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Each test gets its own archive server process, a sealed 4.1 bundle to serve and a private
// temporary folder. A test passes offer() to a driver, which asks through the fixture's recorded
// alerts and downloads from the server, and then checks the staging folder, the shell and what was
// left behind.
class LocationsUpdateFlow : public test::UpdateFixture {
protected:
    QTemporaryDir tmp, files;
    test::SealingKey key;
    QProcess server;
    int port = 0;
    VLSoftwareUpdater updater{defaults};
    // The bundle's seal is checked against the running program's own locations type.
    const QString type = VLSoftwareUpdater::locationsType();

    void SetUp() override {
        // Sends the program's temporary files to a folder of this test's own, where leftovers()
        // can look for them. It must be set before a download starts.
        qputenv("TMPDIR", tmp.path().toUtf8());
        ApplicationFacts f = facts();
        f.locationsType = type;
        updater.setFacts(f);
        updater.setShell(&shell);
        key = test::makeSealingKey(files.path());
        BundleSeal::setTrustedPublicKeyForTesting(key.rawPublicKey);
        // A sealed update bundle of version 4.1, served as "good.zip".
        QTemporaryDir source;
        // The source folder goes away when SetUp returns; only the archive in the served folder is
        // needed later.
        const QString bundle = source.filePath("Updates.bundle");
        test::writeUpdateBundle(bundle, type, "4.1", "4.0", {{"Cities - Updates", Array{}}});
        ASSERT_TRUE(test::sealBundle(bundle, key));
        QProcess zip;
        zip.start("python3", {test::fixturePath("hostile_zips.py"), "bundle",
                              files.filePath("good.zip"), bundle});
        ASSERT_TRUE(zip.waitForFinished(30000) && zip.exitCode() == 0);
        server.start("python3", {test::fixturePath("locations_server.py"), files.path()});
        ASSERT_TRUE(server.waitForReadyRead(10000));
        // The server picks the port and prints it as its first line. Text that is no number gives
        // 0, which the next check catches.
        port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
    }
    // The server is stopped and waited for, so that its process has ended before the QProcess
    // object goes. The trusted key, the locations folder and TMPDIR outlast the fixture and are
    // put back here.
    void TearDown() override {
        server.kill();
        server.waitForFinished();
        BundleSeal::setTrustedPublicKeyForTesting(std::nullopt);
        drain();
        QDir(locationsUpdateDirectory(type)).removeRecursively();
        qunsetenv("TMPDIR");
    }
    // Locations data 4.1 offered alone (result 1), its archive at `path` on the server.
    UpdateList offer(const QString& path) const {
        const QString url = QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path);
        const Dict loc{{"LocationsVersion", "4.1"},
                       {"LocationsType", type},
                       {"DownloadURLs", Array{Dict{{"DownloadURL", url}, {"DownloadURL_sl", url}}}}};
        const Dict appItem{{"AppVersion", "4.0.0"},
                           {"LocationsType", type},
                           {"DownloadURL", "https://example.org/get"},
                           {"ReleaseNotesURL", "http://example.org/notes"},
                           {"MinSystemVersion", ""}};
        return *UpdateList::fromValue(
            Dict{{"Application", Array{appItem}}, {"Locations", Dict{{"type_latest", loc}}}});
    }
    // The transfer moves on only while events are processed. The driver counts as downloading
    // until unpacking and staging are done as well, so callers can look at the staged bundle right
    // after this returns.
    static void waitForDownload(const VLUpdateDriver& d) {
        const QDeadlineTimer deadline(20000);
        while (d.downloading() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_FALSE(d.downloading());
    }
    // Finds the updater's temporary items by their name prefix. An empty list means that the
    // driver has cleaned up.
    QStringList leftovers() const {
        return QDir(tmp.path()).entryList({"HRLU-*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // Lets the server finish its held answers.
    void release() const {
        // Uses a plain socket with blocking waits, so it does not depend on the driver under test.
        // Waiting for the answer gives the server time to act on the request.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write("GET /release HTTP/1.0\r\n\r\n");
        ASSERT_TRUE(socket.waitForBytesWritten(5000));
        socket.waitForReadyRead(5000);
    }
    static QStringList restarterArguments() {
        return {Bundle::mainBundle().bundlePath(),
                QString::number(QCoreApplication::applicationPid())};
    }
};

// Goes the whole way twice, once with a restarter that starts and once with one that fails. Both
// rounds share the fixture's shell and alerts, so the counters and the staged data are reset at
// the top of the loop.
TEST_F(LocationsUpdateFlow, UpdateShowsProgressStagesAndRestarts) {
    for (const bool restarterStarts : {true, false}) {
        SCOPED_TRACE(restarterStarts);
        QDir(locationsUpdateDirectory(type)).removeRecursively();
        shell.restarterStarts = restarterStarts;
        shell.restarterArguments.clear();
        shell.terminations = 0;
        alerts.alerts.clear();
        alerts.beeps = 0;
        // Answers are button indexes, given before the driver asks: the alert runs inside
        // didLoadUpdateList and is over when that returns.
        alerts.answers = {0}; // "Update"
        VLUserInitiatedUpdateDriver d(updater);
        d.didLoadUpdateList(offer("/good.zip"));
        ASSERT_EQ(alerts.alerts.size(), 1);
        ASSERT_NE(d.downloadController(), nullptr);
        EXPECT_EQ(d.checkForUpdatesWindow(), d.downloadController()->window());
        // Quitting during a download the user started brings its window forward.
        EXPECT_FALSE(d.applicationShouldTerminate());
        EXPECT_EQ(alerts.beeps, 1);

        waitForDownload(d);
        // The window stays after the download and now offers the restart.
        VLUpdateDownloadController* window = d.downloadController();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->restartView()->isHidden());
        EXPECT_EQ(BundleSeal::check(stagedLocationsBundlePath(type),
                                    kLocationsUpdateIdentifier),
                  BundleSeal::Status::Valid);
        EXPECT_TRUE(updater.locationsReadyToBeInstalled());
        EXPECT_TRUE(leftovers().isEmpty());
        // Once the data is staged there is nothing left to lose, so the driver that refused before
        // now lets the program quit.
        EXPECT_TRUE(d.applicationShouldTerminate());

        window->restartButton()->click();
        EXPECT_TRUE(d.finished());
        // The restarter is asked exactly once in both rounds, with the bundle path and this
        // process's id; only what follows depends on whether it starts.
        EXPECT_EQ(shell.restarterArguments, QList<QStringList>{restarterArguments()});
        if (restarterStarts) {
            EXPECT_EQ(shell.terminations, 1);
            EXPECT_EQ(alerts.alerts.size(), 1);
        } else {
            // The program stays, says why, and the data waits for the next start.
            EXPECT_EQ(shell.terminations, 0);
            ASSERT_EQ(alerts.alerts.size(), 2);
            EXPECT_EQ(alerts.alerts[1].title, L("RestartFailed"));
            EXPECT_EQ(alerts.alerts[1].message,
                      formatText(L("RestartFailedMessage"), {"cannot start"}));
            EXPECT_TRUE(updater.locationsReadyToBeInstalled());
        }
        drain();
    }
}

TEST_F(LocationsUpdateFlow, TheBarShowsHowMuchOfTheArchiveHasArrived) {
    alerts.answers = {0}; // "Update"
    VLUserInitiatedUpdateDriver d(updater);
    // The server sends half of the archive, then holds the rest back.
    d.didLoadUpdateList(offer("/held/good.zip"));
    ASSERT_NE(d.downloadController(), nullptr);
    VLUpdateDownloadController* window = d.downloadController();
    const QProgressBar* bar = window->progressIndicator();
    // Before the answer's length is known the bar moves without telling how far.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(window->progressView()->isHidden());

    const qint64 size = QFileInfo(files.filePath("good.zip")).size();
    ASSERT_GT(size, 1000);
    // The same arithmetic as the bar, which runs from 0 to 1000. For an archive of 2001 bytes,
    // half is 1000 bytes, 1000 / 2001 * 1000 is 499.75, and the cut to int gives 499.
    const int half = int(double(size / 2) / double(size) * 1000);
    const QDeadlineTimer deadline(20000);
    while (bar->value() < half && d.downloading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(bar->maximum(), 1000);
    // The server holds the rest back, so the bar must stop at exactly this value. The raw byte
    // count below may differ by one step of the bar, a thousandth of the size.
    EXPECT_EQ(bar->value(), half);
    EXPECT_NEAR(window->progressValue(), double(size / 2), double(size) / 1000);
    EXPECT_TRUE(d.downloading());
    EXPECT_TRUE(window->restartView()->isHidden());

    // Lets the second half through. The same window must then switch to its restart view.
    release();
    waitForDownload(d);
    EXPECT_FALSE(window->restartView()->isHidden());
    EXPECT_EQ(BundleSeal::check(stagedLocationsBundlePath(type), kLocationsUpdateIdentifier),
              BundleSeal::Status::Valid);
}

TEST_F(LocationsUpdateFlow, CancellingTheDownloadWindowStagesNothing) {
    alerts.answers = {0};
    VLUserInitiatedUpdateDriver d(updater);
    d.didLoadUpdateList(offer("/good.zip"));
    ASSERT_NE(d.downloadController(), nullptr);
    // No events are processed between the click and the checks, so cancelling has to end the check
    // and remove its temporary files at once.
    d.downloadController()->progressCancel()->click();
    EXPECT_TRUE(d.finished());
    EXPECT_FALSE(d.downloading());
    EXPECT_TRUE(d.applicationShouldTerminate());
    EXPECT_FALSE(QFileInfo::exists(stagedLocationsBundlePath(type)));
    EXPECT_TRUE(leftovers().isEmpty());
}

// The scheduled driver downloads before it asks, so no alert may appear until the download has
// ended. What it then offers depends on the outcome: installing the staged data, or downloading it
// after a failure.
TEST_F(LocationsUpdateFlow, AScheduledCheckDownloadsInTheBackgroundThenOffersToInstall) {
    updater.setDownloadLocationsInBackground(true);
    const struct {
        QString path;
        QStringList buttons;
    } cases[] = {
        {"/good.zip", {L("InstallNow"), L("InstallOnRelaunch")}},
        // A failed download falls back quietly to offering the download.
        {"/missing.zip", {L("Update"), L("RemindMeLater")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QDir(locationsUpdateDirectory(type)).removeRecursively();
        alerts.alerts.clear();
        alerts.beeps = 0;
        alerts.answers = {1}; // "InstallOnRelaunch" / "RemindMeLater"
        VLScheduledUpdateDriver d(updater);
        bool quitAllowedWhilePresenting = false;
        // Asks about quitting while the alert is open. The lambda refers to locals of this loop
        // round, so it is taken away again before they go.
        alerts.duringModal = [&] { quitAllowedWhilePresenting = d.applicationShouldTerminate(); };
        d.didLoadUpdateList(offer(c.path));
        EXPECT_TRUE(alerts.alerts.isEmpty());
        EXPECT_TRUE(d.automaticallyDownloaded());

        waitForDownload(d);
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].title, L("CheckSucceeded1"));
        EXPECT_EQ(alerts.alerts[0].buttons, c.buttons);
        EXPECT_TRUE(quitAllowedWhilePresenting);
        EXPECT_TRUE(d.finished());
        EXPECT_EQ(updater.updateResult(), 1);
        EXPECT_TRUE(leftovers().isEmpty());
        // The second button puts the matter off in both cases, so the program must keep running.
        EXPECT_EQ(shell.terminations, 0);
        alerts.duringModal = nullptr;
        drain();
    }
}

TEST_F(LocationsUpdateFlow, QuitGivesUpABackgroundDownloadAndCleansUp) {
    updater.setDownloadLocationsInBackground(true);
    VLScheduledUpdateDriver d(updater);
    // Half of the archive arrives; the rest is held back.
    d.didLoadUpdateList(offer("/held/good.zip"));
    ASSERT_TRUE(d.automaticallyDownloaded());
    const QDeadlineTimer deadline(20000);
    // Waits until the download has put something into the temporary folder. Otherwise the check
    // for an empty folder after quitting would prove nothing.
    while (leftovers().isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(leftovers().isEmpty());
    // A download the user did not start gives way: quitting is allowed at once, without the beep
    // and refusal that a user's own download brings. Temporary files must be gone when this call
    // returns.
    EXPECT_TRUE(d.applicationShouldTerminate());
    EXPECT_TRUE(d.finished());
    EXPECT_FALSE(d.downloading());
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stagedLocationsBundlePath(type)));
    EXPECT_EQ(alerts.beeps, 0);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // The server still holds its half-sent answer, which is let go before the remaining events are
    // worked off.
    release();
    drain();
}

// ---- The download window closed by the window manager ----

constexpr const char* kSessionVariable = "HRL_X11_DOWNLOAD_WINDOW_SESSION";

// Runs the inner tests through their name filter. The variable tells them that they are inside the
// session, so the same tests skip themselves in an ordinary run.
TEST(DownloadWindowInX11, ClosedByTheWindowManager) {
    test::expectInnerTestsPassInX11Session(QStringLiteral("DownloadWindowX11.*"), kSessionVariable);
}

class DownloadWindowX11 : public LocationsUpdateFlow {
protected:
    // A skip returns before the base SetUp, so no server is started. TearDown still runs after a
    // skip and must cope with that.
    void SetUp() override {
        if (!test::inX11Session(kSessionVariable))
            GTEST_SKIP() << "runs inside the X11 session only";
        LocationsUpdateFlow::SetUp();
    }
    // Closes the download window from the window manager and waits for the check to end.
    static void closeWindow(VLUpdateDriver& d) {
        ASSERT_NE(d.downloadController(), nullptr);
        ASSERT_TRUE(test::closeByWindowManager(*d.downloadController()->window()));
        const QDeadlineTimer deadline(20000);
        while (!d.finished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(d.finished()) << "the closed window left the check running";
        drain();
    }
};

// Closing the window counts as cancelling: no question and no beep, and the only alert is the
// offer itself. Nothing is staged and no temporary files remain.
TEST_F(DownloadWindowX11, ClosedDuringTheDownloadItCancels) {
    alerts.answers = {0}; // "Update"
    VLUserInitiatedUpdateDriver d(updater);
    // Half of the archive arrives; the rest is held back.
    d.didLoadUpdateList(offer("/held/good.zip"));
    ASSERT_TRUE(d.downloading());
    closeWindow(d);
    EXPECT_FALSE(d.downloading());
    EXPECT_EQ(d.downloadController(), nullptr);
    EXPECT_TRUE(d.applicationShouldTerminate());
    EXPECT_EQ(alerts.beeps, 0);
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(stagedLocationsBundlePath(type)));
    EXPECT_TRUE(leftovers().isEmpty());
}

// Here the window closes after staging. That neither restarts nor quits the program, and it must
// not discard the data: the bundle stays ready for installation at the next start.
TEST_F(DownloadWindowX11, ClosedOnceStagedItLeavesTheDataForTheNextStart) {
    alerts.answers = {0}; // "Update"
    VLUserInitiatedUpdateDriver d(updater);
    d.didLoadUpdateList(offer("/good.zip"));
    waitForDownload(d);
    ASSERT_NE(d.downloadController(), nullptr);
    // Makes sure that staging is over before the window closes, or this would repeat the
    // cancelling case.
    ASSERT_FALSE(d.downloadController()->restartView()->isHidden());
    closeWindow(d);
    EXPECT_EQ(d.downloadController(), nullptr);
    EXPECT_TRUE(shell.restarterArguments.isEmpty());
    EXPECT_EQ(shell.terminations, 0);
    EXPECT_TRUE(updater.locationsReadyToBeInstalled());
    EXPECT_TRUE(d.applicationShouldTerminate());
}

} // namespace
} // namespace hrl
