/*
 * Keeps a click-through window's shape and colours in step with the compositor. With a compositor
 * the window has no mask and fills keep their alpha; without one the subclass's shape becomes the
 * mask and fills turn opaque.
 */
#include "PopupWindow.h"

#include "TransparentContentView.h"

#include "platform/geometry/ScreenGeometry.h"
#include "platform/windows/WindowSystem.h"

namespace hrl {

PopupWindow::PopupWindow(const Rect& frame)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // While this constructor runs, the virtual opaqueShape call reaches the base version, so a
    // subclass's shape only counts from a later applyShape.
    setFrame(frame);
    connect(&windowSystem(), &WindowSystem::compositorChanged, this, [this] {
        applyShape();
        update();
    });
}

Rect PopupWindow::frame() const {
    return windowFrame(*this);
}

void PopupWindow::setFrame(const Rect& frame) {
    setWindowFrame(*this, frame);
    applyShape();
}

bool PopupWindow::opaqueFills() {
    return !windowSystem().compositorActive();
}

QColor PopupWindow::fill(double r, double g, double b, double alpha) {
    return translucentOrOverGrey(r, g, b, alpha, opaqueFills());
}

void PopupWindow::applyShape() {
    const QRegion shape = opaqueFills() ? opaqueShape() : QRegion();
    if (shape.isEmpty())
        clearMask();
    else
        setMask(shape);
}

void PopupWindow::resizeEvent(QResizeEvent* event) {
    // The shape may depend on the size, so the mask is worked out anew.
    applyShape();
    QWidget::resizeEvent(event);
}

} // namespace hrl
