#pragma once

namespace hrl::palette_fade {

// A fade starts this long after the pointer came or went.
inline constexpr double kDelay = 0.2;

struct Step {
    double opacity;
    bool done;
};

// One step of 0.1 towards full opacity (`up`) or down to the palette's own opacity `floor`;
// the last step lands on the end exactly.
Step fadeStep(double opacity, bool up, double floor);

// Seconds between the steps of a fade whose first step reached `opacity`: the further from
// opaque, the faster.
double opacityInterval(double opacity);

} // namespace hrl::palette_fade
