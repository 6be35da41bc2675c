#pragma once

#include "platform/geometry/Geometry.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace hrl {

// Anchoring the palette to a corner of its working area while it is dragged, in the y-up
// system. An anchor is one horizontal and one vertical bit, or 0 for none.
namespace anchoring {

enum Bit : qint64 {
    Left = 1,
    HorizontalCentre = 2,
    Right = 4,
    Bottom = 8,
    VerticalCentre = 16,
    Top = 32,
};

// The marker's radius: a quarter disc of 40 points in the anchored corner.
inline constexpr double kMarkerRadius = 40;
// The offset from an edge the anchor does not name.
inline constexpr double kUnanchoredOffset = 5.0;

// The corner of `screen` nearest to `window` (only 9, 12, 33 or 36): ties go to the left and
// the top, and a window that sticks out counts by its distance.
qint64 nearestAnchorInScreen(const Rect& window, const Rect& screen);

// The window's distances from the anchored left/right and bottom/top edges; negative when it
// sticks out; 5.0 for an axis the anchor does not name.
double horizontalOffset(const Rect& window, const Rect& screen, qint64 anchor);
double verticalOffset(const Rect& window, const Rect& screen, qint64 anchor);

// The guides show while the palette is as far from one anchored edge as from the other.
inline bool guidesShown(double horizontal, double vertical) {
    return horizontal == vertical && horizontal >= 0 && vertical >= 0;
}
// The 1-point lines across the working area along the palette's anchored edges, `d` in from
// them; zero for an axis the anchor does not name.
Rect horizontalGuideAtOffset(const Rect& screen, qint64 anchor, double d);
Rect verticalGuideAtOffset(const Rect& screen, qint64 anchor, double d);

// The marker window's frame: `radius` square in a corner, twice that along a centred axis.
Rect anchorWindowFrame(const Rect& screen, double radius, qint64 anchor);
// The disc's centre in the marker's bounds.
Point markerCentre(const Rect& bounds, qint64 anchor);

// The key hint: how to anchor, or (anchored) how to lock or unlock and how to let go.
// `keys` holds the anchor key's and the lock key's names; anything else reads as empty names.
QString hintMessage(qint64 anchor, bool locked, const QStringList& keys);

// A rectangle of `size` centred in `screen`.
Rect centredIn(Size size, const Rect& screen);

} // namespace anchoring
} // namespace hrl
