/*
 * Carries one check from the request for the update list to the notification that it has finished.
 * A loaded list is evaluated and its outcome stored in the updater; then a result is shown, a
 * download begins or the check ends. The user's choice leads on to a web page, a download, a
 * restart or the end. terminateChecking closes the check and acts only once. The scheduled and
 * user-initiated drivers override the hooks that decide what is shown and when.
 */
#include "VLUpdateDriver.h"

#include "UpdateLogging.h"
#include "UpdateWindow.h"
#include "UpdaterShell.h"
#include "VLSoftwareUpdater.h"
#include "VLUpdateProgressController.h"
#include "VLUpdateResultController.h"
#include "WebAddress.h"

#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "model/Versions.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"

#include <QCoreApplication>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Ownership is given up at once, so the pointer reads null, while the deletion is left to the
// event loop. A controller whose callback is still on the stack therefore outlives that call.
template <typename T> void releaseLater(std::unique_ptr<T>& controller) {
    if (controller)
        controller.release()->deleteLater();
}

} // namespace

VLUpdateDriver::VLUpdateDriver(VLSoftwareUpdater& updater) : m_updater(updater) {}

VLUpdateDriver::~VLUpdateDriver() {
    // The scheduled driver's observer captures this, so it must not stay registered after the
    // driver is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void VLUpdateDriver::activateIfInactive() {
    if (UpdaterShell* shell = m_updater.shell(); shell && !shell->isActive())
        shell->activateIgnoringOtherApps();
}

void VLUpdateDriver::postCheckForUpdatesChanged() {
    NotificationCenter::defaultCenter().post(msg::CheckForUpdatesChanged);
}

void VLUpdateDriver::checkForUpdatesAtURL(const QUrl& url) {
    m_updatePadURL = url;
    m_updatePad = std::make_unique<VLUpdatePad>();
    m_updatePad->setDelegate(this);
    const ApplicationFacts& facts = m_updater.facts();
    // The delegate and the user agent have to be set before the fetch, which builds its request
    // from them.
    m_updatePad->setUserAgentString(VLSoftwareUpdater::userAgentString(facts.name, facts.version));
    m_updatePad->fetchUpdatePadFromURL(url);
}

QWidget* VLUpdateDriver::checkForUpdatesWindow() const {
    // The download window comes before the result window; null means that neither is there.
    if (m_downloadController)
        return m_downloadController->window();
    if (m_updateResultController)
        return m_updateResultController->checkForUpdatesWindow();
    return nullptr;
}

void VLUpdateDriver::releaseUpdatePad() {
    if (!m_updatePad)
        return;
    // Without a delegate the cancel cannot report back. The deletion waits because the pad's own
    // delegate call may have led here.
    m_updatePad->setDelegate(nullptr);
    m_updatePad->cancelUpdate();
    m_updatePad.release()->deleteLater();
}

// Ends the check without storing a result or showing an alert, unlike cancelCheckForUpdates, which
// records the cancellation.
void VLUpdateDriver::cancelUpdate() {
    if (m_finished)
        return;
    releaseUpdatePad();
    terminateChecking();
}

bool VLUpdateDriver::applicationShouldTerminate() {
    // Only a locations download the user asked for holds the program back; one started in
    // the background is given up and its folder removed (the next check offers it again).
    if (!m_download)
        return true;
    if (m_automaticallyDownloaded) {
        cleanUpDownload();
        terminateChecking();
        return true;
    }
    if (QWidget* window = checkForUpdatesWindow()) {
        activateIfInactive();
        window->raise();
        window->activateWindow();
        alertPresenter().beep();
    }
    return false;
}

void VLUpdateDriver::updatePadDidFinishLoading(VLUpdatePad& pad) {
    // The list is copied out first, because the pad is given up before the list is acted on.
    const std::optional<UpdateList> list = pad.list();
    releaseUpdatePad();
    if (list)
        didLoadUpdateList(*list);
}

void VLUpdateDriver::updatePadFailedToLoad(VLUpdatePad&, const UpdateError& error) {
    releaseUpdatePad();
    terminateCheckingWithError(error);
}

