/*
 * Maps a level number to a window level and to desktop visibility; 0 and unknown values such as 7
 * fall through to floating.
 */
#include "PaletteLevel.h"

#include "OverlayWindow.h"

namespace hrl {

void applyPaletteLevel(OverlayWindow& window, qint64 paletteLevel) {
    if (paletteLevel == 1)
        window.setNormalLevel();
    else if (paletteLevel == 2)
        window.setDesktopLevel();
    else
        window.setFloatingLevel();
}

bool paletteOnAllDesktops(qint64 paletteLevel, bool showInAllSpaces) {
    return paletteLevel == 2 || showInAllSpaces;
}

} // namespace hrl
