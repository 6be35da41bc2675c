/*
 * Chooses where a panel goes beside a sheet from how much of it the screen would show on either
 * side, and separately clamps a frame into a screen.
 */
#include "panes/cities/RulesPanelPlacement.h"

#include <algorithm>

namespace hrl {

double visibleFraction(double x, double width, const Rect& s) {
    if (x + width < s.minX() || x > s.maxX() || width <= 0)
        return 0;
    if (x >= s.minX() && x + width <= s.maxX())
        return 1;
    return (std::min(x + width, s.maxX()) - std::max(x, s.minX())) / width;
}

Point rulesPanelOrigin(const Rect& s, const Rect& f, double w) {
    const double x1 = f.maxX() - 5, x2 = f.minX() + 5 - w;
    const double f1 = visibleFraction(x1, w, s), f2 = visibleFraction(x2, w, s);
    double x;
    // With a screen from 0 to 1000, a sheet from 300 to 900 and a width of 200, x1 is 895
    // (fraction 0.525) and x2 is 105, which fits whole, so the panel goes left.
    if (f1 == 1)
        x = x1;
    else if (f2 == 1)
        x = x2;
    else if (f1 >= f2)
        x = s.maxX() - 4 - w;
    else
        x = s.minX() + 4;
    return {x, f.minY() + 5};
}

Rect rectConstrainedToScreen(const Rect& frame, const Rect& s) {
    Rect r = frame;
    r.origin.x = std::max(std::min(r.origin.x, s.maxX() - r.size.width), s.minX());
    r.origin.y = std::min(std::max(r.origin.y, s.minY()), s.maxY() - r.size.height);
    return r;
}

} // namespace hrl
