/*
 * Turns Qt's screens and points, whose y grows downwards, into the y-up system.
 */
#include "ScreenAreas.h"

#include "platform/geometry/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace hrl {

std::vector<ScreenArea> currentScreenAreas() {
    std::vector<ScreenArea> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    auto add = [&areas](const QScreen* s) {
        areas.push_back({s->name(), designRect(s->geometry()), designRect(s->availableGeometry())});
    };
    // The primary may be null; the loop below skips it so that it is not listed twice.
    if (primary)
        add(primary);
    for (const QScreen* s : QGuiApplication::screens())
        if (s != primary)
            add(s);
    return areas;
}

Point designPoint(const QPoint& global) {
    // With a primary height of 1080, a y of 200 becomes 880.
    return Point{double(global.x()), primaryScreenHeight() - global.y()};
}

} // namespace hrl
