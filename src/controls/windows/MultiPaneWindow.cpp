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

QPoint centeredFrameOrigin(const QRect& frame, const QRect& window, const QRect& available) {
    // Qt keeps the frame margins it read last. Read while the window manager was still
    // building its frame (a 1×1 parent), they make the frame smaller than the window, which
    // would then open with its corner in the middle of the screen: the window is its frame.
    QRect centred = frame.contains(window) ? frame : window;
    centred.moveCenter(available.center());
    return centred.topLeft();
}

void centerOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        window.move(centeredFrameOrigin(window.frameGeometry(), window.geometry(),
                                        screen->availableGeometry()));
}

void centerOrderFront(QWidget& window, bool center) {
    if (center)
        centerOnScreen(window);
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
