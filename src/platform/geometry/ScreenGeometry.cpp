/*
 * Converts rectangles between Qt's y-down pixels and the y-up system by flipping around the
 * primary screen's height, which is read anew for each conversion.
 */
#include "platform/geometry/ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace hrl {

double primaryScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

// On a screen 1080 high, y 100 and height 200 give 1080 - 300 = 780; qtRect turns 780 back into
// 100.
Rect designRect(const QRect& r) {
    return Rect{{double(r.x()), primaryScreenHeight() - (r.y() + r.height())},
                {double(r.width()), double(r.height())}};
}

QRect qtRect(const Rect& r) {
    // The size is rounded apart from the position, so moving a window by a fraction cannot resize
    // it.
    const int w = int(std::lround(r.size.width));
    const int h = int(std::lround(r.size.height));
    const int x = int(std::lround(r.origin.x));
    const int y = int(std::lround(primaryScreenHeight() - (r.origin.y + r.size.height)));
    return QRect(x, y, w, h);
}

std::optional<Rect> visibleFrame(const QScreen* screen) {
    if (!screen)
        return std::nullopt;
    return designRect(screen->availableGeometry());
}

Rect windowFrame(const QWidget& window) { return designRect(window.geometry()); }

void setWindowFrame(QWidget& window, const Rect& frame) { window.setGeometry(qtRect(frame)); }

} // namespace hrl
