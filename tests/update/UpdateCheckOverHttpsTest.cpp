// A whole check the user asks for, with the real drivers, against a loopback HTTPS server.
#include "TestTlsServer.h"
#include "UpdateFixture.h"

#include "platform/bundles/Bundle.h"
#include "platform/network/Network.h"
#include "update/UpdateWindow.h"
#include "update/VLUpdateDriver.h"
#include "update/VLUpdateResultController.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextBrowser>

namespace hrl {
namespace {

// The updater, drivers and windows are the real ones, and the network layer is pointed at a server
// on this machine that serves the files under root. A test puts its files there first, starts the
// check, then runs the event loop until the driver reaches the state it looks for.
class UpdateCheckOverHttps : public test::UpdateFixture {
protected:
    // Members are destroyed in reverse order, so the updater goes first, then the server, and the
    // directory it serves from is removed last.
    QTemporaryDir root;
    test::TestTlsServer server;
    VLSoftwareUpdater updater{defaults};

    void SetUp() override {
        // The server must be running before its authority and address are handed on. If it fails
        // to start, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(server.start(root.path()));
        Network::setTestCertificateAuthorities(server.authority());
        Network::setTestBaseUrl(server.baseUrl());
        updater.setFacts(facts());
        updater.setShell(&shell);
        updater.setupUpdater();
    }
    void TearDown() override {
        // The updater is shut down while the test address is still set; the process-wide network
        // settings are cleared after that, so that later tests do not inherit them.
        updater.cleanupUpdater();
        Network::setTestBaseUrl({});
        Network::setTestCertificateAuthorities({});
    }
    // Runs this thread's events in short slices, because the replies are delivered here. It gives
    // up after 20 seconds, and the last call of done() decides, so a condition met in the final
    // slice still counts.
    template <typename F> static bool waitFor(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

TEST_F(UpdateCheckOverHttps, CheckForUpdatesShowsTheCheckingWindowThenTheResult) {
    // The notes come from the same server, so showing them needs a second real fetch.
    const QString notes = server.baseUrl().toString() + "/notes.html";
    const Dict list{{"Application", Array{Dict{{"AppVersion", "4.2"},
                                               {"LocationsType", "Horalith4"},
                                               {"DownloadURL", "https://example.org/download"},
                                               {"ReleaseNotesURL", notes}}}},
                    {"Locations",
                     Dict{{"type_latest",
                           Dict{{"LocationsVersion", "4.0.0"},
                                {"LocationsType", "Horalith4"},
                                {"DownloadURLs",
                                 Array{Dict{{"DownloadURL", "https://example.org/a.zip"},
                                            {"DownloadURL_sl", "https://example.org/b.zip"}}}}}}}}};
    QDir(root.path()).mkpath("updates/pad");
    ASSERT_TRUE(plist::writeFile(root.filePath("updates/pad/horalithX_v2.plist"), list));
    QFile html(root.filePath("notes.html"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    // Nothing the notes refer to is fetched.
    html.write(QStringLiteral("<html><body><h1>What is new</h1><img src='%1/x.png'></body></html>")
                   .arg(server.baseUrl().toString())
                   .toUtf8());
    html.close();

    // No event has been run when the next lines look at the driver, so the checking window must
    // already be up when this call returns.
    updater.checkForUpdates();
    auto* driver = qobject_cast<VLUserInitiatedUpdateDriver*>(updater.updateDriver());
    ASSERT_TRUE(driver);
    ASSERT_TRUE(driver->checkForUpdatesWindow());
    EXPECT_TRUE(driver->checkForUpdatesWindow()->isVisible());
    ASSERT_TRUE(waitFor([&] { return driver->resultController() != nullptr; }));
    // 4.2 is newer than the running 4.0.0 while the locations stay at 4.0.0, which gives code 4,
    // an application update without new data.
    EXPECT_EQ(updater.updateResult(), 4);
    EXPECT_EQ(updater.newVersion(), "4.2");
    VLUpdateResultController* result = driver->resultController();
    // The result takes over the window of the check instead of opening a second one.
    EXPECT_EQ(driver->checkForUpdatesWindow(), result->checkForUpdatesWindow());
    EXPECT_TRUE(result->checkForUpdatesWindow()->isVisible());
    ASSERT_TRUE(
        waitFor([&] { return result->releaseNotes()->toPlainText().contains("What is new"); }));
    // The choice ends the driver at once; driver and result are not used after this line.
    result->onButton(2);
    EXPECT_EQ(updater.updateDriver(), nullptr);
    // A recorded request is the path, a space and the user agent. One match proves that the list
    // was asked for once, under the program's name and version.
    EXPECT_EQ(server.requests().filter("/updates/pad/horalithX_v2.plist Horalith 4.0.0").size(), 1);
    EXPECT_TRUE(server.requests().filter("x.png").isEmpty());
    drain();
}

TEST_F(UpdateCheckOverHttps, AMissingListEndsInTheFailureAlert) {
    // Nothing was put at the list's path, so what the server answers is no valid list. That counts
    // as a bad list, -2, and not as a missing connection.
    updater.checkForUpdates();
    ASSERT_TRUE(waitFor([&] { return updater.updateDriver() == nullptr; }));
    EXPECT_EQ(updater.updateResult(), -2);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, Bundle::mainBundle().localizedString("CheckFailed"));
    drain();
}

} // namespace
} // namespace hrl
