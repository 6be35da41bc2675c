/*
 * Works out where faces and clocks go during a drag, from slots that pair a list index with a
 * frame. When the clock leaves, closeGap and shrunkForExit take one step out; when it returns,
 * reentryTarget picks a place and openGap and grownForEntry put the step back. Reordering inside
 * the palette uses reorderTarget and shiftFacesForReorder. In a vertical palette the lowest index
 * is at the top while the slots run from the bottom up, which reverses signs and comparisons
 * there.
 */
#include "ClockDrop.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace hrl::clock_drop {

namespace {

// These equal anchoring's Right and Top bits and must change with them.
constexpr qint64 kRightEdge = 4;
constexpr qint64 kTopEdge = 32;

bool contains(const Rect& r, Point p) {
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

// The side of a vertical palette that stays put when it shrinks or grows.
bool keepsTop(qint64 anchor) {
    return anchor == 0 || (anchor & kTopEdge);
}

} // namespace

std::optional<qint64> decodeClockIndex(const QByteArray& data, qsizetype numClocks) {
    // The read below takes eight bytes without checking a length, so any other size is refused
    // first.
    if (data.size() != 8)
        return std::nullopt;
    const qint64 index = qFromLittleEndian<qint64>(data.constData());
    if (index < 0 || index >= numClocks)
        return std::nullopt;
    return index;
}

double step(Size dragged, bool vertical) {
    return (vertical ? dragged.height : dragged.width) + 4;
}

std::optional<qsizetype> reorderTarget(const std::vector<FaceSlot>& faces, Point location,
                                       Size draggedSize, bool vertical, qsizetype dragged) {
    const auto face = std::find_if(faces.begin(), faces.end(), [&location](const FaceSlot& f) {
        return contains(f.frame, location);
    });
    if (face == faces.end())
        return std::nullopt;
    const qsizetype target = face->index;
    Rect band = face->frame;
    // A face longer than the dragged one counts only over the stretch it vacates when it shifts;
    // elsewhere the pointer would still be over it afterwards and could swap it back. For a face
    // at 100 to 300, a dragged width of 80 and dragged < target, the band is 220 to 300, and the
    // shift by 84 leaves the face at 16 to 216.
    if (!vertical && band.size.width > draggedSize.width) {
        if (dragged < target)
            band.origin.x = band.maxX() - draggedSize.width;
        band.size.width = draggedSize.width;
    } else if (vertical && band.size.height > draggedSize.height) {
        if (target < dragged)
            band.origin.y = band.maxY() - draggedSize.height;
        band.size.height = draggedSize.height;
    }
    if (!contains(band, location))
        return std::nullopt;
    return target;
}

std::vector<qsizetype> movedOrder(qsizetype n, qsizetype from, qsizetype to) {
    std::vector<qsizetype> order(std::size_t(std::max<qsizetype>(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    if (from < 0 || from >= n || to < 0 || to >= n)
        return order;
    const qsizetype moved = order[std::size_t(from)];
    // `to` counts places after the removal: n 5, from 1, to 3 gives 0 2 3 4, then 0 2 3 1 4.
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
    return order;
}

void shiftFacesForReorder(std::vector<FaceSlot>& faces, qsizetype dragged, qsizetype target,
                          qsizetype neighbour, bool vertical, double step) {
    auto tagOf = [&faces](qsizetype index) -> std::optional<std::size_t> {
        for (std::size_t t = 0; t < faces.size(); ++t)
            if (faces[t].index == index)
                return t;
        return std::nullopt;
    };
    const auto a = tagOf(dragged < target ? neighbour : target);
    const auto b = tagOf(dragged < target ? target : neighbour);
    if (!a || !b)
        return;
    const bool forward = dragged < target;
    // Vertical slots run against the indexes, so the two tags can come in either order.
    for (std::size_t t = std::min(*a, *b); t <= std::max(*a, *b); ++t) {
        FaceSlot& f = faces[t];
        if (vertical)
            f.frame.origin.y += forward ? step : -step;
        else
            f.frame.origin.x += forward ? -step : step;
        f.index += forward ? -1 : 1;
    }
}

// The indexes stay as they are, since the lifted clock still holds its place in the list; openGap
// renumbers when it lands.
void closeGap(std::vector<FaceSlot>& faces, qsizetype dragged, bool vertical, double step) {
    for (FaceSlot& f : faces) {
        if (!vertical && f.index > dragged)
            f.frame.origin.x -= step;
        else if (vertical && f.index < dragged)
            f.frame.origin.y -= step;
    }
}

Rect shrunkForExit(const Rect& content, double step, bool vertical, qint64 anchor) {
    Rect r = content;
    if (!vertical) {
        // Moving the origin by the step holds the far edge still: 0 to 300 with step 104 becomes
        // 104 to 300 at a right anchor, else 0 to 196.
        if (anchor & kRightEdge)
            r.origin.x += step;
        r.size.width -= step;
    } else {
        if (keepsTop(anchor))
            r.origin.y += step;
        r.size.height -= step;
    }
    return r;
}

// Undoes shrunkForExit when given the same step, orientation and anchor.
Rect grownForEntry(const Rect& content, double step, bool vertical, qint64 anchor) {
    Rect r = content;
    if (!vertical) {
        if (anchor & kRightEdge)
            r.origin.x -= step;
        r.size.width += step;
    } else {
        if (keepsTop(anchor))
            r.origin.y -= step;
        r.size.height += step;
    }
    return r;
}

qsizetype reentryTarget(const std::vector<FaceSlot>& faces, Point location,
                        const Rect& contentFrame, bool vertical, qsizetype dragged,
                        qsizetype lastDisplayed, bool keepArranged,
                        const std::function<bool(qsizetype)>& isVisible) {
    if (keepArranged)
        return dragged;
    qsizetype target = dragged;
    std::optional<Rect> emptyEnd;
    if (!faces.empty()) {
        if (!vertical) {
            const double x = faces.back().frame.maxX() + 1;
            emptyEnd =
                Rect{{x, contentFrame.minY()}, {contentFrame.maxX() - x, contentFrame.size.height}};
        } else {
            const double top = faces.front().frame.minY() - 1;
            emptyEnd = Rect{{contentFrame.minX(), contentFrame.minY()},
                            {contentFrame.size.width, top - contentFrame.minY()}};
        }
    }
    if (emptyEnd && emptyEnd->size.width > 0 && emptyEnd->size.height > 0 &&
        contains(*emptyEnd, location)) {
        target = lastDisplayed + 1;
    } else {
        // Faces 10000 or more away are passed over; if none is nearer, the clock keeps its own
        // index. Equal distances go to the lower tag.
        double best = 10000;
        for (const FaceSlot& f : faces) {
            const double d = distanceToRect(location, f.frame);
            if (d < best) {
                best = d;
                target = f.index;
            }
        }
    }
    // Steps back over hidden clocks, but not past the clock's own place: with dragged 1, target 5
    // and clocks 3 and 4 hidden, target becomes 3.
    while (dragged < target && !isVisible(target - 1))
        --target;
    return target;
}

qsizetype openGap(std::vector<FaceSlot>& faces, qsizetype dragged, qsizetype target, bool vertical,
                  double step) {
    for (FaceSlot& f : faces) {
        // The tests use the index from before renumbering. With dragged 1 and target 4, faces 2
        // and 3 become 1 and 2, and the clock lands at 3.
        const qsizetype index = f.index;
        if (!vertical && index >= target)
            f.frame.origin.x += step;
        else if (vertical && index < target)
            f.frame.origin.y += step;
        if (dragged < target && dragged < index && index < target)
            f.index = index - 1;
        else if (target < dragged && target <= index && index < dragged)
            f.index = index + 1;
    }
    return reentryPosition(dragged, target);
}

std::pair<qsizetype, qsizetype> displayedRangeWithDragged(qsizetype first, qsizetype last,
                                                          qsizetype dragged) {
    if (dragged < first)
        return {dragged, last};
    return {first, std::max(last, dragged)};
}

double distanceToRect(Point p, const Rect& r) {
    if (contains(r, p))
        return 0;
    // Each axis gives 0 when p lies within the rectangle's span; 3 across and 4 up make a distance
    // of 5.
    const double dx = std::max({r.minX() - p.x, 0.0, p.x - r.maxX()});
    const double dy = std::max({r.minY() - p.y, 0.0, p.y - r.maxY()});
    return std::hypot(dx, dy);
}

} // namespace hrl::clock_drop
