// The drivers' failures and results, fed lists and errors directly (no network).
#include "UpdateFixture.h"

#include "model/MessageNames.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"
#include "update/UpdateWindow.h"
#include "update/VLUpdateDriver.h"
#include "update/VLUpdateProgressController.h"
#include "update/VLUpdateResultController.h"

#include <QPushButton>

namespace hrl {
namespace {

// Expected texts are looked up in the same bundle the drivers use, so the comparisons do not
// depend on the wording.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// The download address holds both a raw space and a ready-made escape: version 4.2 gives "get
// horalith/%204.2" at its end. The test of the opened address needs both. An empty minSystem sets
// no system requirement.
Dict app(const char* version, const char* minSystem = "") {
    return {{"AppVersion", version},
            {"LocationsType", "Horalith4"},
            {"DownloadURL", "https://example.org/get horalith/%20" + QString::fromLatin1(version)},
            {"ReleaseNotesURL", "http://example.org/notes"},
            {"MinSystemVersion", minSystem}};
}

// Builds a list with one application and one locations entry, the latest, of the type the
// fixture's program uses. The result is dereferenced unchecked, so appItem has to be a valid item
// of type Horalith4.
UpdateList list(const Dict& appItem, const char* locVersion) {
    const Dict loc{{"LocationsVersion", locVersion},
                   {"LocationsType", "Horalith4"},
                   {"DownloadURLs", Array{Dict{{"DownloadURL", "https://example.org/a.zip"},
                                               {"DownloadURL_sl", "https://example.org/b.zip"}}}}};
    return *UpdateList::fromValue(
        Dict{{"Application", Array{appItem}}, {"Locations", Dict{{"type_latest", loc}}}});
}

// Tests create drivers directly on the updater and hand them a list or an error, so a decision and
// its alert happen within the call. The fixture counts the change messages and collects the
// identifiers of finished drivers.
class UpdateDrivers : public test::UpdateFixture {
protected:
    VLSoftwareUpdater updater{defaults};
    int changes = 0;
    QStringList finishedDrivers;

