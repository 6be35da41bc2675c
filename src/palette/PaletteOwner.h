#pragma once

#include "AnchorHotKeys.h"

namespace hrl {

// What the clocks palette asks of the application delegate that owns it, the anchor keys of
// its drags among them.
class PaletteOwner : public AnchorHotKeys {
public:
    virtual ~PaletteOwner() = default;
    // The close box: the delegate hides the palette and lets it go.
    virtual void closeClocksPalette() = 0;
};

} // namespace hrl
