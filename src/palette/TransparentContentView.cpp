/*
 * Draws the overlay's frame and fill, both for the view itself and for faces that need the same
 * picture beneath them. paintEvent and paintBackdrop both end in paintArea, so the two match, and
 * shade picks translucent or opaque colours from m_opaque.
 */
#include "TransparentContentView.h"

#include <QPaintEvent>
#include <QPainter>

namespace hrl {

namespace {

void frameRect(QPainter& p, const QRect& r, const QColor& c) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), c);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), c);
}

} // namespace

QColor translucentOrOverGrey(double r, double g, double b, double alpha, bool opaque) {
    if (!opaque)
        return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
    // Blends each channel with 0.5 by hand: white at alpha 0.3 gives 0.5 + 0.3 * 0.5 = 0.65.
    auto over = [alpha](double c) { return float(0.5 + alpha * (c - 0.5)); };
    return QColor::fromRgbF(over(r), over(g), over(b), 1.0f);
}

TransparentContentView::TransparentContentView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void TransparentContentView::setOpaqueBackdrop(bool opaque) {
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    update();
}

QColor TransparentContentView::shade(double white, double alpha) const {
    return translucentOrOverGrey(white, white, white, alpha, m_opaque);
}

void TransparentContentView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintArea(p, event->rect());
}

void TransparentContentView::paintBackdrop(QPainter& painter, const QRect& area, QPoint origin) const {
    // The origin is the face's position in this view. With origin (10, 20), the face's (0, 0)
    // shows the view's (10, 20). The shift is undone afterwards for the caller's further painting.
    painter.translate(-origin);
    paintArea(painter, area.translated(origin));
    painter.translate(origin);
}

void TransparentContentView::paintArea(QPainter& p, const QRect& area) const {
    // Source mode replaces the pixels; blending would make the translucent white denser with each
    // repaint.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect bounds = rect();
    const QRect inner = bounds.adjusted(2, 2, -2, -2);
    // An area clear of the two frame lines needs only the fill.
    if (inner.contains(area)) {
        p.fillRect(area, shade(1.0, 0.3));
    } else {
        frameRect(p, bounds, shade(0.6, 0.3));
        frameRect(p, bounds.adjusted(1, 1, -1, -1), shade(0.9, 0.5));
        p.fillRect(inner, shade(1.0, 0.3));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace hrl
