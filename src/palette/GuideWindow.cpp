/*
 * Shows a guide as one flat white fill, painted by a child view that is stretched over the popup
 * window when built and again on resize.
 */
#include "GuideWindow.h"

#include <QPaintEvent>
#include <QPainter>

namespace hrl {

void GuideView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Source mode replaces the old pixels, so repeated repaints do not pile the translucent fill
    // up into a denser one.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(event->rect(), PopupWindow::fill(1, 1, 1, 0.8));
}

GuideWindow::GuideWindow(const Rect& frame) : PopupWindow(frame), m_view(new GuideView(this)) {
    m_view->setGeometry(rect());
}

void GuideWindow::resizeEvent(QResizeEvent* event) {
    m_view->setGeometry(rect());
    PopupWindow::resizeEvent(event);
}

} // namespace hrl
