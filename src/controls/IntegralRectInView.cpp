/*
 * Moves a rectangle into another widget's coordinates, rounds its edges outwards there and moves
 * it back by the same offset. With an offset of 10, edges 0.5 and 3.2 become 10.5 and 13.2, then
 * 10 and 14, and return as 0 and 4.
 */
#include "controls/IntegralRectInView.h"

#include <QWidget>
#include <cmath>

namespace hrl {

QRectF IntegralRectInView(const QWidget& view, const QWidget* other, const QRectF& rect) {
    const QWidget* target = other ? other : view.window();
    // mapTo accepts only an ancestor; other widgets are reached through global coordinates.
    const QPointF offset = target == &view || target->isAncestorOf(&view)
                               ? view.mapTo(target, QPointF(0, 0))
                               : target->mapFromGlobal(view.mapToGlobal(QPointF(0, 0)));
    const QRectF there = rect.translated(offset);
    if (there.isEmpty())
        return rect;
    const double left = std::floor(there.left()), top = std::floor(there.top());
    const double right = std::ceil(there.right()), bottom = std::ceil(there.bottom());
    return QRectF(left, top, right - left, bottom - top).translated(-offset);
}

} // namespace hrl
