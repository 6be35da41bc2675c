#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace hrl {

// Where an analog face puts its dial, in y-up points of its bounds, for frame thickness t,
// margin m and dial scale s.
struct AnalogDialGeometry {
    QRectF dial;                 // the square of side 100 s touching the top margin
    QPointF centre;
    std::vector<QPointF> ticks;  // dot centres, on a circle of radius 42 s
    double tickDiameter = 0;     // 5 s
    double centreDiameter = 0;   // 8 s
    double tail = 0;             // every hand starts 12 s behind the centre
};
AnalogDialGeometry analogDialGeometry(QSizeF bounds, double t, double m, double s, bool beats);

// The hands: line width and length in points at dial scale s.
enum class Hand { Day, Hour, Minute, Second };
struct HandShape {
    double width, length;
};
HandShape handShape(Hand hand, double s);
// The angle of a hand in y-up degrees (90 = twelve o'clock) at `seconds` since midnight.
double handAngle(Hand hand, int seconds);

} // namespace hrl
