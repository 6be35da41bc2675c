/*
 * Decides which clocks fit along the palette's main axis and where the faces and the window go.
 * Run totals margins, extents and gaps for trimToFit and maxDisplayableClocks, which start
 * trimming at opposite ends; mainAxisExtent and layoutFaces build lengths from the same margins
 * and gap, so these must stay in step. keepTopLeft and constrainToScreen deal with the window's
 * position alone. Nothing is kept between calls.
 */
#include "PaletteLayout.h"

#include <deque>

namespace hrl::palette_layout {

namespace {

double fixedMargins(bool controlsShown) {
    return startMargin(controlsShown) + endMargin(controlsShown);
}

// Keeps the total in step with the clocks left, each drop taking one extent and one gap. With
// controls shown, extents 50, 60 and 70 total 38 + 180 + 8 = 226; dropping the last leaves 152.
// Callers must keep at least one clock.
struct Run {
    std::deque<ClockExtent> clocks;
    double total = 0;
    Run(std::span<const ClockExtent> all, bool controlsShown) : clocks(all.begin(), all.end()) {
        total = fixedMargins(controlsShown);
        for (const ClockExtent& c : all)
            total += c.extent + kGap;
        // The loop adds a gap after the last clock too. An empty list would end up a gap short, so
        // callers return before building a Run for one.
        total -= kGap;
    }
    void dropFirst() {
        total -= clocks.front().extent + kGap;
        clocks.pop_front();
    }
    void dropLast() {
        total -= clocks.back().extent + kGap;
        clocks.pop_back();
    }
};

} // namespace

std::optional<std::pair<qsizetype, qsizetype>> trimToFit(std::span<const ClockExtent> clocks,
                                                         double available, bool controlsShown,
                                                         qsizetype mustShow) {
    if (clocks.empty())
        return std::nullopt;
    Run run(clocks, controlsShown);
    // Stops once mustShow is last, so the second loop can only drop clocks before it. With clocks
    // 0, 1, 2 of extents 50, 60, 70, controls shown, 120 available and mustShow 1, clock 2 goes
    // (152), then clock 0 (98), giving {1, 1}.
    while (run.total > available && run.clocks.size() >= 2 && run.clocks.back().clock != mustShow)
        run.dropLast();
    while (run.total > available && run.clocks.size() >= 2)
        run.dropFirst();
    return std::pair{run.clocks.front().clock, run.clocks.back().clock};
}

qsizetype maxDisplayableClocks(std::span<const ClockExtent> clocks, double available,
                               bool controlsShown, qsizetype firstDisplayed) {
    if (clocks.empty())
        return 0;
    Run run(clocks, controlsShown);
    // The mirror of trimToFit: clocks before firstDisplayed give way first. If firstDisplayed is
    // not in the list, this loop may go on until one clock is left.
    while (run.total > available && run.clocks.size() >= 2 &&
           run.clocks.front().clock != firstDisplayed)
        run.dropFirst();
    while (run.total > available && run.clocks.size() >= 2)
        run.dropLast();
    return qsizetype(run.clocks.size());
}

double mainAxisExtent(std::span<const double> faceExtents, bool controlsShown) {
    double total = fixedMargins(controlsShown);
    for (double e : faceExtents)
        total += e + kGap;
    // Without faces no gap was added, so only the margins remain.
    return faceExtents.empty() ? total : total - kGap;
}

FaceLayout layoutFaces(std::span<const Size> sizesByTag, bool vertical, bool controlsShown) {
    FaceLayout layout;
    // With y growing upwards, a vertical stack begins at the bottom, where the end margin lies.
    double p = vertical ? endMargin(controlsShown) : startMargin(controlsShown);
    for (const Size& s : sizesByTag) {
        layout.origins.push_back(vertical ? Point{kSideMargin, p} : Point{p, kSideMargin});
        p += (vertical ? s.height : s.width) + kGap;
    }
    // p already holds a gap after the last face. Two faces of height 40 in a vertical palette
    // without controls bring p to 92, and 92 - 4 + 7 = 95.
    const double main =
        p - kGap + (vertical ? startMargin(controlsShown) : endMargin(controlsShown));
    // Only the face at tag 0 sets the size across; other faces do not widen the window.
    const double cross =
        (sizesByTag.empty() ? 0 : (vertical ? sizesByTag[0].width : sizesByTag[0].height)) +
        2 * kSideMargin;
    layout.window = vertical ? Size{cross, main} : Size{main, cross};
    return layout;
}

FaceLayout layoutRotationFace(Size face, bool vertical, bool controlsShown) {
    const double start = startMargin(controlsShown);
    // The side opposite the start margin gets the plain side margin, even with controls shown,
    // where endMargin would give 19.
    if (vertical)
        return {{{kSideMargin, kSideMargin}},
                {face.width + 2 * kSideMargin, face.height + start + kSideMargin}};
    return {{{start, kSideMargin}},
            {face.width + start + kSideMargin, face.height + 2 * kSideMargin}};
}

Rect keepTopLeft(const Rect& saved, Size size) {
    return Rect{{saved.minX(), saved.maxY() - size.height}, size};
}

Rect constrainToScreen(const Rect& frame, const Rect& screen, qint64 anchor,
                       double horizontalOffset, double verticalOffset) {
    constexpr qint64 kLeft = 1, kRight = 4, kBottom = 8, kTop = 32;
    Rect r = frame;
    double& x = r.origin.x;
    double& y = r.origin.y;
    const double w = r.size.width, h = r.size.height;
    const double sx = screen.minX(), sy = screen.minY(), sw = screen.size.width,
                 sh = screen.size.height;

    // Left wins if both horizontal bits are set, as bottom does below. The limits that follow come
    // after the anchor, so an offset of 0 still ends 1 point inside.
    if (anchor & kLeft)
        x = sx + horizontalOffset;
    else if (anchor & kRight)
        x = sx + sw - horizontalOffset - w;
    if (w > sw)
        x = sx;
    else if (w > sw - 2)
        x = sx + (sw - w) / 2;
    else if (x < sx + 1)
        x = sx + 1;
    else if (x + w > sx + sw - 1)
        x = sx + sw - 1 - w;

    if (anchor & kBottom)
        y = sy + verticalOffset;
    else if (anchor & kTop)
        y = sy + sh - verticalOffset - h;
    // Same cases as for x, except that a window too tall lines up with the screen's top and runs
    // off at the bottom.
    if (h > sh)
        y = sy + sh - h;
    else if (h > sh - 2)
        y = sy + (sh - h) / 2;
    else if (y < sy + 1)
        y = sy + 1;
    else if (y + h > sy + sh - 1)
        y = sy + sh - 1 - h;
    return r;
}

std::vector<qsizetype> scrolledClocks(std::span<const qsizetype> clockByTag, bool up, bool vertical,
                                      qsizetype incoming) {
    std::vector<qsizetype> clocks(clockByTag.begin(), clockByTag.end());
    if (clocks.empty())
        return clocks;
    // The first displayed clock is at tag 0 horizontally and at the highest tag vertically.
    const bool towardsHigherTags = up != vertical;
    // A horizontal {3, 4, 5} scrolled up with 2 incoming becomes {2, 3, 4}; a vertical {5, 4, 3}
    // becomes {4, 3, 2}.
    if (towardsHigherTags) {
        // Runs from the top tag down so that each clock is copied before it is overwritten.
        for (std::size_t t = clocks.size() - 1; t > 0; --t)
            clocks[t] = clocks[t - 1];
        clocks.front() = incoming;
    } else {
        for (std::size_t t = 0; t + 1 < clocks.size(); ++t)
            clocks[t] = clocks[t + 1];
        clocks.back() = incoming;
    }
    return clocks;
}

} // namespace hrl::palette_layout
