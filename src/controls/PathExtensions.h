#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace hrl {

// Paths are built in y-up coordinates (the numbers of the layouts) and flipped once where
// they are drawn (see flippedPath). Angles are in degrees, counter-clockwise in y-up.

// Appends an arc of the circle, joined by a straight line to what the path holds (or
// starting a new subpath when the path is empty).
void appendArc(QPainterPath& path, QPointF centre, double radius, double startDegrees, double endDegrees);

// A rounded rectangle of radius min(xRadius, half the smaller side); a plain rectangle
// when xRadius is not above 0. The y radius is not used: the corners are circular.
QPainterPath vl_bezierPathWithRoundedRect(const QRectF& rect, double xRadius, double yRadius);
// Appends four quarter arcs of radius r about the rectangle inset by r, and closes.
void vl_appendBezierPathWithRoundedRect(QPainterPath& path, const QRectF& rect, double radius);

// A pill: the rectangle with semicircular ends of radius h / 2 (nothing when h <= 0).
QPainterPath bezierPathWithLabelInRect(const QRectF& rect);
void appendBezierPathWithLabelInRect(QPainterPath& path, const QRectF& rect);

// The y-up path in the Qt coordinates of an area `height` high.
QPainterPath flippedPath(const QPainterPath& path, double height);
// The y-up rectangle in the same Qt coordinates.
inline QRectF flippedRect(const QRectF& r, double height) {
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}
inline QPointF flippedPoint(QPointF p, double height) { return QPointF(p.x(), height - p.y()); }

} // namespace hrl