    UpdateDrivers() {
        updater.setFacts(facts());
        updater.setShell(&shell);
        NotificationCenter::defaultCenter().addObserver(this, msg::CheckForUpdatesChanged,
                                                        std::nullopt,
                                                        [this](const Notification&) { ++changes; });
        NotificationCenter::defaultCenter().addObserver(
            this, msg::UpdateDriverFinished, std::nullopt,
            [this](const Notification& n) { finishedDrivers << n.object.value_or(QString()); });
    }
    // The observers capture this, so they are removed before the members they write to are gone.
    // Deferred deletions are then run while the updater and the shell still exist.
    ~UpdateDrivers() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        drain();
    }
    // Plants the offer of an earlier check. A check that fails or is cancelled has to clear these
    // three values, which would go unnoticed if they started out empty.
    void offerSomething() {
        updater.setNewVersion("4.2");
        updater.setNewLocationsVersion("4.1");
        updater.setMinSystemVersion("9.0");
    }
    void expectNothingOffered(const char* what) {
        EXPECT_TRUE(updater.newVersion().isEmpty()) << what;
        EXPECT_TRUE(updater.newLocationsVersion().isEmpty()) << what;
        EXPECT_TRUE(updater.minSystemVersion().isEmpty()) << what;
    }
};

// The stored result depends on the kind of check as well as on the error. A lost connection is -3
// for a scheduled check and -4 for one the user started; the other errors here are -2 for both
// kinds. Scheduled failures raise no alert.
TEST_F(UpdateDrivers, FailedChecksStoreTheirResultAndOnlyUserChecksSaySo) {
    const UpdateError offline{"NSURLErrorDomain", -1009, "offline"};
    const UpdateError closed{"NSURLErrorDomain", -1005, "closed"};
    const UpdateError invalid{"VLSoftwareUpdateCheckErrorDomain", -1000, "bad list"};
    const UpdateError timeout{"NSURLErrorDomain", -1001, "timed out"};
    struct Case {
        bool scheduled;
        UpdateError error;
        qint64 result;
        const char* message; // nullptr: no alert
    };
    // The timeout shares its domain with the two connection errors but is not one of them: a user
    // check stores -2 for it and shows the second message, where -1009 and -1005 give -4 and the
    // first.
    const Case cases[] = {
        {true, offline, -3, nullptr},
        {true, closed, -3, nullptr},
        {true, invalid, -2, nullptr},
        {false, offline, -4, "CheckFailedMessage1"},
        {false, closed, -4, "CheckFailedMessage1"},
        {false, invalid, -2, "CheckFailedMessage2"},
        {false, timeout, -2, "CheckFailedMessage2"},
    };
    for (const Case& c : cases) {
        // The state is planted afresh for each case, since the case before has cleared the offer
        // and may have left an alert.
        offerSomething();
        alerts.alerts.clear();
        changes = 0;
        std::unique_ptr<VLUpdateDriver> d;
        if (c.scheduled)
            d = std::make_unique<VLScheduledUpdateDriver>(updater);
        else
            d = std::make_unique<VLUserInitiatedUpdateDriver>(updater);
        d->terminateCheckingWithError(c.error);
        const QString what =
            QStringLiteral("%1 %2").arg(c.scheduled ? "scheduled" : "user").arg(c.error.code);
        EXPECT_EQ(updater.updateResult(), c.result) << what.toStdString();
        expectNothingOffered(what.toUtf8().constData());
        EXPECT_TRUE(d->finished());
        // A failure changes the result and three offered values, yet observers are told once.
        EXPECT_EQ(changes, 1);
        if (c.message) {
            ASSERT_EQ(alerts.alerts.size(), 1) << what.toStdString();
            EXPECT_EQ(alerts.alerts[0].title, L("CheckFailed"));
            EXPECT_EQ(alerts.alerts[0].message, L(c.message));
            EXPECT_EQ(alerts.alerts[0].buttons, QStringList{L("OK")});
        } else {
            EXPECT_TRUE(alerts.alerts.isEmpty()) << what.toStdString();
        }
        // The finish message carries the driver's identifier as its object, which lets an observer
        // tell one driver from another.
        EXPECT_EQ(finishedDrivers.last(), d->identifier());
    }
}

TEST_F(UpdateDrivers, CancellingTheCheckingWindowStoresMinusOneQuietly) {
    offerSomething();
    VLUserInitiatedUpdateDriver d(updater);
    // The program starts in the background, so the one activation counted below must come from
    // opening the checking window.
    shell.active = false;
    // No event is run between this call and the click, so the fetch cannot report a failure first
    // and the cancellation decides the result.
    d.checkForUpdatesAtURL(QUrl("https://127.0.0.1:1/updates/pad/horalithX_v2.plist"));
    ASSERT_TRUE(d.checkingController());
    EXPECT_EQ(d.checkForUpdatesWindow(), d.checkingController()->window());
    EXPECT_EQ(shell.activations, 1);
    d.checkingController()->cancelButton()->click();
    // Cancelling has its own code, -1. It clears the old offer like a failure does, but it raises
    // no alert, even though the user started the check.
    EXPECT_EQ(updater.updateResult(), -1);
    expectNothingOffered("cancelled");
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(d.finished());
    EXPECT_EQ(d.checkForUpdatesWindow(), nullptr);
}

// When the application is current and 4.1 replaces the locations 4.0.0, the code is 1. Both kinds
// of check then ask through an alert, and neither creates a result controller.
TEST_F(UpdateDrivers, NewLocationsDataAloneIsAlwaysThePlainAlert) {
    for (const bool scheduled : {false, true}) {
        alerts.alerts.clear();
        alerts.answers = {1}; // remind me later
        std::unique_ptr<VLUpdateDriver> d;
        if (scheduled)
            d = std::make_unique<VLScheduledUpdateDriver>(updater);
        else
            d = std::make_unique<VLUserInitiatedUpdateDriver>(updater);
        updater.setShowResultWhenAppIsActive(false);
        d->didLoadUpdateList(list(app("4.0.0"), "4.1"));
        EXPECT_EQ(updater.updateResult(), 1);
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].title, L("CheckSucceeded1"));
        EXPECT_EQ(alerts.alerts[0].message, formatText(L("CheckSucceededMessage2"), {"4.1"}));
        EXPECT_EQ(alerts.alerts[0].buttons, QStringList({L("Update"), L("RemindMeLater")}));
        EXPECT_EQ(d->resultController(), nullptr);
        // The alert has been answered by the time the list is handled, so the driver is already
        // done when didLoadUpdateList returns.
        EXPECT_TRUE(d->finished());
    }
    // With the data staged, the alert offers to install it.
    stage(Dict{{"com.vellora.Horalith.LocationsVersion", "4.1"},
               {"com.vellora.Horalith.MinAppVersion", "4.0"}});
    alerts.alerts.clear();
    VLUserInitiatedUpdateDriver d(updater);
    // The staged bundle has the version on offer, 4.1. The same list therefore leads to another
    // message and to the two install buttons instead of Update and RemindMeLater.
    d.didLoadUpdateList(list(app("4.0.0"), "4.1"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, formatText(L("CheckSucceededMessage1"), {"4.1"}));
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({L("InstallNow"), L("InstallOnRelaunch")}));
}

