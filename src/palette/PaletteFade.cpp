#include "PaletteFade.h"

namespace hrl::palette_fade {

namespace {
// Tenths added up fall just short (0.5 and five tenths give 0.9999...): that close is there.
constexpr double kSlack = 1e-9;
} // namespace

Step fadeStep(double opacity, bool up, double floor) {
    if (up) {
        const double o = opacity + 0.1;
        return o >= 1.0 - kSlack ? Step{1.0, true} : Step{o, false};
    }
    const double o = opacity - 0.1;
    return floor > o - kSlack ? Step{floor, true} : Step{o, false};
}

double opacityInterval(double opacity) {
    const double x = 1 - opacity;
    if (x > 0.4)
        return 0.02;
    if (x > 0.3)
        return 0.03;
    if (x > 0.2)
        return 0.04;
    if (x > 0.1)
        return 0.05;
    return 0.06;
}

} // namespace hrl::palette_fade
