#pragma once

#include "platform/geometry/Geometry.h"

// Where the DST rules panel first shows beside the city sheet, in y-up screen coordinates.
namespace hrl {

// The part of the span [x, x + width] that lies within the screen's [minX, maxX], as a
// fraction of the width.
double visibleFraction(double x, double width, const Rect& screen);

// Right of the sheet overlapping it by 5 points when that fits the screen `screen`, else left
// of it likewise, else 4 points inside the screen edge on the side that shows more of it;
// 5 points above the sheet's bottom edge.
Point rulesPanelOrigin(const Rect& screen, const Rect& sheet, double width);

// The frame moved as little as needed to lie within the screen (its left and top edges
// win when it is larger).
Rect rectConstrainedToScreen(const Rect& frame, const Rect& screen);

} // namespace hrl