void VLUpdateDriver::didLoadUpdateList(const UpdateList& list) {
    const ApplicationFacts& facts = m_updater.facts();
    const QString locV = gPreferences ? gPreferences->locationsVersion() : QString();
    const UpdateEvaluation e =
        evaluateUpdateList(list, facts.version, facts.systemVersion, facts.locationsType, locV);
    qCDebug(lcUpdate) << "Update list evaluated: case" << e.row << "result" << e.code;
    // The outcome is stored before the switch because presentResult reads the code and the
    // versions back from the updater, not from the evaluation.
    m_updater.setUpdateResult(e.code);
    m_updater.setNewVersion(e.newVersion);
    m_updater.setNewLocationsVersion(e.newLocationsVersion);
    m_updater.setMinSystemVersion(e.minSystemVersion);
    m_URLs = e.URLs;
    switch (e.outcome) {
    case UpdateEvaluation::Outcome::UpToDate:
        postCheckForUpdatesChanged();
        didNotFindUpdate();
        break;
    case UpdateEvaluation::Outcome::Locations:
        // Data that is already staged is not fetched again; the result is presented at once. The
        // base class answers false to the background question, so only scheduled checks download
        // here without asking.
        if (!m_updater.locationsReadyToBeInstalled() && downloadLocationsInBackground()) {
            // The notice follows once the download is staged or has failed.
            m_automaticallyDownloaded = true;
            downloadLocationsUpdate();
            break;
        }
        postCheckForUpdatesChanged();
        didFindValidUpdate();
        break;
    case UpdateEvaluation::Outcome::Application:
        postCheckForUpdatesChanged();
        // The base class skips nothing, so a check the user asked for offers even a version that
        // was skipped earlier.
        if (isSkippedVersion(e.newVersion))
            didNotFindUpdate();
        else
            didFindValidUpdate();
        break;
    }
}

void VLUpdateDriver::didFindValidUpdate() {
    presentResult(true);
}

void VLUpdateDriver::presentResult(bool activate) {
    const qint64 code = m_updater.updateResult();
    // The plain alert speaks of the locations version alone. It serves code 1, and codes 2 and 3
    // when the new application version is skipped; other results get the result window.
    const bool plainAlert =
        code == 1 || ((code == 2 || code == 3) && isSkippedVersion(m_updater.newVersion()));
    if (plainAlert) {
        const bool ready = m_updater.locationsReadyToBeInstalled();
        const Alert alert{L("CheckSucceeded1"),
                          formatText(L(ready ? "CheckSucceededMessage1" : "CheckSucceededMessage2"),
                                     {m_updater.newLocationsVersion()}),
                          ready ? QStringList{L("InstallNow"), L("InstallOnRelaunch")}
                                : QStringList{L("Update"), L("RemindMeLater")}};
        if (activate)
            activateIfInactive();
        const bool first = alertPresenter().runModal(alert) == 0;
        // With staged data the first button gives 4, restart now, and the other 5, install at the
        // next launch. Without it the first gives 6, start the download, and the other 2, which
        // just ends the check.
        checkForUpdatesFinishedWithChoice(ready ? (first ? 4 : 5) : (first ? 6 : 2));
        return;
    }
    m_updateResultController = std::make_unique<VLUpdateResultController>(m_updater, m_URLs);
    // Unlike the modal alert, the window answers after this method has returned, so the check
    // stays unfinished until the choice arrives.
    m_updateResultController->setDelegate(
        [this](int choice) { checkForUpdatesFinishedWithChoice(choice); });
    if (activate)
        activateIfInactive();
    m_updateResultController->checkForUpdatesWindow()->centerAndShow();
}

void VLUpdateDriver::didNotFindUpdate() {
    activateIfInactive();
    // The alert is modal, and the check counts as running until it is dismissed.
    alertPresenter().runModal({L("CheckSucceeded3"),
                               formatText(L("CheckSucceededMessage7"), {m_updater.facts().version}),
                               {L("OK")}});
    terminateChecking();
}

