#include "AnalogDialGeometry.h"

#include <QtMath>
#include <cmath>

namespace hrl {

AnalogDialGeometry analogDialGeometry(QSizeF bounds, double t, double m, double s, bool beats) {
    AnalogDialGeometry g;
    const double side = 100 * s;
    g.dial = QRectF(bounds.width() / 2 - 50 * s, bounds.height() - t - m - side, side, side);
    g.centre = g.dial.center();
    const int n = beats ? 10 : 12;
    for (int i = 0; i < n; ++i) {
        if (!beats && i == 6)
            continue; // six o'clock stays free for the AM/PM mark
        const double a = qDegreesToRadians(90.0 - i * 360.0 / n);
        g.ticks.push_back(g.centre + 42 * s * QPointF(std::cos(a), std::sin(a)));
    }
    g.tickDiameter = 5 * s;
    g.centreDiameter = 8 * s;
    g.tail = 12 * s;
    return g;
}

HandShape handShape(Hand hand, double s) {
    switch (hand) {
    case Hand::Day:
    case Hand::Hour:
        return {4 * s, 30 * s};
    case Hand::Minute:
        return {3 * s, 45 * s};
    case Hand::Second:
        return {0.5 * s, 47 * s};
    }
    return {0, 0};
}

double handAngle(Hand hand, int seconds) {
    const int h = seconds / 3600, r = seconds - 3600 * h, mn = r / 60, sc = r - 60 * mn;
    switch (hand) {
    case Hand::Day:
        return 90 - 360.0 * seconds / 86400;
    case Hand::Hour:
        return 90 - (h / 12.0 * 360 + 30.0 * mn / 60);
    case Hand::Minute:
        return 90 - mn / 60.0 * 360;
    case Hand::Second:
        return 90 - sc / 60.0 * 360;
    }
    return 90;
}

} // namespace hrl
