/*
 * Shows a locations update in one window that passes through up to two of three stacked views:
 * progress while records are applied, then either the log of changes or a message that nothing
 * changed. The caller feeds the title, details and bar, fills the log data, and finally calls
 * showLog, which tidies the data, picks the view and by default blocks until the user confirms.
 * The two sorting switches live in the preferences, and every rebuild of the list reads its order
 * from there.
 */
#include "LogController.h"

#include "controls/DefaultButton.h"
#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace hrl {

LogController::LogController(qsizetype totalCount, HRLPreferences& preferences, const Bundle& bundle)
    : m_preferences(preferences), m_bundle(bundle), m_logData(makeLogData()) {
    // The default modal run spins a local event loop until onLogOK calls m_stopModal. That
    // function refers to the loop on this stack frame, so it is cleared as soon as the loop
    // returns.
    m_runModal = [](LogController& controller) {
        QEventLoop loop;
        controller.m_stopModal = [&loop] { loop.quit(); };
        controller.m_logWindow->setWindowModality(Qt::ApplicationModal);
        controller.m_logWindow->show();
        loop.exec();
        controller.m_stopModal = nullptr;
    };
    loadLayout(totalCount);
}

// The window has no parent, so nothing else deletes it; its views and any running animation go
// with it.
LogController::~LogController() { delete m_logWindow; }

void LogController::loadLayout(qsizetype totalCount) {
    const auto L = [this](const char* key) { return m_bundle.localizedString(QString::fromLatin1(key)); };
    m_logWindow = new QWidget(nullptr, Qt::Window);
    m_logWindow->setObjectName(QStringLiteral("logWindow"));
    m_logWindow->setWindowTitle(L("LogTitle"));
    // Close requests are caught here, since their effect depends on the view being shown.
    m_logWindow->installEventFilter(this);
    auto* outer = new QVBoxLayout(m_logWindow);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(m_logWindow);
    outer->addWidget(m_views);

    m_progressView = new QWidget;
    {
        auto* v = new QVBoxLayout(m_progressView);
        m_progressTitle = new QLabel(m_progressView);
        QFont bold = m_progressTitle->font();
        bold.setBold(true);
        m_progressTitle->setFont(bold);
        m_progressIndicator = new QProgressBar(m_progressView);
        m_progressIndicator->setTextVisible(false);
        m_progressDetails = new QLabel(m_progressView);
        // Plain text keeps a name containing markup characters from being read as rich text.
        m_progressDetails->setTextFormat(Qt::PlainText); // the city being updated
        v->addWidget(m_progressTitle);
        v->addWidget(m_progressIndicator);
        v->addWidget(m_progressDetails);
        // The height is fixed from the layout's hint, because the window's own limits are derived
        // from this view further down.
        m_progressView->setFixedHeight(v->sizeHint().height());
        m_progressView->setMinimumWidth(420);
    }
    m_logView = new QWidget;
    {
        auto* v = new QVBoxLayout(m_logView);
        auto* grid = new QGridLayout;
        for (int i = 0; i < 3; ++i) {
            m_logLabels[i] = new QLabel(L(i == 0 ? "LogLabel1" : i == 1 ? "LogLabel2" : "LogLabel3"), m_logView);
            m_logSummaries[i] = new QLabel(m_logView);
            grid->addWidget(m_logLabels[i], i, 0, Qt::AlignRight);
            grid->addWidget(m_logSummaries[i], i, 1);
        }
        grid->setColumnStretch(1, 1);
        v->addLayout(grid);
        m_logDetails = new QTextEdit(m_logView);
        m_logDetails->setReadOnly(true);
        v->addWidget(m_logDetails, 1);
        auto* bottom = new QHBoxLayout;
        m_actions = new QToolButton(m_logView);
        m_actions->setText(L("LogActions"));
        m_actions->setPopupMode(QToolButton::InstantPopup);
        m_actionsMenu = new QMenu(m_actions);
        // The order of these three actions matters: showLog finds the explanation by its position,
        // index 1, and removes either it or the in-use switch.
        m_sortByCountry = m_actionsMenu->addAction(L("SortCitiesByCountry"));
        m_sortByCountry->setCheckable(true);
        // Stands in for the in-use switch while no changed location is in use.
        m_actionsMenu->addAction(L("InUseExplanation"))->setEnabled(false);
        m_listUsedFirst = m_actionsMenu->addAction(L("ListUsedFirst"));
        m_listUsedFirst->setCheckable(true);
        m_actions->setMenu(m_actionsMenu);
        m_logOK = new QPushButton(L("OK"), m_logView);
        bottom->addWidget(m_actions);
        bottom->addStretch();
        bottom->addWidget(m_logOK);
        v->addLayout(bottom);
        m_logView->resize(520, 380);
        m_logView->setMinimumSize(420, 260);
        QObject::connect(m_sortByCountry, &QAction::triggered, this, &LogController::onSortCitiesByCountry);
        QObject::connect(m_listUsedFirst, &QAction::triggered, this, &LogController::onListUsedFirst);
        QObject::connect(m_logOK, &QPushButton::clicked, this, &LogController::onLogOK);
    }
    m_noChangeView = new QWidget;
    {
        auto* v = new QVBoxLayout(m_noChangeView);
        auto* message = new QLabel(L("NoChangeMessage"), m_noChangeView);
        message->setWordWrap(true);
        m_noChangeOK = new QPushButton(L("OK"), m_noChangeView);
        v->addWidget(message);
        auto* bottom = new QHBoxLayout;
        bottom->addStretch();
        bottom->addWidget(m_noChangeOK);
        v->addLayout(bottom);
        m_noChangeView->setFixedSize(360, v->sizeHint().height() + 20);
        QObject::connect(m_noChangeOK, &QPushButton::clicked, this, &LogController::onLogOK);
    }
    // The views were made without a parent; adding them hands their ownership to the stack.
    for (QWidget* view : {m_progressView, m_logView, m_noChangeView})
        m_views->addWidget(view);
    makeDefaultButton(*m_logWindow, *m_logOK);
    makeDefaultButton(*m_logWindow, *m_noChangeOK);
    m_views->setCurrentWidget(m_progressView);

    // Progress: as wide as the user likes, never taller.
    const QSize progress = m_progressView->sizeHint().expandedTo(m_progressView->minimumSize());
    m_logWindow->setMinimumSize(progress);
    m_logWindow->setMaximumSize(10000, progress.height());
    m_logWindow->resize(progress);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred first, then raised by its own height but not above the usable area. On a screen
        // with 800 usable pixels from 0, a window 80 high is centred at 360 and moved to 280.
        QRect frame(QPoint(), progress);
        frame.moveCenter(screen->availableGeometry().center());
        // A little above the middle, where the eye looks first.
        m_logWindow->move(frame.left(), std::max(screen->availableGeometry().top(), frame.top() - progress.height()));
    }
    // The total should be above zero, as a range of 0 to 0 turns the bar into a busy indicator;
    // the updater opens this window only when it has records.
    m_progressIndicator->setRange(0, int(totalCount));
    m_progressIndicator->setValue(0);
    m_progressIndicator->setFocus();
}

