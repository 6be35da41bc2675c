#pragma once

#include "platform/plist/Color.h"

#include <QImage>
#include <optional>

namespace hrl {

// The small analog face of the menu-bar item, (21 + xOffset) x 22 points: a 15-point dial at
// (xOffset + 3, 3), hands from the centre (xOffset + 10, 10) and a centre dot. Angles are in
// degrees, counter-clockwise from the positive x axis.
struct MenuBarFace {
    double xOffset = 0;
    // Fill and frame derive from it; none draws the plain white dial with a grey frame.
    std::optional<RGBA> labelColor;
    bool beats = false;
    double hourAngle = 0;   // hand of length 4 (the one beats hand)
    double minuteAngle = 0; // hand of length 6; none for beats
};

// Draws the images of the menu-bar item: the label images and faces of the clock faces'
// module. `scale` is the device pixel ratio of the result (1 and 2).
class MenuBarImageSource {
public:
    virtual ~MenuBarImageSource() = default;
    // A label pill of (11 + xOffset) x 10 points in `color`, x margin 2, y margin 1, moved
    // right by `xOffset`.
    virtual QImage labelImage(const RGBA& color, double xOffset, qreal scale) = 0;
    virtual QImage clockFace(const MenuBarFace& face, qreal scale) = 0;
};

} // namespace hrl
