/*
 * Forwards the application's palette calls to a ClocksPalette it creates, through a guarded
 * pointer that turns null if the palette is deleted elsewhere; from then on the calls do nothing
 * and isDragged answers false.
 */
#include "PaletteWindowAdapter.h"

#include "palette/ClocksPalette.h"

namespace hrl {

PaletteWindowAdapter::PaletteWindowAdapter(PaletteOwner& owner) : m_palette(new ClocksPalette(&owner)) {}

PaletteWindowAdapter::~PaletteWindowAdapter() {
    if (!m_palette)
        return;
    m_palette->close();
    // Cleared only if it still names this palette, so that another one set there since stays
    // reachable.
    if (gClocksPalette == m_palette)
        gClocksPalette = nullptr;
    m_palette->deleteLater();
}

void PaletteWindowAdapter::orderFront(bool) {
    if (m_palette)
        m_palette->orderFront();
}

void PaletteWindowAdapter::close() {
    if (m_palette)
        m_palette->close();
}

bool PaletteWindowAdapter::isDragged() const { return m_palette && m_palette->isDragged(); }

QObject* PaletteWindowAdapter::hotKeyTarget() { return m_palette; }

void PaletteWindowAdapter::toggleAnchor() {
    if (m_palette)
        m_palette->toggleAnchor();
}

void PaletteWindowAdapter::toggleLockAnchor() {
    if (m_palette)
        m_palette->toggleLockAnchor();
}

} // namespace hrl