QWidget* LogController::currentView() const { return m_views->currentWidget(); }
QString LogController::progressTitle() const { return m_progressTitle->text(); }
QString LogController::progressDetails() const { return m_progressDetails->text(); }
QStringList LogController::summary() const {
    return {m_logSummaries[0]->text(), m_logSummaries[1]->text(), m_logSummaries[2]->text()};
}

void LogController::setTitle(const QString& title) {
    m_progressTitle->setText(title);
    // Painted at once, because the records are applied on the same thread and an ordinary update
    // would wait for the next round of events.
    m_progressTitle->repaint();
}

void LogController::setDetails(const QString& details, const QString& format) {
    m_progressDetails->setText(formatText(format, {details}));
    m_progressDetails->repaint();
}

void LogController::incrementProgressIndicator() {
    m_progressIndicator->setValue(m_progressIndicator->value() + 1);
}

LogOrder LogController::order() const {
    // Read afresh from the preferences at each call, so a switch must be stored before anything is
    // sorted by it.
    return {m_preferences.boolForKey(key::SortCitiesByCountryInLog), m_preferences.boolForKey(key::ListUsedFirstInLog)};
}

void LogController::rebuildDetails() {
    buildLogDetails(*m_logDetails->document(), m_logData, m_bundle);
    // Back to the top, so the rebuilt list is read from its beginning.
    m_logDetails->moveCursor(QTextCursor::Start);
}

