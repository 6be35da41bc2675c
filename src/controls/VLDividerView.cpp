#include "VLDividerView.h"

#include <QLinearGradient>
#include <QPainter>

namespace hrl {

namespace {

// A gradient along the line whose grey levels are the opacity of `color`.
QLinearGradient fade(const QRectF& r, bool horizontal, const QColor& color,
                     std::initializer_list<std::pair<double, double>> stops) {
    QLinearGradient g = horizontal ? QLinearGradient(r.topLeft(), r.topRight())
                                   : QLinearGradient(r.bottomLeft(), r.topLeft());
    for (const auto& [at, level] : stops) {
        QColor c = color;
        c.setAlphaF(level);
        g.setColorAt(at, c);
    }
    return g;
}

} // namespace

void VLDividerView::paintEvent(QPaintEvent*) {
    const double w = width(), h = height();
    const bool horizontal = w >= h;
    const double cut = h / 2;
    QRectF first, second;
    if (horizontal) {
        // The top half is the dark line, the bottom half the light one.
        first = QRectF(0, 0, w, cut);
        second = QRectF(0, cut, w, h - cut);
    } else {
        // Cut from the right edge by half the height: the whole width for a thin divider.
        const double sliceWidth = std::min(w, cut);
        first = QRectF(w - sliceWidth, 0, sliceWidth, h);
    }
    QPainter p(this);
    if (horizontal) {
        p.fillRect(first, fade(first, true, Qt::black, {{0, 0}, {0.45, 0.2}, {0.55, 0.2}, {1, 0}}));
        p.fillRect(second, fade(second, true, Qt::white, {{0, 0}, {0.4, 0.7}, {0.6, 0.7}, {1, 0}}));
    } else {
        p.fillRect(first, fade(first, false, Qt::black, {{0, 0}, {0.2, 0.2}, {0.8, 0.2}, {1, 0}}));
    }
}

} // namespace hrl
