/*
 * Builds the two windows of a running update: one with a moving bar during the check, and one that
 * follows a download and then turns into the offer to restart. The constructors lay out the
 * widgets and wire the buttons to callbacks that stay empty until startWithTarget stores them and
 * shows the window. After that the caller drives the download window: a maximum, then progress
 * values, then showPreparingUpdate, then showRestartView. That last step is final here, since
 * nothing shows the progress page again.
 */
#include "VLUpdateProgressController.h"

#include "UpdateWindow.h"
#include "UpdaterShell.h"
#include "VLSoftwareUpdater.h"

#include "controls/DefaultButton.h"
#include "platform/bundles/Bundle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

constexpr int kIconSize = 64;
// The bar's scale while its maximum is known.
constexpr int kSteps = 1000;

// The label starts without a parent and is adopted by the layout it is put in, so the two pages of
// the download window need one label each.
QLabel* iconView() {
    auto* icon = new QLabel;
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setPixmap(VLSoftwareUpdater::icon().pixmap(kIconSize, kIconSize));
    return icon;
}

// Icon on the left; text, bar and buttons on the right.
QVBoxLayout* iconAndColumn(QWidget* view) {
    // Giving the view to the layout's constructor installs it as the view's own layout, so the
    // view must not have one yet.
    auto* outer = new QHBoxLayout(view);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(16);
    outer->addWidget(iconView(), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);
    return column;
}

void bringForward(UpdaterShell* shell) {
    if (shell && !shell->isActive())
        shell->activateIgnoringOtherApps();
}

} // namespace

VLUpdateProgressController::VLUpdateProgressController() {
    m_window = std::make_unique<UpdateWindow>(L("SoftwareUpdate"));
    QVBoxLayout* column = iconAndColumn(m_window.get());
    auto* title = new QLabel(L("CheckingForUpdates"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    m_progressIndicator = new QProgressBar;
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMinimumWidth(260);
    column->addWidget(m_progressIndicator);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_cancel = new QPushButton(L("Cancel"));
    row->addWidget(m_cancel);
    column->addLayout(row);
    // The callback is looked up at the click, not at connection time, so this can be wired before
    // startWithTarget runs. Calling an empty std::function would throw, hence the test.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

// Defined here because destroying the unique_ptr needs the full UpdateWindow type, which the
// header only declares.
VLUpdateProgressController::~VLUpdateProgressController() = default;

void VLUpdateProgressController::startWithTarget(UpdaterShell* shell,
                                                 std::function<void()> cancel) {
    m_action = std::move(cancel);
    bringForward(shell);
    // Equal minimum and maximum make QProgressBar show a busy animation instead of a fraction.
    m_progressIndicator->setRange(0, 0);
    m_window->adjustSize();
    m_window->centerAndShow();
    // Keyboard focus goes to the window itself, so a stray press of Space does not click Cancel.
    m_cancel->clearFocus();
    m_window->setFocus();
}

VLUpdateDownloadController::VLUpdateDownloadController() {
    m_window = std::make_unique<UpdateWindow>(L("SoftwareUpdate"));
    auto* stack = new QVBoxLayout(m_window.get());
    stack->setContentsMargins(0, 0, 0, 0);

    m_progressView = new QWidget;
    QVBoxLayout* column = iconAndColumn(m_progressView);
    m_progressMessage = new QLabel(L("DownloadingUpdate"));
    column->addWidget(m_progressMessage);
    m_progressIndicator = new QProgressBar;
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMinimumWidth(300);
    column->addWidget(m_progressIndicator);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_progressCancel = new QPushButton(L("Cancel"));
    row->addWidget(m_progressCancel);
    column->addLayout(row);
    stack->addWidget(m_progressView);

    m_restartView = new QWidget;
    column = iconAndColumn(m_restartView);
    auto* ready = new QLabel(L("ReadyToInstall"));
    QFont bold = ready->font();
    bold.setBold(true);
    ready->setFont(bold);
    column->addWidget(ready);
    auto* message = new QLabel(L("ReadyToInstallMessage"));
    message->setWordWrap(true);
    column->addWidget(message);
    row = new QHBoxLayout;
    row->addStretch();
    m_cancel = new QPushButton(L("Cancel"));
    m_restart = new QPushButton(L("RestartNow"));
    row->addWidget(m_cancel);
    row->addWidget(m_restart);
    column->addLayout(row);
    stack->addWidget(m_restartView);
    // Both pages share one layout and a hidden widget takes no room in it, so the adjustSize()
    // below fits the window to the progress page alone.
    m_restartView->hide();
    // Closed from its title bar the window cancels, or after staging closes without restarting.
    m_window->setCloseButton(m_progressCancel);
    makeDefaultButton(*m_window, *m_restart);

    const auto cancel = [this] {
        if (m_cancelAction)
            m_cancelAction();
    };
    connect(m_progressCancel, &QPushButton::clicked, this, cancel);
    connect(m_cancel, &QPushButton::clicked, this, cancel);
    connect(m_restart, &QPushButton::clicked, this, [this] {
        if (m_restartAction)
            m_restartAction();
    });
    m_window->adjustSize();
}

VLUpdateDownloadController::~VLUpdateDownloadController() = default;

void VLUpdateDownloadController::startWithTarget(UpdaterShell* shell, std::function<void()> cancel,
                                                 std::function<void()> restart) {
    m_cancelAction = std::move(cancel);
    m_restartAction = std::move(restart);
    setMaxProgressValue(0);
    bringForward(shell);
    m_window->centerAndShow();
    m_window->setFocus();
}

// Leaves the bar busy and the Cancel button disabled; nothing in this class enables it again.
void VLUpdateDownloadController::showPreparingUpdate() {
    m_progressMessage->setText(L("PreparingUpdate"));
    setMaxProgressValue(0);
    m_progressCancel->setEnabled(false);
}

void VLUpdateDownloadController::showRestartView(UpdaterShell* shell) {
    // Taken before the pages are swapped, because the swap can change the window's size.
    const QRect old = m_window->geometry();
    m_progressView->hide();
    m_restartView->show();
    m_window->setCloseButton(m_cancel);
    const int height = m_restartView->sizeHint().height();
    // The top edge stays where it was.
    m_window->setMinimumSize(0, 0);
    m_window->setGeometry(old.x(), old.y(), old.width(), height);
    m_restart->setFocus();
    bringForward(shell);
    m_window->raise();
    m_window->activateWindow();
}

// Read back from the bar, so it is rounded to a thousandth of the maximum: with a maximum of 3000,
// setting 1001 stores step 333 and returns 999.
double VLUpdateDownloadController::progressValue() const {
    if (m_maxProgressValue <= 0)
        return 0;
    return m_progressIndicator->value() * m_maxProgressValue / kSteps;
}

// Ignored while no maximum is known. Values outside 0 to the maximum are clamped, so a download
// longer than announced stops at a full bar.
void VLUpdateDownloadController::setProgressValue(double value) {
    if (m_maxProgressValue > 0)
        m_progressIndicator->setValue(
            int(std::clamp(value / m_maxProgressValue, 0.0, 1.0) * kSteps));
}

// Set the maximum before the value: a new maximum does not move the bar, it changes what the
// present step stands for.
void VLUpdateDownloadController::setMaxProgressValue(double value) {
    m_maxProgressValue = std::max(0.0, value);
    if (m_maxProgressValue == 0)
        m_progressIndicator->setRange(0, 0);
    else
        m_progressIndicator->setRange(0, kSteps);
}

} // namespace hrl