// Swaps the content and animates the window to the new view's size, keeping its top edge
// and either its horizontal centre or its left edge.
void LogController::switchTo(QWidget* view, bool keepCentre) {
    const QRect from = m_logWindow->geometry();
    // A view not shown yet may have a size below its minimum, so the larger of the two is used.
    const QSize size = view->size().expandedTo(view->minimumSize());
    QRect to(from.topLeft(), size);
    // Half the difference in width is added to the left edge: from 500 wide at 100 to 360 wide
    // gives 100 + 70 = 170. A wider view gives a negative shift and moves the edge left.
    if (keepCentre)
        to.moveLeft(from.left() + int(std::lround((from.width() - size.width()) / 2.0)));
    m_views->setCurrentWidget(view);
    // With no duration, or with the window hidden, the final geometry is set directly.
    if (m_resizeDuration <= 0 || !m_logWindow->isVisible()) {
        m_logWindow->setGeometry(to);
        return;
    }
    // The animation deletes itself when it ends, and belongs to the window in case that goes
    // first.
    auto* animation = new QPropertyAnimation(m_logWindow, "geometry", m_logWindow);
    animation->setDuration(m_resizeDuration);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LogController::showLog() {
    // The cleanup comes before the summary, so both the counts and the choice of view rest on the
    // tidied data.
    cleanupLogData(m_logData, order());
    const LogSummary summary = logSummary(m_logData, m_bundle);
    for (int i = 0; i < 3; ++i)
        m_logSummaries[i]->setText(summary.lines.value(i));
    if (summary.total < 1) {
        // The progress view's size limits must be lifted first, or the window could not grow to
        // the height of the next view.
        m_logWindow->setMinimumSize(0, 0);
        m_logWindow->setMaximumSize(10000, 10000);
        // New window flags re-create the window hidden: show it again where it was.
        const bool visible = m_logWindow->isVisible();
        const QRect geometry = m_logWindow->geometry();
        // The title bar stays but loses its close, minimize and maximize buttons, which leaves the
        // OK button as the visible way out.
        m_logWindow->setWindowFlags((m_logWindow->windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                                    ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
        m_logWindow->setGeometry(geometry);
        if (visible)
            m_logWindow->show();
        switchTo(m_noChangeView, true);
        m_logWindow->setFixedSize(m_noChangeView->size());
        m_noChangeOK->setFocus();
    } else {
        rebuildDetails();
        if (VLOperatingSystem::isLower10_7())
            m_actions->setFixedWidth(m_actions->sizeHint().width() + 12);
        const LogOrder current = order();
        // Setting the checks from code does not run the handlers, which listen to triggered() and
        // not toggled().
        m_listUsedFirst->setChecked(current.listUsedFirst);
        m_sortByCountry->setChecked(current.sortCitiesByCountry);
        // Exactly one of the pair stays in the menu: the working switch when some changed location
        // is in use, otherwise the disabled explanation.
        m_actionsMenu->removeAction(summary.inUse > 0 ? m_actionsMenu->actions().value(1) : m_listUsedFirst);
        m_logWindow->setMinimumSize(m_logView->minimumSize());
        m_logWindow->setMaximumSize(10000, 10000);
        switchTo(m_logView, false);
        m_logOK->setFocus();
    }
    // By default this returns only after the user has confirmed. Without a function set, showLog
    // returns at once and leaves the window open.
    if (m_runModal)
        m_runModal(*this);
}

void LogController::onSortCitiesByCountry() {
    // Stored before sorting, because order() reads the preference and not the menu's check mark.
    m_preferences.setBool(key::SortCitiesByCountryInLog, m_sortByCountry->isChecked());
    sortLogCities(m_logData, order());
    rebuildDetails();
}

void LogController::onListUsedFirst() {
    m_preferences.setBool(key::ListUsedFirstInLog, m_listUsedFirst->isChecked());
    // This switch affects both lists, so cities and time zones are sorted again; the country
    // switch touches the cities alone.
    sortLogCities(m_logData, order());
    sortLogTimeZones(m_logData, order(), false);
    rebuildDetails();
}

// A close from the title bar or the window manager is the OK of the log; while the records
// are still being applied there is nothing to close yet.
bool LogController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_logWindow || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    if (m_views->currentWidget() == m_progressView)
        event->ignore();
    else
        onLogOK();
    // Handled here in both cases, so the event does not reach the window's own close handling.
    return true;
}

void LogController::onLogOK() {
    // Set only during the default modal run. Quitting just marks the loop to end, so the window is
    // hidden below before showLog returns to its caller.
    if (m_stopModal)
        m_stopModal();
    m_logWindow->hide();
}

} // namespace hrl
