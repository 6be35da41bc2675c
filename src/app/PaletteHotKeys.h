#pragma once

#include "AppCollaborators.h"
#include "HotKeyTable.h"

#include <QStringList>

namespace hrl {

class HRLPreferences;

// The palette's hot keys: the show/hide shortcut of the settings ("UsePaletteShortcut",
// "PaletteShortcut"), and the anchor and lock-anchor keys (Ctrl with the keys of "A" and
// "L", or of "2" and "3" on layouts without them) that exist only while the palette is
// dragged. A shortcut that the anchor keys would shadow is off during the drag.
class PaletteHotKeys : public PaletteHotKey {
public:
    // `preferences`: gPreferences when none is given.
    explicit PaletteHotKeys(HRLHotKeyTable& table, HRLPreferences* preferences = nullptr);
    ~PaletteHotKeys() override;

    // What the show/hide key does, and the object whose life bounds it.
    void setShowHideTarget(QObject* target, std::function<void()> showAndHide);

    void registerShowHidePaletteHotKey() override;
    void unregisterShowHidePaletteHotKey() override;
    // The names of the two keys, anchor key first, for the palette's hints.
    QStringList registerPaletteAnchorHotKeys(AnchoringPalette& palette) override;
    void unregisterPaletteAnchorHotKeys() override;

    const std::optional<HotKeyRef>& showHideHotKey() const { return m_showHide; }
    const std::optional<HotKeyRef>& anchorHotKey() const { return m_anchor; }
    const std::optional<HotKeyRef>& lockAnchorHotKey() const { return m_lockAnchor; }

private:
    HRLPreferences& preferences() const;

    HRLHotKeyTable& m_table;
    HRLPreferences* m_preferences;
    QPointer<QObject> m_showHideTarget;
    std::function<void()> m_showAndHide;
    std::optional<HotKeyRef> m_showHide;
    std::optional<HotKeyRef> m_anchor;
    std::optional<HotKeyRef> m_lockAnchor;
};

} // namespace hrl
