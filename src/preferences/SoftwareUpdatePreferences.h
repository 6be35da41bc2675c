#pragma once

#include "controls/windows/WindowViewController.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace hrl {

class SoftwareUpdateSettings;
class VLDateTimePreferences;

// The Software Update pane: automatic checks and the background download of locations data
// on and off, when the last check ran and whether it found something, and a check on
// request. Every setting belongs to the updater.
class SoftwareUpdatePreferences : public WindowViewController {
    Q_OBJECT
public:
    // Without a service, the program's date and time service formats the last check.
    explicit SoftwareUpdatePreferences(SoftwareUpdateSettings& updater,
                                       VLDateTimePreferences* dateTime = nullptr,
                                       QObject* parent = nullptr);
    ~SoftwareUpdatePreferences() override;

    QCheckBox* automaticallyCheckForUpdates() const { return m_automaticallyCheckForUpdates; }
    QCheckBox* downloadLocationsInBackground() const { return m_downloadLocationsInBackground; }
    QLabel* message() const { return m_message; }
    QLabel* checkResult() const { return m_checkResult; }
    QPushButton* checkNow() const { return m_checkNow; }
    QLabel* lastCheck() const { return m_lastCheck; }

    void onAutomaticallyCheckForUpdates(bool on);
    void onDownloadLocationsInBackground(bool on);
    void onCheckNow();
    void onCheckForUpdatesChanged();

private:
    void awakeFromNib();
    void enableBackgroundDownload(bool enabled);
    void _fillLastCheckAndResult();

    SoftwareUpdateSettings& m_updater;
    VLDateTimePreferences* m_dateTime;
    QCheckBox* m_automaticallyCheckForUpdates = nullptr;
    QCheckBox* m_downloadLocationsInBackground = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_checkResult = nullptr;
    QPushButton* m_checkNow = nullptr;
    QLabel* m_lastCheck = nullptr;
};

} // namespace hrl
