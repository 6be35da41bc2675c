#pragma once

#include "AnchorHotKeys.h"

#include <QList>
#include <QtGlobal>

class QMenu;

namespace hrl {

// What the clocks palette asks of the application delegate that owns it, the anchor keys of
// its drags among them.
class PaletteOwner : public AnchorHotKeys {
public:
    virtual ~PaletteOwner() = default;
    // The close box: the delegate hides the palette and lets it go.
    virtual void closeClocksPalette() = 0;
    // A clock's editor in the main window.
    virtual void editClockAtIndex(qint64 index) = 0;
    // The weather window with the reports of those cities (positions in "Cities").
    virtual void showWeatherForCities(const QList<qint64>& cityPositions) = 0;
    // The menu of a context click on the palette's background; null for none.
    virtual QMenu* paletteMenu() = 0;
};

} // namespace hrl
