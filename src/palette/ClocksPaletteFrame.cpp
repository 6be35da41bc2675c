/*
 * Places the palette window and keeps its frame in the preferences. Layout code hands applyFrame a
 * frame and face origins; it sets the window, moves the faces and stores the result. The m_placing
 * flag separates these changes from moves and resizes that come from elsewhere, which the two
 * event handlers store themselves.
 */
#include "ClocksPalette.h"

#include "PaletteGeometry.h"
#include "PaletteLayout.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"

#include "faces/ClockView.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/windows/WindowSystem.h"

#include <cmath>

namespace hrl {

using palette_prefs::boolPref;
using palette_prefs::intPref;

// ---- Where the window sits, and its stored frame ----

Rect ClocksPalette::savedFrame() const {
    // A missing or unparsable string gives an empty rectangle, so callers get a frame in either
    // case.
    return rectFromString(gPreferences->stringForKey(key::PaletteFrame)).value_or(Rect{});
}

Rect ClocksPalette::constrained(const Rect& frame) const {
    return palette_layout::constrainToScreen(frame, screenFrame(), intPref(key::PaletteAnchor),
                                             gPreferences->doubleForKey(key::PaletteHorizontalOffset),
                                             gPreferences->doubleForKey(key::PaletteVerticalOffset));
}

void ClocksPalette::setFrame(const Rect& frame) {
    // The old value is put back rather than false, so a nested call does not end the outer one's
    // placing early.
    const bool was = m_placing;
    m_placing = true;
    // The size limits are only the grip's, during a live resize; they never hold the
    // palette's own changes.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFrame(*this, frame);
    m_placing = was;
}

void ClocksPalette::applyFrame(Rect frame, const std::vector<Point>& origins) {
    setFrame(frame);
    const double h = frame.size.height;
    for (qint64 tag = 0; tag < qint64(origins.size()); ++tag)
        if (ClockView* v = viewWithTag(tag)) {
            const QSizeF s = v->size();
            // Origins count up from the window's bottom edge, Qt's y down from the top. In a
            // window 200 high, a face 50 high with origin 20 goes to y 130.
            v->move(QPoint(int(std::lround(origins[tag].x)), int(std::lround(h - origins[tag].y - s.height()))));
            v->show();
        }
    // setFrame kept the event handlers from storing, so the new frame is stored here.
    storeFrame();
    contentView()->update();
}

void ClocksPalette::storeFrame() {
    Rect frame = windowFrame(*this);
    // Without a known position (Wayland) the stored corner stays.
    if (!windowSystem().canPlaceWindows())
        frame = palette_layout::keepTopLeft(savedFrame(), frame.size);
    gPreferences->setString(key::PaletteFrame, rectToString(frame));
}

void ClocksPalette::moveEvent(QMoveEvent* event) {
    OverlayWindow::moveEvent(event);
    if (isVisible() && !m_placing)
        storeFrame();
}

void ClocksPalette::resizeEvent(QResizeEvent* event) {
    OverlayWindow::resizeEvent(event);
    if (isVisible() && !m_placing) {
        storeFrame();
        if (vertical())
            updateWidgetTrackingRects();
    }
}

} // namespace hrl
