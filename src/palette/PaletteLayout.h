#pragma once

#include "platform/geometry/Geometry.h"

#include <QtGlobal>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace hrl {

// Where the palette puts its faces and how big its window is, in the y-up system, over face
// sizes given as plain numbers. Faces are numbered by tag: in a horizontal palette tag 0 is
// the leftmost face (the first displayed clock); in a vertical one tag 0 is the bottom face
// (the last displayed clock).
namespace palette_layout {

inline constexpr double kGap = 4;        // between neighbouring faces
inline constexpr double kSideMargin = 4; // on each side across the main axis

// Start margin: top of a vertical palette, left of a horizontal one; room for the close box.
inline double startMargin(bool controlsShown) {
    return controlsShown ? 19 : 7;
}
// End margin in normal mode: bottom or right; room for the resize grip.
inline double endMargin(bool controlsShown) {
    return controlsShown ? 19 : 4;
}

// A visible clock and its face's extent along the main axis.
struct ClockExtent {
    qsizetype clock = -1;
    double extent = 0;
};

// The displayed window shortened to what fits in `available` points along the main axis:
// first at its end (never dropping `mustShow`), then at its start, keeping at least one
// clock. The first and last clock kept; nothing for an empty window.
std::optional<std::pair<qsizetype, qsizetype>> trimToFit(std::span<const ClockExtent> clocks,
                                                         double available, bool controlsShown,
                                                         qsizetype mustShow);

// How many of all visible clocks fit, trimming at the start first (never past
// `firstDisplayed`), then at the end.
qsizetype maxDisplayableClocks(std::span<const ClockExtent> clocks, double available,
                               bool controlsShown, qsizetype firstDisplayed);

// The palette's extent along the main axis around faces of these extents, in order.
double mainAxisExtent(std::span<const double> faceExtents, bool controlsShown);

struct FaceLayout {
    std::vector<Point> origins; // by tag, in the content view
    Size window;
};

// Normal mode: faces of the given sizes, by tag, stacked from the end margin (vertical) or
// the start margin (horizontal) with 4 points between them.
FaceLayout layoutFaces(std::span<const Size> sizesByTag, bool vertical, bool controlsShown);

// Rotation mode: the window around its single face, and the face's origin.
FaceLayout layoutRotationFace(Size face, bool vertical, bool controlsShown);

// The new frame of `size` that keeps the saved frame's top-left corner.
Rect keepTopLeft(const Rect& saved, Size size);

// The frame moved onto the screen: an anchored palette keeps its offsets from its anchored
// edges (1 left, 4 right, 8 bottom, 32 top), then any palette stays 1 point inside, is
// centred when it fits only within 2 points and starts at the left or top edge when larger.
Rect constrainToScreen(const Rect& frame, const Rect& screen, qint64 anchor,
                       double horizontalOffset, double verticalOffset);

// Scrolling moves the clocks one place along the faces (faces keep their tags): `up` shows
// `incoming` before the displayed window, otherwise after it. Returns the clock of each tag.
std::vector<qsizetype> scrolledClocks(std::span<const qsizetype> clockByTag, bool up, bool vertical,
                                      qsizetype incoming);

} // namespace palette_layout
} // namespace hrl
