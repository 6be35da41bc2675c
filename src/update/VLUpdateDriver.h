#pragma once

#include "LocationsDownload.h"
#include "LocationsRestart.h"
#include "UpdateDriver.h"
#include "UpdateError.h"
#include "UpdateEvaluation.h"
#include "VLUpdatePad.h"

#include <memory>

namespace hrl {

class VLSoftwareUpdater;
class VLUpdateDownloadController;
class VLUpdateProgressController;
class VLUpdateResultController;

// The common course of a check: fetch the update list, evaluate it, record the outcome in
// the updater's keys, show it, carry out the user's choice, report failures. A check the
// user asked for answers in every case (this class); a scheduled one is quiet.
class VLUpdateDriver : public UpdateDriver,
                       public UpdatePadDelegate,
                       public LocationsDownloadHost,
                       public LocationsRestartHost {
    Q_OBJECT
public:
    explicit VLUpdateDriver(VLSoftwareUpdater& updater);
    ~VLUpdateDriver() override;

    bool isScheduled() const override { return false; }
    void checkForUpdatesAtURL(const QUrl& url) override;
    QWidget* checkForUpdatesWindow() const override;
    bool finished() const override { return m_finished; }
    void cancelUpdate() override;
    bool applicationShouldTerminate() override;
    bool automaticallyDownloaded() const { return m_automaticallyDownloaded; }

    // UpdatePadDelegate
    void updatePadDidFinishLoading(VLUpdatePad& pad) override;
    void updatePadFailedToLoad(VLUpdatePad& pad, const UpdateError& error) override;

    // Evaluates a loaded list, records what it found and goes on by the outcome.
    virtual void didLoadUpdateList(const UpdateList& list);
    virtual void terminateCheckingWithError(const UpdateError& error);
    // The user's answer, 1 to 7.
    void checkForUpdatesFinishedWithChoice(int choice);

    // The download window's cancel buttons: stop the download and end the check.
    void cancelDownloadLocations();
    // Choice 4 and the download window's restart button. When the restarter cannot be
    // started the program keeps running and says so.
    void restartAppToUpdateLocations();

    // LocationsDownloadHost
    QString userAgent() const override;
    void downloadProgress(qint64 received, qint64 expected) override;
    void downloadPreparing() override;
    void downloadStaged() override;
    void downloadFailed(const UpdateError& error) override;

    VLUpdateDownloadController* downloadController() const { return m_downloadController.get(); }
    bool downloading() const { return m_download != nullptr; }
    VLUpdateResultController* resultController() const { return m_updateResultController.get(); }
    const Dict& URLs() const { return m_URLs; }

protected:
    virtual void didFindValidUpdate();
    virtual void didNotFindUpdate();
    virtual qint64 noConnectionResult() const { return -4; }
    virtual bool isSkippedVersion(const QString&) const { return false; }
    virtual bool downloadLocationsInBackground() const { return false; }
    void terminateChecking() override;
    void downloadLocationsUpdate();
    void cleanUpDownload();
    void saveError(const UpdateError& error);
    void baseTerminateCheckingWithError(const UpdateError& error);
    void presentResult(bool activate);
    void closeDownloadWindow();
    void postCheckForUpdatesChanged();
    void activateIfInactive();

    VLSoftwareUpdater& m_updater;
    QUrl m_updatePadURL;
    std::unique_ptr<VLUpdatePad> m_updatePad;
    Dict m_URLs;
    std::unique_ptr<VLUpdateDownloadController> m_downloadController;
    std::unique_ptr<VLUpdateResultController> m_updateResultController;
    std::unique_ptr<LocationsDownload> m_download;
    bool m_finished = false;
    bool m_automaticallyDownloaded = false;

private:
    // LocationsRestartHost
    void saveForRestart() override;
    bool startRestarter(QString* error) override;
    void forceTerminate() override;

    void releaseUpdatePad();
    // The list goes once its delegate call has returned.
    std::unique_ptr<VLUpdatePad> m_releasedPad;
};

// The checks of the schedule: nothing is shown for a failed check, a skipped version is
// not offered again, and the result may wait until the program is active.
class VLScheduledUpdateDriver final : public VLUpdateDriver {
    Q_OBJECT
public:
    using VLUpdateDriver::VLUpdateDriver;
    bool isScheduled() const override { return true; }
    void terminateCheckingWithError(const UpdateError& error) override;

protected:
    void didFindValidUpdate() override;
    void didNotFindUpdate() override;
    qint64 noConnectionResult() const override { return -3; }
    bool isSkippedVersion(const QString& version) const override;
    bool downloadLocationsInBackground() const override;
};

// The checks the user asks for: a checking window while the list loads, which can cancel.
class VLUserInitiatedUpdateDriver final : public VLUpdateDriver {
    Q_OBJECT
public:
    using VLUpdateDriver::VLUpdateDriver;
    ~VLUserInitiatedUpdateDriver() override;
    void checkForUpdatesAtURL(const QUrl& url) override;
    QWidget* checkForUpdatesWindow() const override;
    void didLoadUpdateList(const UpdateList& list) override;
    void terminateCheckingWithError(const UpdateError& error) override;
    // The checking window's Cancel.
    void cancelCheckForUpdates();
    VLUpdateProgressController* checkingController() const { return m_checkingController.get(); }

protected:
    void terminateChecking() override;

private:
    void closeCheckingWindow();
    std::unique_ptr<VLUpdateProgressController> m_checkingController;
};

} // namespace hrl
