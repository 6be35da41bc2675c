#pragma once

#include <QtGlobal>

namespace hrl {

class OverlayWindow;

// "PaletteLevel": 1 among other windows, 2 below them (on the desktop), anything else above.
void applyPaletteLevel(OverlayWindow& window, qint64 paletteLevel);

// A desktop-level palette shows on every virtual desktop; otherwise "ShowPaletteInAllSpaces"
// decides.
bool paletteOnAllDesktops(qint64 paletteLevel, bool showInAllSpaces);

} // namespace hrl
