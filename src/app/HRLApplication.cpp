#include "HRLApplication.h"

#include "AppController.h"
#include "DockMenuController.h"
#include "HotKeyTable.h"

#include "controls/windows/MultiPaneWindow.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Opener.h"

#include <QAction>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>
#include <unistd.h>
#include <utility>

namespace hrl {

HRLApplication::HRLApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Horalith"));
    setApplicationDisplayName(QStringLiteral("Horalith"));
    setOrganizationDomain(QStringLiteral("vellora.com"));
    setDesktopFileName(QStringLiteral(HRL_BUNDLE_ID));
    // Closing the last window leaves the clocks running; quitting is a command of its own.
    setQuitOnLastWindowClosed(false);
    // No window shows the icon before the first ones are up: reading it (and finding the
    // image readers) waits for the event loop, unless the taskbar clocks set one first.
    QTimer::singleShot(0, this, [] {
        if (windowIcon().isNull())
            WindowIconSink().setNormalApplicationIcon();
    });
}

HRLApplication::~HRLApplication() = default;

HRLHotKeyTable& HRLApplication::hotKeys() {
    if (!m_hotKeys)
        m_hotKeys = std::make_unique<HRLHotKeyTable>();
    return *m_hotKeys;
}

namespace {
bool refusedKeyEquivalent(const QAction* sender) {
    return gAppController && gAppController->ignoreKeyEquivalent(sender);
}

// The windows the last Hide minimised, until the program comes back.
QList<QPointer<QWidget>>& hiddenWindows() {
    static QList<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

void HRLApplication::hide(const QAction* sender) {
    if (refusedKeyEquivalent(sender))
        return;
    for (QWidget* w : topLevelWidgets())
        if (w->isVisible() && !w->isMinimized() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) {
            hiddenWindows() << w;
            w->showMinimized();
        }
}

bool HRLApplication::isHidden() {
    for (const QPointer<QWidget>& w : hiddenWindows())
        if (w && w->isVisible() && w->isMinimized())
            return true;
    return false;
}

void HRLApplication::unhide() {
    // Taken first: restoring a window may run the event loop.
    const QList<QPointer<QWidget>> windows = std::exchange(hiddenWindows(), {});
    for (const QPointer<QWidget>& w : windows)
        if (w && w->isVisible() && w->isMinimized()) {
            // Maximised or full-screen windows come back as they were.
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->raise();
        }
}

void HRLApplication::terminate(const QAction* sender) {
    if (refusedKeyEquivalent(sender))
        return;
    if (gAppController)
        gAppController->terminate();
    else
        QCoreApplication::quit();
}

void HRLApplication::showHelp(const QAction* sender) {
    if (refusedKeyEquivalent(sender))
        return;
    openURLString(Bundle::mainBundle().localizedString(QStringLiteral("VelloraURL")));
}

int HRLApplication::run(AppController& delegate) {
    // The session ends whatever the program is doing: it saves and quits, never asks.
    connect(this, &QGuiApplication::commitDataRequest, this,
            [&delegate](QSessionManager&) { delegate.terminateNow(); });
    // Should anything end the loop without asking, the shut-down still runs once.
    connect(this, &QCoreApplication::aboutToQuit, this, [&delegate] { delegate.applicationWillTerminate(); });

    delegate.awakeFromNib();
    delegate.applicationDidFinishLaunching();
    if (delegate.hasTerminated())
        return 0;
    return exec();
}

bool HRLApplication::isActive() const { return applicationIsActive(); }

void HRLApplication::activateIgnoringOtherApps() { activateApplication(); }

void HRLApplication::abortModal() {
    // Innermost first: a save or print dialog over the agreement, then the agreement.
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* modal = activeModalWidget();
        if (!modal)
            return;
        modal->close();
        if (modal->isVisible())
            return;
    }
}

void HRLApplication::quitEventLoop() { exit(0); }

void HRLApplication::forceTerminate() { ::_exit(0); }

} // namespace hrl