void VLUpdateDriver::checkForUpdatesFinishedWithChoice(int choice) {
    // The window may be the one calling: it goes once that call has returned.
    releaseLater(m_updateResultController);
    switch (choice) {
    case 3:
        openWebAddress(m_URLs.value(padkey::DownloadURL).string());
        break;
    case 4:
        restartAppToUpdateLocations();
        return;
    case 6:
        // The download window must exist before the download starts: progress is dropped without
        // it, and downloadStaged takes its presence as the sign to show the restart view. The
        // method then returns without ending the check, which the window's buttons or a failure go
        // on with.
        m_downloadController = std::make_unique<VLUpdateDownloadController>();
        m_downloadController->startWithTarget(
            m_updater.shell(), [this] { cancelDownloadLocations(); },
            [this] { restartAppToUpdateLocations(); });
        downloadLocationsUpdate();
        return;
    case 7:
        // Later scheduled checks compare the versions they find with this one in isSkippedVersion.
        m_updater.setSkipVersion(m_updater.newVersion());
        break;
    default:
        // 1 and 2 end the check; 5 leaves the staged data to the next launch.
        break;
    }
    terminateChecking();
}

void VLUpdateDriver::downloadLocationsUpdate() {
    const ApplicationFacts& facts = m_updater.facts();
    UpdateError error;
    const std::optional<QUrl> url = LocationsDownload::chooseDownloadUrl(
        m_URLs.value(padkey::DownloadURLs).array(), facts.version, &error);
    // When no address can be chosen, no download object is made and the check ends with the error
    // that was filled in.
    if (!url) {
        terminateCheckingWithError(error);
        return;
    }
    // While m_download is set, applicationShouldTerminate either refuses to quit or gives the
    // download up, so it must be cleared as soon as the download is over.
    m_download = std::make_unique<LocationsDownload>(*this);
    m_download->start(*url, facts.locationsType, facts.version);
}

// May be called repeatedly: after the first call the pointer is null. The failure paths rely on
// this, since downloadFailed and terminateChecking both come here.
void VLUpdateDriver::cleanUpDownload() {
    // The download may be the one calling: it goes once that call has returned.
    if (m_download) {
        m_download->cancel();
        m_download.release()->deleteLater();
    }
}

void VLUpdateDriver::cancelDownloadLocations() {
    cleanUpDownload();
    terminateChecking();
}

QString VLUpdateDriver::userAgent() const {
    const ApplicationFacts& facts = m_updater.facts();
    return VLSoftwareUpdater::userAgentString(facts.name, facts.version);
}

void VLUpdateDriver::downloadProgress(qint64 received, qint64 expected) {
    if (!m_downloadController)
        return;
    // An unknown total, zero or less, is passed on as 0. With 500 of 2000 bytes received, the
    // window gets 2000 as maximum and 500 as value.
    m_downloadController->setMaxProgressValue(expected > 0 ? double(expected) : 0);
    m_downloadController->setProgressValue(double(received));
}

void VLUpdateDriver::downloadPreparing() {
    if (m_downloadController)
        m_downloadController->showPreparingUpdate();
}

void VLUpdateDriver::downloadStaged() {
    // The download goes first, so that quitting is no longer refused while the restart view or the
    // result waits for the user.
    cleanUpDownload();
    // A background download now shows the notice that was held back, one with a window offers the
    // restart, and one with neither has nothing left to ask.
    if (m_automaticallyDownloaded) {
        m_automaticallyDownloaded = false;
        postCheckForUpdatesChanged();
        didFindValidUpdate();
    } else if (m_downloadController) {
        m_downloadController->showRestartView(m_updater.shell());
    } else {
        terminateChecking();
    }
}

void VLUpdateDriver::downloadFailed(const UpdateError& error) {
    cleanUpDownload();
    terminateCheckingWithError(error);
}

void VLUpdateDriver::restartAppToUpdateLocations() {
    QString error;
    // The qualified name calls the free function; without it the method would call itself. The
    // driver is passed as the host, which supplies the saving, the restarter and the termination
    // below.
    if (hrl::restartAppToUpdateLocations(*this, &error))
        return;
    qCWarning(lcUpdate).noquote() << QStringLiteral("Restarter not started: %1").arg(error);
    activateIfInactive();
    alertPresenter().runModal(
        {L("RestartFailed"), formatText(L("RestartFailedMessage"), {error}), {L("OK")}});
}

void VLUpdateDriver::saveForRestart() {
    // The shell prepares before the preferences are written. Either step is left out when its
    // object does not exist.
    if (UpdaterShell* shell = m_updater.shell())
        shell->prepareToSaveToDefaults();
    if (gPreferences)
        gPreferences->saveToDefaults();
}

