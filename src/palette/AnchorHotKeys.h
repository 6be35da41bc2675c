#pragma once

#include <QStringList>

namespace hrl {

// The two keys that anchor a dragged window (taken system-wide only while it is dragged).
class AnchorHotKeys {
public:
    virtual ~AnchorHotKeys() = default;
    // Takes the keys for the window's toggleAnchor and toggleLockAnchor; their names, the
    // anchor key's first, or nothing when there are no keys.
    virtual QStringList registerPaletteAnchorHotKeys() { return {}; }
    virtual void unregisterPaletteAnchorHotKeys() {}
};

} // namespace hrl
