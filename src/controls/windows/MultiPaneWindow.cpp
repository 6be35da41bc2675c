#include "controls/windows/MultiPaneWindow.h"

#include "controls/windows/VLToolbar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

namespace hrl {

VLToolbar* windowToolbar(const QMainWindow& window) {
    return window.findChild<VLToolbar*>(QString(), Qt::FindDirectChildrenOnly);
}

double toolbarHeight(const QMainWindow& window) {
    const VLToolbar* toolbar = windowToolbar(window);
    if (!toolbar || !toolbar->isVisibleTo(&window))
        return 0;
    // The bar is laid out at its preferred height; before the window is first laid out its
    // geometry is not yet known, the preferred height is.
    return toolbar->sizeHint().height();
}

void resizeWindowToSize(QMainWindow& window, const Size& size) {
    const double h = size.height + toolbarHeight(window);
    // In the y-up system the origin moves by (old height - h); in Qt's the top-left stays.
    const QRect content = window.geometry();
    window.setGeometry(content.x(), content.y(), int(size.width), int(h));
}

QWidget* attachedSheet(const QWidget& window) {
    for (QObject* child : window.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w->isWindow() && w->isVisible() && w->windowModality() == Qt::WindowModal)
            return w;
    }
    return nullptr;
}

void centerOrderFront(QWidget& window, bool center) {
    if (center) {
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = window.frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window.move(frame.topLeft());
        }
    }
    QWidget* sheet = attachedSheet(window);
    window.show();
    window.raise();
    if (!sheet) {
        window.activateWindow();
        return;
    }
    sheet->raise();
    sheet->activateWindow();
}

bool applicationIsActive() { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

void activateApplication() {
    QWidget* target = QApplication::activeWindow();
    if (!target) {
        const auto windows = QApplication::topLevelWidgets();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            // A floating palette never takes the keyboard: asking it to would only complain.
            if ((*it)->isVisible() && !(*it)->isMinimized() &&
                !(*it)->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
                target = *it;
                break;
            }
    }
    if (target) {
        target->raise();
        target->activateWindow();
    }
}

} // namespace hrl
