/*
 * Works out window positions and sizes from plain rectangles with y growing upwards, keeping no
 * state. A strip like the one from menuBarFrame limits a window at each drag step in
 * dragStepOrigin and once more at release in releasedOrigin. Both test the strip against the
 * screens after the first, so the order of the list matters.
 */
#include "PaletteGeometry.h"

#include <algorithm>

namespace hrl {

namespace {

bool intersectsScreenAfterFirst(const Rect& r, std::span<const ScreenArea> screens) {
    // The min keeps the start of the range valid for an empty list.
    return std::any_of(screens.begin() + std::min<std::size_t>(1, screens.size()), screens.end(),
                       [&r](const ScreenArea& s) { return rectsIntersect(r, s.frame); });
}

} // namespace

bool rectsIntersect(const Rect& a, const Rect& b) {
    // The comparisons below would accept a zero-width rectangle lying inside another. This also
    // means that a strip of zero height never holds back a drag.
    if (a.size.width <= 0 || a.size.height <= 0 || b.size.width <= 0 || b.size.height <= 0)
        return false;
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

Rect screenFrame(std::span<const ScreenArea> screens, const QString& displayName,
                 const QString& windowScreen) {
    auto named = [&screens](const QString& name) -> const ScreenArea* {
        // An unset name must not match a screen whose own name is empty.
        if (name.isEmpty())
            return nullptr;
        for (const ScreenArea& s : screens)
            if (s.name == name)
                return &s;
        return nullptr;
    };
    const ScreenArea* screen = named(displayName);
    if (!screen)
        screen = named(windowScreen);
    if (!screen && !screens.empty())
        screen = &screens.front();
    if (!screen)
        return Rect{};
    Rect r = screen->frame;
    if (screen->visibleFrame.maxY() < r.maxY())
        r.size.height = screen->visibleFrame.maxY() - r.minY();
    return r;
}

Rect menuBarFrame(std::span<const ScreenArea> screens) {
    if (screens.empty())
        return Rect{{0, 1}, {0, 0}};
    const Rect& f = screens.front().frame;
    const Rect& v = screens.front().visibleFrame;
    // The strip starts one point above the visible area: with a frame top of 1080 and a visible
    // top of 1050 it runs from 1051 to 1081.
    return Rect{{f.minX(), v.maxY() + 1}, {f.size.width, f.maxY() - v.maxY()}};
}

double screensMaxY(std::span<const ScreenArea> screens) {
    double maxY = 0;
    for (const ScreenArea& s : screens)
        maxY = std::max(maxY, s.visibleFrame.maxY());
    return maxY;
}

Point dragStepOrigin(Point wanted, Size size, const Rect& strip, double maxY,
                     std::span<const ScreenArea> screens) {
    const Rect r{wanted, size};
    if (!rectsIntersect(r, strip))
        return wanted;
    // Taking 1 off undoes that shift, so the window's top meets the visible area's top.
    const double belowStrip = strip.minY() - 1 - size.height;
    if (wanted.y + size.height > maxY)
        return {wanted.x, belowStrip};
    // Tries the window with its top one point above the strip; if it would then touch a later
    // screen, there is somewhere to go and the drag may pass.
    const Rect above{{wanted.x, strip.maxY() + 1 - size.height}, size};
    return {wanted.x, intersectsScreenAfterFirst(above, screens) ? wanted.y : belowStrip};
}

Point releasedOrigin(const Rect& frame, const Rect& strip, std::span<const ScreenArea> screens) {
    const bool inBand = strip.minY() <= frame.minY() && frame.maxY() <= strip.maxY();
    if (!inBand || intersectsScreenAfterFirst(frame, screens))
        return frame.origin;
    return {frame.minX(), strip.minY() - 1 - frame.size.height};
}

Rect seedPaletteFrame(std::optional<Rect> primaryVisibleFrame) {
    const Rect v = primaryVisibleFrame.value_or(Rect{});
    // The origin is the bottom-left corner, so the height of 10 comes off as well as the inset.
    return Rect{{v.minX() + 5, v.maxY() - 5 - 10}, {10, 10}};
}

Rect resizedFrame(const Rect& frame, Size min, Size max, double dx, double dy) {
    Rect f = frame;
    if (f.size.width + dx < min.width)
        dx = min.width - f.size.width;
    else if (f.size.width + dx > max.width)
        dx = max.width - f.size.width;
    if (f.size.height + dy < min.height)
        dy = min.height - f.size.height;
    else if (f.size.height + dy > max.height)
        dy = max.height - f.size.height;
    // Growing downwards lowers the origin. At height 100 with a minimum of 80, a dy of -50 is cut
    // to -20 and the origin rises 20, so the top stays.
    f.origin.y -= dy;
    f.size.width += dx;
    f.size.height += dy;
    return f;
}

} // namespace hrl