bool VLUpdateDriver::startRestarter(QString* error) {
    UpdaterShell* shell = m_updater.shell();
    if (!shell) {
        *error = QStringLiteral("no application shell");
        return false;
    }
    return shell->startRestarter(
        {Bundle::mainBundle().bundlePath(), QString::number(QCoreApplication::applicationPid())},
        error);
}

void VLUpdateDriver::forceTerminate() {
    if (UpdaterShell* shell = m_updater.shell())
        shell->forceTerminate();
}

void VLUpdateDriver::saveError(const UpdateError& error) {
    // An installation error leaves the stored outcome of the check alone. Otherwise a missing
    // connection gives -3 for a scheduled check and -4 for the user's, a cancelled check -1, and
    // anything else -2. The versions are cleared too, so that no earlier finding stands beside an
    // error code.
    if (error.domain != updateerror::InstallationDomain) {
        qint64 result = -2;
        if (errorIsNotConnectedToInternet(error))
            result = noConnectionResult();
        else if (error.domain == updateerror::CheckDomain && error.code == updateerror::Cancelled)
            result = -1;
        m_updater.setUpdateResult(result);
        m_updater.setNewVersion(QString());
        m_updater.setNewLocationsVersion(QString());
        m_updater.setMinSystemVersion(QString());
    }
    postCheckForUpdatesChanged();
}

void VLUpdateDriver::terminateCheckingWithError(const UpdateError& error) {
    baseTerminateCheckingWithError(error);
}

// Separate from the virtual method, so that the subclasses can record the error or close a window
// first and still end in the same alert.
void VLUpdateDriver::baseTerminateCheckingWithError(const UpdateError& error) {
    closeDownloadWindow();
    QString title, message;
    if (error.domain == updateerror::InstallationDomain) {
        title = L("UpdateFailed");
        // This message stays for codes without a case below; -1002 to -1004 share one, and a
        // failed unzip, -1005, has its own.
        const char* key = "UpdateFailedMessage5";
        switch (error.code) {
        case -1002:
        case -1003:
        case -1004:
            key = "UpdateFailedMessage1";
            break;
        case -1005:
            key = "UpdateFailedMessage2";
            break;
        case -1006:
            key = "UpdateFailedMessage3";
            break;
        case -1007:
            key = "UpdateFailedMessage4";
            break;
        default:
            break;
        }
        message = L(key);
        qCWarning(lcUpdate).noquote()
            << QStringLiteral("Update Failed: %1 = %2").arg(error.domain).arg(error.code);
    } else {
        title = L("CheckFailed");
        message =
            L(errorIsNotConnectedToInternet(error) ? "CheckFailedMessage1" : "CheckFailedMessage2");
        qCInfo(lcUpdate).noquote() << QStringLiteral("Check failed: %1 = %2 (%3)")
                                          .arg(error.domain)
                                          .arg(error.code)
                                          .arg(error.description);
    }
    activateIfInactive();
    alertPresenter().runModal({title, message, {L("OK")}});
    cleanUpDownload();
    terminateChecking();
}

void VLUpdateDriver::closeDownloadWindow() {
    if (m_downloadController)
        m_downloadController->window()->hide();
    releaseLater(m_downloadController);
}

void VLUpdateDriver::terminateChecking() {
    if (m_finished)
        return;
    // This also drops a result that was still waiting for the program to become active.
    NotificationCenter::defaultCenter().removeObserver(this);
    closeDownloadWindow();
    cleanUpDownload();
    m_automaticallyDownloaded = false;
    // Set before the post, so that a listener already finds the check finished and a repeated call
    // returns early. The post comes last because a listener may react by letting the driver go.
    m_finished = true;
    NotificationCenter::defaultCenter().post(msg::UpdateDriverFinished, identifier());
}

// Scheduled checks

void VLScheduledUpdateDriver::didFindValidUpdate() {
    UpdaterShell* shell = m_updater.shell();
    // With the setting on and the program inactive, the result waits and the check stays
    // unfinished. Without a shell the activity is unknown, so the result is shown at once.
    if (m_updater.showResultWhenAppIsActive() && shell && !shell->isActive()) {
        NotificationCenter::defaultCenter().addObserver(
            this, msg::ApplicationDidBecomeActive, std::nullopt, [this](const Notification&) {
                // Removed first, so that a later activation does not present the result again. The
                // program is active by now, hence the false below.
                NotificationCenter::defaultCenter().removeObserver(this,
                                                                   msg::ApplicationDidBecomeActive);
                presentResult(false);
            });
        return;
    }
    presentResult(true);
}

