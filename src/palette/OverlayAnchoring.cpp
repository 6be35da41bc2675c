/*
 * Keeps a dragged window's anchor in step with its marker, its two guides and the key hint.
 * toggleAnchor creates or drops the marker and guides, toggleLockAnchor freezes the chosen corner
 * or looks for it again, and followAnchor does the same work for a drag step. They all measure
 * against m_screenFrame, so the drag code must refresh that before calling in. The existence of
 * m_anchorWindow is what marks the drag as anchored.
 */
#include "OverlayWindow.h"

#include "AnchorWindow.h"
#include "Anchoring.h"
#include "GuideWindow.h"
#include "MessageView.h"
#include "TransparentContentView.h"

#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/time/TimeSource.h"

namespace hrl {

// ---- Anchoring while dragged ----

qint64 OverlayWindow::_nearestAnchorInScreen(const Rect& screen) const {
    return anchoring::nearestAnchorInScreen(windowFrame(*this), screen);
}

double OverlayWindow::_horizontalOffset() const {
    return anchoring::horizontalOffset(windowFrame(*this), m_screenFrame, m_anchor);
}

double OverlayWindow::_verticalOffset() const {
    return anchoring::verticalOffset(windowFrame(*this), m_screenFrame, m_anchor);
}

void OverlayWindow::toggleAnchor() {
    if (!m_dragWindow)
        return;
    if (m_anchorWindow) {
        m_anchorWindow.reset();
        m_hGuide.reset();
        m_vGuide.reset();
        m_anchor = 0;
        m_lockedAnchor = false;
    } else {
        // The corner is chosen before anything is built, because the marker, the guides and the
        // hint all depend on m_anchor.
        m_anchor = _nearestAnchorInScreen(m_screenFrame);
        m_lockedAnchor = false;
        m_anchorWindow = std::make_unique<AnchorWindow>(m_screenFrame, anchoring::kMarkerRadius,
                                                        m_anchor, false);
        m_anchorWindow->orderFront();
        // The guides start with an empty frame; _updateGuides places and shows them if the offsets
        // call for it.
        m_hGuide = std::make_unique<GuideWindow>(Rect{});
        m_vGuide = std::make_unique<GuideWindow>(Rect{});
        _updateGuides();
        // The drag's end saves the anchor even when the window did not move.
        m_windowMoved = true;
    }
    _updateMessage();
}

void OverlayWindow::toggleLockAnchor() {
    if (!m_anchorWindow)
        return;
    m_lockedAnchor = !m_lockedAnchor;
    if (m_lockedAnchor) {
        // Locking leaves m_anchor as it is, so the marker just changes its look and the guides can
        // stay.
        m_anchorWindow->setLocked(true);
    } else {
        // The window may have moved on meanwhile.
        m_anchor = _nearestAnchorInScreen(m_screenFrame);
        m_anchorWindow->setScreen(m_screenFrame, m_anchor, false);
        _updateGuides();
    }
    _updateMessage();
}

// Needs an existing m_anchorWindow, which it uses unchecked; mouseMoveEvent tests for it before
// calling.
void OverlayWindow::followAnchor(bool screenChanged) {
    if (screenChanged) {
        // A lock holds for one screen: on a new one the old corner means nothing, so the nearest
        // is taken and the lock dropped.
        m_anchor = _nearestAnchorInScreen(m_screenFrame);
        m_lockedAnchor = false;
        m_anchorWindow->setScreen(m_screenFrame, m_anchor, false);
    } else if (!m_lockedAnchor) {
        const qint64 a = _nearestAnchorInScreen(m_screenFrame);
        if (a != m_anchor) {
            m_anchor = a;
            m_anchorWindow->setAnchor(a);
        }
    }
    // The offsets change as the window moves, even with the corner locked, so this runs in every
    // case.
    _updateGuides();
}

void OverlayWindow::_updateGuides() {
    if (!m_hGuide || !m_vGuide)
        return;
    // The two guides are shown and hidden together, so the state of one stands for both.
    const bool visible = m_hGuide->isVisible();
    const double h = _horizontalOffset(), v = _verticalOffset();
    if (anchoring::guidesShown(h, v)) {
        // The horizontal guide is placed by the vertical offset and the vertical guide by the
        // horizontal one. Both get their frames before show(), so they do not appear at an old
        // place first.
        m_hGuide->setFrame(anchoring::horizontalGuideAtOffset(m_screenFrame, m_anchor, v));
        m_vGuide->setFrame(anchoring::verticalGuideAtOffset(m_screenFrame, m_anchor, h));
        if (!visible) {
            m_hGuide->show();
            m_vGuide->show();
        }
    } else if (visible) {
        m_hGuide->orderOut();
        m_vGuide->orderOut();
    }
}

void OverlayWindow::_showMessage(const QStringList& hotKeys) {
    m_messageWindow = std::make_unique<MessageWindow>(hotKeys);
    _updateMessage();
    m_messageWindow->show();
}

void OverlayWindow::_updateMessage() {
    if (!m_messageWindow)
        return;
    MessageView* view = m_messageWindow->view();
    const QString text = anchoring::hintMessage(m_anchor, m_lockedAnchor, view->hotKeys());
    // The text comes before the frame, since setMessage resizes the view and the centring below
    // uses that size.
    if (text != view->message())
        view->setMessage(text);
    const Rect frame =
        anchoring::centredIn(Size{double(view->width()), double(view->height())}, m_screenFrame);
    if (frame != m_messageWindow->frame())
        m_messageWindow->setFrame(frame);
}

void OverlayWindow::closeAnchoringWindows() {
    m_anchorWindow.reset();
    m_hGuide.reset();
    m_vGuide.reset();
    m_messageWindow.reset();
}

// The result depends on m_anchor, m_screenFrame and the window's place at the moment of the call,
// which is why the drag's end calls it again after moving the window.
void OverlayWindow::saveAnchorOffsets() const {
    if (!gPreferences)
        return;
    gPreferences->setDouble(key::PaletteHorizontalOffset, _horizontalOffset());
    gPreferences->setDouble(key::PaletteVerticalOffset, _verticalOffset());
}

void OverlayWindow::abandonDrag() {
    // The hint window lives as long as the keys are registered, so it tells whether there are keys
    // to give back. It has to be read before closeAnchoringWindows destroys it.
    const bool held = m_messageWindow != nullptr;
    m_delayedMouseUpTimer->stop();
    m_dragWindow = false;
    m_buttonHeld = false;
    m_mouseDownInWindow = false;
    m_windowMoved = false;
    setMouseTracking(false);
    m_contentView->setMouseTracking(false);
    closeAnchoringWindows();
    if (held && m_anchorHotKeys)
        m_anchorHotKeys->unregisterPaletteAnchorHotKeys();
}

} // namespace hrl
