#pragma once

namespace hrl {

// What the clocks palette asks of the application delegate that owns it.
class PaletteOwner {
public:
    virtual ~PaletteOwner() = default;
    // The close box: the delegate hides the palette and lets it go.
    virtual void closeClocksPalette() = 0;
};

} // namespace hrl
