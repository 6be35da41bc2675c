/*
 * Fades the faces between the opacity in the preferences and full opacity as the pointer leaves
 * and enters. Crossing the edge starts a one-shot delay; when it fires, _varyOpacity takes the
 * first step and, if more are needed, starts a repeating timer that runs until fadeStep reports
 * done. Both timers live in m_opacityTimer, so a new fade replaces the one under way. Enter and
 * leave events count only while m_hasTrackingRect is set.
 */
#include "ClocksPalette.h"

#include "PaletteFade.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"

#include "faces/ClockView.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/geometry/Pointer.h"
#include "platform/time/TimeSource.h"

namespace hrl {

// ---- The mouse-over fade ----

bool ClocksPalette::fades() const {
    return gPreferences->doubleForKey(key::PaletteOpacity) < 1.0;
}

double ClocksPalette::shownOpacity() const {
    const ClockView* face = viewWithTag(0);
    return face ? face->opacity() : gPreferences->doubleForKey(key::PaletteOpacity);
}

bool ClocksPalette::pointerInside() const {
    return contentView()->rect().contains(contentView()->mapFromGlobal(pointerPosition()));
}

void ClocksPalette::setFacesOpacity(double opacity) {
    for (ClockView* face : facesByTag())
        if (face)
            face->setOpacity(opacity);
}

void ClocksPalette::_makeOpaque() {
    startFade(true);
}
void ClocksPalette::_makeTransparent() {
    startFade(false);
}

void ClocksPalette::startFade(bool up) {
    m_opacityTimer = makeTimer();
    m_opacityTimer->startAt(now().addingSeconds(palette_fade::kDelay),
                            [this, up] { _varyOpacity(true, up); });
}

// The first call comes from the delay timer and checks the pointer again; the repeating calls pass
// false, so they step on without a check and do not start another timer.
void ClocksPalette::_varyOpacity(bool delay, bool up) {
    // The pointer went back the other way before the delay was over.
    if (delay && up != pointerInside()) {
        m_opacityTimer.reset();
        return;
    }
    const palette_fade::Step step =
        palette_fade::fadeStep(shownOpacity(), up, gPreferences->doubleForKey(key::PaletteOpacity));
    setFacesOpacity(step.opacity);
    if (step.done) {
        m_opacityTimer.reset();
    } else if (delay) {
        const double interval = palette_fade::opacityInterval(step.opacity);
        m_opacityTimer = makeTimer();
        m_opacityTimer->startRepeating(now().addingSeconds(interval), interval,
                                       [this, up] { _varyOpacity(false, up); });
    }
}

void ClocksPalette::_addTrackingRect() {
    // The pointer may already be on the palette, with no enter event to come, so the fade is
    // started from its position.
    const bool inside = pointerInside();
    m_hasTrackingRect = true;
    const double o = shownOpacity();
    if (inside && o < 1.0)
        _makeOpaque();
    else if (!inside && o == 1.0)
        _makeTransparent();
}

void ClocksPalette::_removeTrackingRect() {
    m_hasTrackingRect = false;
}

void ClocksPalette::enterEvent(QEnterEvent* event) {
    OverlayWindow::enterEvent(event);
    if (m_hasTrackingRect)
        _makeOpaque();
}

void ClocksPalette::leaveEvent(QEvent* event) {
    OverlayWindow::leaveEvent(event);
    if (m_hasTrackingRect)
        _makeTransparent();
}

void ClocksPalette::_changeOpacity() {
    // The old opacity is read before the faces get the new one. From 1.0 to 0.5 tracking starts;
    // from 0.5 to 0.8 it stays as it was.
    const double next = gPreferences->doubleForKey(key::PaletteOpacity), old = shownOpacity();
    m_opacityTimer.reset();
    setFacesOpacity(next);
    if (next == 1.0 && old < 1.0)
        _removeTrackingRect();
    else if (next < 1.0 && old == 1.0)
        _addTrackingRect();
}

} // namespace hrl
