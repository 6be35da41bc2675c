/*
 * Builds rounded rectangles and pill-shaped label outlines from arcs, and mirrors finished paths
 * vertically. Angles are in degrees and grow from the x axis towards larger y, so the shapes read
 * as y-up; flippedPath converts them for y-down drawing. Both outlines rely on appendArc joining
 * its arc to the current point with a straight line, which draws the sides.
 */
#include "PathExtensions.h"

#include <QTransform>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace hrl {

void appendArc(QPainterPath& path, QPointF centre, double radius, double startDegrees, double endDegrees) {
    const double a = qDegreesToRadians(startDegrees);
    const QPointF start(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    // arcTo would otherwise draw a line from the origin to the arc's start.
    if (path.elementCount() == 0)
        path.moveTo(start);
    // Qt's angles turn the other way round in these y-up numbers.
    path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), -startDegrees,
               -(endDegrees - startDegrees));
}

// The radius is limited to half the shorter side: 8 in a 30 by 10 rectangle becomes 5. The
// vertical radius is ignored.
QPainterPath vl_bezierPathWithRoundedRect(const QRectF& rect, double xRadius, double /*yRadius*/) {
    QPainterPath path;
    if (xRadius > 0)
        vl_appendBezierPathWithRoundedRect(
            path, rect, std::min(xRadius, std::min(rect.width(), rect.height()) / 2));
    else
        path.addRect(rect);
    return path;
}

// Uses r as given, so the caller must keep it within half the shorter side.
void vl_appendBezierPathWithRoundedRect(QPainterPath& path, const QRectF& rect, double r) {
    const QRectF inset = rect.adjusted(r, r, -r, -r);
    // Starts on the right edge at its low-y end; the line to the first arc then draws that edge.
    path.moveTo(inset.right() + r, inset.top());
    appendArc(path, {inset.right(), inset.bottom()}, r, 0, 90);
    appendArc(path, {inset.left(), inset.bottom()}, r, 90, 180);
    appendArc(path, {inset.left(), inset.top()}, r, 180, 270);
    appendArc(path, {inset.right(), inset.top()}, r, 270, 360);
    path.closeSubpath();
}

QPainterPath bezierPathWithLabelInRect(const QRectF& rect) {
    QPainterPath path;
    appendBezierPathWithLabelInRect(path, rect);
    return path;
}

void appendBezierPathWithLabelInRect(QPainterPath& path, const QRectF& rect) {
    const double h = rect.height();
    // Written as a negation so that a NaN height is turned away along with zero and negative ones.
    if (!(h > 0))
        return;
    const double r = h / 2, x = rect.x(), y = rect.y(), w = rect.width();
    path.moveTo(x + r, y + h);
    appendArc(path, {x + r, y + r}, r, 90, 270);
    // Ends at 450, not 90, so the sweep stays at +180 and the right cap bulges outwards.
    appendArc(path, {x + w - r, y + r}, r, 270, 450);
    path.closeSubpath();
}

QPainterPath flippedPath(const QPainterPath& path, double height) {
    // Maps y to height - y: with a height of 100, 30 becomes 70.
    return QTransform(1, 0, 0, -1, 0, height).map(path);
}

} // namespace hrl