void VLScheduledUpdateDriver::didNotFindUpdate() {
    // A scheduled check stays silent here, whether nothing was found or the version found is
    // skipped.
    terminateChecking();
}

bool VLScheduledUpdateDriver::isSkippedVersion(const QString& version) const {
    // Skipping covers the stored version and older ones: with 2.1 skipped, 2.0 and 2.1 are held
    // back and 2.2 is offered. If either string is empty, nothing counts as skipped.
    const QString skipped = m_updater.skippedVersion();
    return !version.isEmpty() && !skipped.isEmpty() &&
           VLVersionComparator::defaultComparator().compareVersion(version, skipped) != 1;
}

bool VLScheduledUpdateDriver::downloadLocationsInBackground() const {
    return m_updater.downloadLocationsInBackground();
}

void VLScheduledUpdateDriver::terminateCheckingWithError(const UpdateError& error) {
    if (error.domain != updateerror::InstallationDomain) {
        // A failed check is recorded without an alert.
        saveError(error);
        terminateChecking();
    } else if (m_automaticallyDownloaded) {
        // The failed download goes first, so quitting is no longer refused.
        cleanUpDownload();
        // Cleared before the result is shown, because the user may start a new download from it,
        // and that one must count as asked for when it is staged or the program quits.
        m_automaticallyDownloaded = false;
        postCheckForUpdatesChanged();
        didFindValidUpdate();
    } else {
        // A download the user chose from the result reports its failure in an alert, even in a
        // scheduled check.
        baseTerminateCheckingWithError(error);
    }
}

// Checks the user asked for

VLUserInitiatedUpdateDriver::~VLUserInitiatedUpdateDriver() {
    // A driver destroyed before its check has ended may still have the checking window open.
    closeCheckingWindow();
}

void VLUserInitiatedUpdateDriver::checkForUpdatesAtURL(const QUrl& url) {
    m_checkingController = std::make_unique<VLUpdateProgressController>();
    m_checkingController->startWithTarget(m_updater.shell(), [this] { cancelCheckForUpdates(); });
    // Closing the checking window is cancelling too.
    connect(m_checkingController->window(), &UpdateWindow::windowWillClose, this,
            [this] { cancelCheckForUpdates(); });
    VLUpdateDriver::checkForUpdatesAtURL(url);
}

QWidget* VLUserInitiatedUpdateDriver::checkForUpdatesWindow() const {
    if (m_checkingController)
        return m_checkingController->window();
    return VLUpdateDriver::checkForUpdatesWindow();
}

void VLUserInitiatedUpdateDriver::didLoadUpdateList(const UpdateList& list) {
    // The window goes before the evaluation, which can lead straight into a modal alert.
    closeCheckingWindow();
    VLUpdateDriver::didLoadUpdateList(list);
}

void VLUserInitiatedUpdateDriver::terminateCheckingWithError(const UpdateError& error) {
    // Stored before the alert, so that listeners to the change see the new result while the alert
    // is still open.
    saveError(error);
    closeCheckingWindow();
    baseTerminateCheckingWithError(error);
}

void VLUserInitiatedUpdateDriver::cancelCheckForUpdates() {
    // The Cancel button and the closing window both lead here, and the second call must not record
    // anything again.
    if (m_finished)
        return;
    if (m_updatePad)
        m_updatePad->cancelUpdate();
    saveError(
        {QString(updateerror::CheckDomain), updateerror::Cancelled, QStringLiteral("Cancelled")});
    terminateChecking();
}

void VLUserInitiatedUpdateDriver::terminateChecking() {
    closeCheckingWindow();
    VLUpdateDriver::terminateChecking();
}

void VLUserInitiatedUpdateDriver::closeCheckingWindow() {
    if (!m_checkingController)
        return;
    UpdateWindow* window = m_checkingController->window();
    // Cut before hiding, so that closing the window from here is not taken for the user's cancel.
    window->disconnect(this);
    window->hide();
    releaseLater(m_checkingController);
}

} // namespace hrl
