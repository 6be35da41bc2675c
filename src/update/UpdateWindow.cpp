/*
 * Shows a parentless dialog and turns its close event into either a click of the registered button
 * or the closing signal.
 */
#include "UpdateWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace hrl {

UpdateWindow::UpdateWindow(const QString& title) : QWidget(nullptr, Qt::Dialog) {
    setWindowTitle(title);
    // Closing only hides the window; whoever made it still has to delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void UpdateWindow::center() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void UpdateWindow::centerAndShow() {
    center();
    show();
    raise();
    activateWindow();
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    // The pointer clears itself when the button is destroyed, and closing then sends the signal
    // again.
    if (m_closeButton) {
        if (!m_closeButton->isEnabled()) {
            event->ignore();
            return;
        }
        event->accept();
        m_closeButton->click();
        return;
    }
    Q_EMIT windowWillClose();
    event->accept();
}

} // namespace hrl
