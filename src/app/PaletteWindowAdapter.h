#pragma once

#include "AppCollaborators.h"

#include <QPointer>

namespace hrl {

class ClocksPalette;
class PaletteOwner;

// The clocks palette as the application delegate sees it. Letting it go hides the palette
// at once and deletes it from the event loop, since the close box, a face's menu, a clock's
// drag or an alert may still be running inside it.
class PaletteWindowAdapter final : public ClocksPaletteWindow, public AnchoringPalette {
public:
    explicit PaletteWindowAdapter(PaletteOwner& owner);
    ~PaletteWindowAdapter() override;

    void orderFront(bool center) override;
    void close() override;
    bool isDragged() const override;
    AnchoringPalette* anchoringPalette() override { return this; }
    QObject* hotKeyTarget() override;
    void toggleAnchor() override;
    void toggleLockAnchor() override;

private:
    QPointer<ClocksPalette> m_palette;
};

} // namespace hrl
