// The palette's faces take a new "PaletteOpacity".
#include "ClocksPalette.h"

#include "faces/ClockView.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"

namespace hrl {

void ClocksPalette::_changeOpacity() {
    const double opacity = gPreferences->doubleForKey(key::PaletteOpacity);
    for (ClockView* face : facesByTag())
        if (face)
            face->setOpacity(opacity);
}

} // namespace hrl
