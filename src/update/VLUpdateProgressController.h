#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace hrl {

class UpdateWindow;
class UpdaterShell;

// The checking window a check the user asked for shows while it fetches the update list.
class VLUpdateProgressController : public QObject {
    Q_OBJECT
public:
    VLUpdateProgressController();
    ~VLUpdateProgressController() override;

    // Shows the window centred and in front, the bar moving, Cancel calling `cancel`.
    void startWithTarget(UpdaterShell* shell, std::function<void()> cancel);
    UpdateWindow* window() const { return m_window.get(); }
    QPushButton* cancelButton() const { return m_cancel; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }

private:
    std::unique_ptr<UpdateWindow> m_window;
    QLabel* m_icon = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPushButton* m_cancel = nullptr;
    std::function<void()> m_action;
};

// The download window of locations data: progress while it downloads and is prepared,
// then the offer to restart and install it.
class VLUpdateDownloadController : public QObject {
    Q_OBJECT
public:
    VLUpdateDownloadController();
    ~VLUpdateDownloadController() override;

    void startWithTarget(UpdaterShell* shell, std::function<void()> cancel,
                         std::function<void()> restart);
    void showPreparingUpdate();
    void showRestartView(UpdaterShell* shell);
    double progressValue() const;
    void setProgressValue(double value);
    double maxProgressValue() const { return m_maxProgressValue; }
    // 0 (or less): the bar moves without telling how far.
    void setMaxProgressValue(double value);

    UpdateWindow* window() const { return m_window.get(); }
    QWidget* progressView() const { return m_progressView; }
    QWidget* restartView() const { return m_restartView; }
    QLabel* progressMessage() const { return m_progressMessage; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QPushButton* progressCancel() const { return m_progressCancel; }
    QPushButton* restartButton() const { return m_restart; }

private:
    std::unique_ptr<UpdateWindow> m_window;
    QWidget* m_progressView = nullptr;
    QLabel* m_progressMessage = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QPushButton* m_progressCancel = nullptr;
    QWidget* m_restartView = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_restart = nullptr;
    double m_maxProgressValue = 0;
    std::function<void()> m_cancelAction;
    std::function<void()> m_restartAction;
};

} // namespace hrl