// Skipping affects what is shown, not what is stored: the scheduled check of 4.2 still records
// code 4, but finishes without a window or an alert.
TEST_F(UpdateDrivers, ASkippedVersionIsHiddenOnlyFromScheduledChecks) {
    updater.setSkipVersion("4.2");
    updater.setShowResultWhenAppIsActive(false);
    VLScheduledUpdateDriver scheduled(updater);
    scheduled.didLoadUpdateList(list(app("4.2"), "4.0.0"));
    EXPECT_EQ(updater.updateResult(), 4);
    EXPECT_EQ(scheduled.resultController(), nullptr);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(scheduled.finished());

    VLScheduledUpdateDriver newer(updater);
    // Only the exact version is skipped, so 4.3 is presented although 4.2 is still marked.
    newer.didLoadUpdateList(list(app("4.3"), "4.0.0"));
    ASSERT_NE(newer.resultController(), nullptr);
    newer.resultController()->onButton(2);
    EXPECT_TRUE(newer.finished());

    VLUserInitiatedUpdateDriver user(updater);
    // The mark for 4.2 is still set, but a check the user asks for shows the version anyway.
    user.didLoadUpdateList(list(app("4.2"), "4.0.0"));
    ASSERT_NE(user.resultController(), nullptr);
    EXPECT_TRUE(user.resultController()->checkForUpdatesWindow()->isVisible());
    // The driver stays unfinished while its window waits for a choice; the button below is what
    // ends it.
    EXPECT_FALSE(user.finished());
    user.resultController()->onButton(1);
    EXPECT_TRUE(user.finished());
}

// The list brings both application 4.2 and data 4.1, so code 2 is stored. With 4.2 skipped, what
// remains to show is the data, and it gets the same alert title as data alone.
TEST_F(UpdateDrivers, ANewVersionWithDataThatWasSkippedOffersOnlyTheData) {
    updater.setSkipVersion("4.2");
    updater.setShowResultWhenAppIsActive(false);
    alerts.answers = {1};
    VLScheduledUpdateDriver d(updater);
    d.didLoadUpdateList(list(app("4.2"), "4.1"));
    EXPECT_EQ(updater.updateResult(), 2);
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, L("CheckSucceeded1"));
    EXPECT_EQ(d.resultController(), nullptr);
}

// With nothing newer the code is 0 for either kind of check. The scheduled one ends silently,
// while the user gets an alert that names the current version.
TEST_F(UpdateDrivers, UpToDate) {
    VLScheduledUpdateDriver quiet(updater);
    quiet.didLoadUpdateList(list(app("4.0.0"), "4.0.0"));
    EXPECT_EQ(updater.updateResult(), 0);
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(quiet.finished());
    VLUserInitiatedUpdateDriver user(updater);
    user.didLoadUpdateList(list(app("4.0.0"), "4.0.0"));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, L("CheckSucceeded3"));
    EXPECT_EQ(alerts.alerts[0].message, formatText(L("CheckSucceededMessage7"), {"4.0.0"}));
    EXPECT_TRUE(user.finished());
}

TEST_F(UpdateDrivers, AScheduledResultWaitsUntilTheProgramIsActive) {
    // The program must be inactive before the list arrives, because that is when the driver
    // chooses between showing the result and waiting.
    shell.active = false;
    VLScheduledUpdateDriver d(updater);
    updater.setShowResultWhenAppIsActive(true);
    d.didLoadUpdateList(list(app("4.2"), "4.0.0"));
    EXPECT_EQ(d.resultController(), nullptr);
    // While it waits the driver has no controller but is not finished either, so the update is
    // still pending and not dropped.
    EXPECT_FALSE(d.finished());
    shell.active = true;
    NotificationCenter::defaultCenter().post(msg::ApplicationDidBecomeActive);
    ASSERT_NE(d.resultController(), nullptr);
    // The waiting driver lets the user come back by themselves; it does not bring the program to
    // the front.
    EXPECT_EQ(shell.activations, 0);
    NotificationCenter::defaultCenter().post(msg::ApplicationDidBecomeActive); // observed once
    d.resultController()->onButton(2);
    EXPECT_TRUE(d.finished());
}

// The button numbers are the window's choices: 3 opens the download page and 7 marks the offered
// version as skipped. Both end the driver.
TEST_F(UpdateDrivers, TheChoicesOpenTheDownloadPageOrSkipTheVersion) {
    VLUserInitiatedUpdateDriver download(updater);
    download.didLoadUpdateList(list(app("4.2"), "4.0.0"));
    ASSERT_NE(download.resultController(), nullptr);
    download.resultController()->onButton(3);
    // Parsed once: the space is escaped, the existing escape is kept.
    EXPECT_EQ(opened.urls, QStringList{"https://example.org/get%20horalith/%204.2"});
    EXPECT_TRUE(download.finished());
    // Going to the download page leaves the version unmarked, so it can be offered again.
    EXPECT_TRUE(updater.skippedVersion().isEmpty());

    VLUserInitiatedUpdateDriver skip(updater);
    skip.didLoadUpdateList(list(app("4.2"), "4.0.0"));
    skip.resultController()->onButton(7);
    EXPECT_EQ(updater.skippedVersion(), "4.2");
    EXPECT_TRUE(skip.finished());
    // A finished driver does not hold up quitting.
    EXPECT_TRUE(skip.applicationShouldTerminate());

    // Only web addresses are opened.
    Dict odd = app("4.3");
    odd.insert("DownloadURL", "file:///etc/passwd");
    VLUserInitiatedUpdateDriver other(updater);
    other.didLoadUpdateList(list(odd, "4.0.0"));
    other.resultController()->onButton(3);
    // The count is still the one address from the first driver. The choice ends this driver even
    // though nothing was opened.
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_TRUE(other.finished());
}

} // namespace
} // namespace hrl
