#pragma once

#include "platform/geometry/Geometry.h"

#include <QString>
#include <optional>
#include <span>

namespace hrl {

// One screen in the y-up system: its whole area, the part windows may use (without panels)
// and its name, which identifies it while it is connected. The primary screen comes first.
struct ScreenArea {
    QString name;
    Rect frame;
    Rect visibleFrame;
};

// True when both rectangles have an area and overlap (touching edges do not count).
bool rectsIntersect(const Rect& a, const Rect& b);

// The working area of a screen: the screen named `displayName` when given and connected,
// else `windowScreen`, else the first one; zero without screens. Its top is lowered to the
// top of the visible area (the top panel is cut off); the other edges stay the screen's.
Rect screenFrame(std::span<const ScreenArea> screens, const QString& displayName,
                 const QString& windowScreen);

// The strip of the primary screen above its visible area; {0, 1, 0, 0} without screens.
Rect menuBarFrame(std::span<const ScreenArea> screens);

// The highest top of any screen's visible area (0 at least).
double screensMaxY(std::span<const ScreenArea> screens);

// Where one step of a window drag puts a window of `size` that the pointer wants at
// `wanted`: it never slides under the top strip `strip` unless it passes through it towards
// a screen above it (any screen after the first). x is never limited.
Point dragStepOrigin(Point wanted, Size size, const Rect& strip, double maxY,
                     std::span<const ScreenArea> screens);

// Where a window released at `frame` settles: one left wholly within the strip's height band
// and touching no other screen drops to just below the strip.
Point releasedOrigin(const Rect& frame, const Rect& strip, std::span<const ScreenArea> screens);

// The first palette frame: 10 x 10, 5 points in from the top-left corner of the primary
// screen's visible area (a zero area without screens).
Rect seedPaletteFrame(std::optional<Rect> primaryVisibleFrame);

// One step of a resize by the grip at the bottom-right corner: the pointer moved by (dx, dy)
// (dy > 0: downwards); the size stays within min ... max and the top-left corner stays put.
Rect resizedFrame(const Rect& frame, Size min, Size max, double dx, double dy);

} // namespace hrl
