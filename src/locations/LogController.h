#pragma once

#include "UpdateLog.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

namespace hrl {

class Bundle;
class HRLPreferences;

// The one window of a locations update: progress while the records are applied, then in
// the same window the log of what changed (or a panel saying nothing did). The update
// writes its items into logData() as it goes.
class LogController final : public QObject {
    Q_OBJECT
public:
    // Runs the window modally until onLogOK(); tests replace it.
    using ModalRunner = std::function<void(LogController&)>;

    LogController(qsizetype totalCount, HRLPreferences& preferences, const Bundle& bundle);
    ~LogController() override;

    QWidget* window() const { return m_logWindow; }
    LogData& logData() { return m_logData; }

    void setTitle(const QString& title);
    void setDetails(const QString& details, const QString& format);
    void incrementProgressIndicator();
    void showLog();

    void onSortCitiesByCountry();
    void onListUsedFirst();
    void onLogOK();

    void setModalRunner(ModalRunner runner) { m_runModal = std::move(runner); }
    // How long the window takes to change size (0 in tests).
    void setResizeDuration(int milliseconds) { m_resizeDuration = milliseconds; }

    // What is shown, for tests.
    QWidget* currentView() const;
    QWidget* progressView() const { return m_progressView; }
    QWidget* logView() const { return m_logView; }
    QWidget* noChangeView() const { return m_noChangeView; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QString progressTitle() const;
    QString progressDetails() const;
    QStringList summary() const;
    QTextEdit* details() const { return m_logDetails; }
    QMenu* actionsMenu() const { return m_actionsMenu; }
    QAction* sortCitiesByCountryItem() const { return m_sortByCountry; }
    QAction* listUsedFirstItem() const { return m_listUsedFirst; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadLayout(qsizetype totalCount);
    void switchTo(QWidget* view, bool keepCentre);
    LogOrder order() const;
    void rebuildDetails();

    HRLPreferences& m_preferences;
    const Bundle& m_bundle;
    QPointer<QWidget> m_logWindow;
    QStackedWidget* m_views = nullptr;
    QWidget* m_progressView = nullptr;
    QLabel* m_progressTitle = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QLabel* m_progressDetails = nullptr;
    QWidget* m_logView = nullptr;
    QLabel* m_logLabels[3] = {};
    QLabel* m_logSummaries[3] = {};
    QTextEdit* m_logDetails = nullptr;
    QPushButton* m_logOK = nullptr;
    QWidget* m_noChangeView = nullptr;
    QPushButton* m_noChangeOK = nullptr;
    QToolButton* m_actions = nullptr;
    QMenu* m_actionsMenu = nullptr;
    QAction* m_sortByCountry = nullptr;
    QAction* m_listUsedFirst = nullptr;
    LogData m_logData;
    ModalRunner m_runModal;
    std::function<void()> m_stopModal;
    int m_resizeDuration = 200;
};

} // namespace hrl
