#pragma once

namespace hrl {

// What the window asks of the Labels pane: a colour well left active there stops taking
// colours from the shared colour panel.
class ColorWellPane {
public:
    virtual ~ColorWellPane() = default;
    virtual void deactivateWell() = 0;
};

} // namespace hrl
