// The palette follows a change of its face style, font or dial scale.
#include "ClocksPalette.h"

#include "faces/ClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/time/TimeSource.h"

namespace hrl {

// A rotating palette has only its one window to refit; any other palette lays out its faces again.
void ClocksPalette::replaceAfterDisplayChange() {
    withPrimaryDisplay([this] {
        if (rotating())
            refitRotatingClock(true);
        else
            relayOutAndRestartTick(-1, false);
    });
}

// Unlike _changeDisplay, which alters the existing faces, this discards them and builds new ones.
void ClocksPalette::_changeStyle() {
    withPrimaryDisplay([this] {
        if (rotating()) {
            // The shown clock and its opacity stay; the new face sizes the window.
            ClockView* old = viewWithTag(0);
            // Read before removeFacesFrom(0) takes the old face away; with no face at tag 0 the
            // stored palette opacity is used.
            const double opacity =
                old ? old->opacity() : gPreferences->doubleForKey(key::PaletteOpacity);
            if (m_effectTimer)
                _stopEffect();
            removeFacesFrom(0);
            m_numViews = 0;
            // With an index outside the list no face is made and m_numViews stays 0, but the
            // window is still refitted.
            if (m_clockIndex >= 0 && m_clockIndex < clocks().numClocks()) {
                ClockView* f = _allocClockView(
                    m_paletteDate, m_clockIndex, 0,
                    maximumSize(clocks().firstVisibleClock(), clocks().lastVisibleClock()),
                    opacity);
                setUpFace(*f, m_clockIndex, true);
                f->setCheckSize(true);
                m_numViews = 1;
            }
            refitRotatingClock(false);
        } else {
            removeFacesFrom(0);
            m_numViews = 0;
            relayOutAndRestartTick(-1, false);
        }
    });
}

void ClocksPalette::_changeDisplay(bool fontChanged, bool dialScaleChanged) {
    if (fontChanged) {
        m_font = _paletteFont();
        // Without a font of its own the palette passes null here.
        if (gAdjustMaximumLineHeight)
            HRLAdjustMaximumLineHeight(m_paragraphStyle, m_font ? &*m_font : nullptr);
        for (ClockView* face : facesByTag())
            if (face)
                face->setFont(m_font);
    }
    if (dialScaleChanged) {
        // Style 0 ignores the stored dial scale and uses 1.0.
        const double scale = gPreferences->integerForKey(key::PaletteStyle) != 0
                                 ? gPreferences->doubleForKey(key::PaletteDialScale)
                                 : 1.0;
        for (ClockView* face : facesByTag())
            if (face)
                face->setScale(scale);
    }
    // Comes last, so the layout works with the new font and scale.
    replaceAfterDisplayChange();
}

} // namespace hrl
