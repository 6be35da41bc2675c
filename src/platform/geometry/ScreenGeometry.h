#pragma once

#include "platform/geometry/Geometry.h"

#include <QRect>
#include <optional>

class QScreen;
class QWidget;

namespace hrl {

// Where the design's y-up geometry meets Qt: y_qt = primaryScreenHeight - (y + h).
double primaryScreenHeight();
Rect designRect(const QRect& qtRect);
QRect qtRect(const Rect& designRect);

// The part of a screen that windows may use (without panels and docks), y-up; nothing
// when there is no screen.
std::optional<Rect> visibleFrame(const QScreen* screen);

// A top-level window's rectangle, y-up. It is the window's own area: a Linux window
// manager draws its title bar outside of it, so what is stored and restored stays the same
// size whatever the decorations.
Rect windowFrame(const QWidget& window);
void setWindowFrame(QWidget& window, const Rect& frame);

} // namespace hrl
