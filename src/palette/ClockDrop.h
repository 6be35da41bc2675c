#pragma once

#include "faces/ClockDragData.h"
#include "platform/geometry/Geometry.h"

#include <QByteArray>
#include <QLatin1String>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace hrl {

// Dragging a clock's face along the palette: what the drag carries, and how the faces and
// the clock order follow the pointer. Pure over the faces' slots, in the y-up system of the
// palette's content view.
namespace clock_drop {

// The palette's own drag type, as its faces write it.
inline constexpr QLatin1String kMimeType{kPaletteClocksPasteboardType, sizeof(kPaletteClocksPasteboardType) - 1};
using hrl::encodeClockIndex;

// The dragged clock's index when `data` is one of our faces' drags for a list of `numClocks`.
std::optional<qint64> decodeClockIndex(const QByteArray& data, qsizetype numClocks);

// One face of the palette, by tag: the list index of its clock and its frame.
struct FaceSlot {
    qsizetype index = -1;
    Rect frame;
};

// The step a face moves when the dragged one (of size `dragged`) makes or closes room.
double step(Size dragged, bool vertical);

// While clock `dragged` is carried over the faces, the clock it would move to at `location`:
// the face under the pointer, counted only within its band nearest the gap. Nothing when the
// pointer is over no face or outside that band.
std::optional<qsizetype> reorderTarget(const std::vector<FaceSlot>& faces, Point location,
                                       Size draggedSize, bool vertical, qsizetype dragged);

// 0 ... n-1 with the element at `from` moved to `to`.
std::vector<qsizetype> movedOrder(qsizetype n, qsizetype from, qsizetype to);

// Moves the faces between the dragged clock's neighbour (`neighbour`: the next visible clock
// when dragged < target, else the previous one) and the target one step towards the gap,
// their indexes following their clocks.
void shiftFacesForReorder(std::vector<FaceSlot>& faces, qsizetype dragged, qsizetype target,
                          qsizetype neighbour, bool vertical, double step);

// The dragged clock left the palette: the faces close its gap, and the content rectangle
// shrinks on the side away from the anchored edge.
void closeGap(std::vector<FaceSlot>& faces, qsizetype dragged, bool vertical, double step);
Rect shrunkForExit(const Rect& content, double step, bool vertical, qint64 anchor);

// The clock came back at `location`: where it lands (never before a hidden clock that
// precedes the target, never past its own place through hidden clocks).
qsizetype reentryTarget(const std::vector<FaceSlot>& faces, Point location,
                        const Rect& contentFrame, bool vertical, qsizetype dragged,
                        qsizetype lastDisplayed, bool keepArranged,
                        const std::function<bool(qsizetype)>& isVisible);
// Opens a gap for it at `target`; returns its new list index.
qsizetype openGap(std::vector<FaceSlot>& faces, qsizetype dragged, qsizetype target, bool vertical,
                  double step);
Rect grownForEntry(const Rect& content, double step, bool vertical, qint64 anchor);
// The list position the clock ends at when it re-enters at `target`.
inline qsizetype reentryPosition(qsizetype dragged, qsizetype target) {
    return dragged < target ? target - 1 : target;
}

// The stored displayed window with the dragged clock (which has no face) inside it: `first`
// and `last` are the clocks shown first and last.
std::pair<qsizetype, qsizetype> displayedRangeWithDragged(qsizetype first, qsizetype last,
                                                          qsizetype dragged);

// 0 inside the rectangle, else the distance to its nearest edge or corner.
double distanceToRect(Point p, const Rect& r);

} // namespace clock_drop
} // namespace hrl
