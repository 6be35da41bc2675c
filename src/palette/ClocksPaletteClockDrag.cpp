/*
 * Lets a face be dragged along, out of and back into the palette while the clock list, the
 * preferences and the other faces follow at once. clockDragBegan arms the state; the first enter
 * lifts the face out, a move can reorder, a leave hides the clock and closes its gap, a later
 * enter shows it again, and clockDragEnded rebuilds the palette. The steps that move faces take a
 * y-up snapshot from faceSlots, edit it and write it back with applySlots. m_draggedClockIndex
 * follows the clock through the list and is -1 until it is lifted.
 */
#include "ClocksPalette.h"

#include "ClockDrop.h"
#include "PoofAnimation.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"

#include "faces/ClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <cmath>

namespace hrl {

using palette_prefs::boolPref;
using palette_prefs::intPref;

// ---- Dragging clocks ----

std::optional<qint64> ClocksPalette::ownClockDrag(const QDropEvent& event) const {
    // Only while one of our faces drags its clock.
    if (!m_clockDragActive)
        return std::nullopt;
    return clock_drop::decodeClockIndex(event.mimeData()->data(clock_drop::kMimeType), clocks().numClocks());
}

// Qt's y runs down from the top and the slots' y runs up from the bottom: at height 100, a pointer
// at 30 becomes 70.
Point ClocksPalette::contentPoint(QPointF qtPosition) const {
    return {qtPosition.x(), height() - qtPosition.y()};
}

// Slot n describes the view with tag n. A tag without a view still gets an empty slot, or the
// slots after it would be applied to the wrong faces.
std::vector<clock_drop::FaceSlot> ClocksPalette::faceSlots() const {
    std::vector<clock_drop::FaceSlot> slots;
    for (qint64 tag = 0; tag < m_numViews; ++tag) {
        const ClockView* v = viewWithTag(tag);
        slots.push_back(v ? clock_drop::FaceSlot{v->index(), Rect{{double(v->x()), double(height() - v->y() - v->height())},
                                                                   {double(v->width()), double(v->height())}}}
                          : clock_drop::FaceSlot{});
    }
    return slots;
}

void ClocksPalette::applySlots(const std::vector<clock_drop::FaceSlot>& slots) {
    for (qint64 tag = 0; tag < qint64(slots.size()); ++tag)
        if (ClockView* v = viewWithTag(tag)) {
            if (v->index() != slots[tag].index)
                v->setIndex(slots[tag].index);
            // Undoes the flip made in faceSlots: at height 100, a face 30 high at y 10 has its
            // slot at 60, so maxY is 90 and the face returns to 10. This uses the present height,
            // so after a resize the slots must be shifted first.
            v->move(int(std::lround(slots[tag].frame.origin.x)),
                    int(std::lround(height() - slots[tag].frame.maxY())));
        }
    contentView()->update();
    updateShadow();
}

void ClocksPalette::storeDisplayedRange(const std::vector<clock_drop::FaceSlot>& slots) {
    if (slots.empty())
        return;
    const bool vert = vertical();
    // In a vertical palette tag 0 holds the last clock of the range, so the ends swap: tags
    // showing 4, 3, 2 give first 2 and last 4. The dragged clock has no slot and is worked in
    // separately.
    const qsizetype first = vert ? slots.back().index : slots.front().index;
    const qsizetype last = vert ? slots.front().index : slots.back().index;
    const auto [f, l] = clock_drop::displayedRangeWithDragged(first, last, m_draggedClockIndex);
    gPreferences->setInteger(key::FirstDisplayedClock, f);
    gPreferences->setInteger(key::LastDisplayedClock, l);
}

void ClocksPalette::postClocksChanged(bool visibilityChanged, bool orderChanged,
                                      std::optional<std::vector<qsizetype>> order) {
    Dict info{{QString(msg::UpdateClocksTableDateKey), Value(false)},
              {QString(msg::ClocksOrderChangedKey), Value(orderChanged)}};
    if (visibilityChanged)
        info.insert(QString(msg::ChangeAffectsKey), Value(Array{Value(QString(field::Visible))}));
    if (order) {
        Array perm;
        for (qsizetype i : *order)
            perm.append(Value(qint64(i)));
        info.insert(QString(msg::ClocksOrderKey), Value(perm));
    }
    NotificationCenter::defaultCenter().post(QString(msg::ClocksChangedFromPalette), QString(msg::Object), info);
}

void ClocksPalette::clockDragBegan() {
    stopTick();
    m_draggedClockIndex = -1;
    m_clockDragActive = true;
    // With no tracking rect, enter and leave events start no fade during the drag; clockDragEnded
    // adds it again.
    if (fades())
        _removeTrackingRect();
}

// Takes the face out of the numbered ones and leaves its gap open. Faces after it move down one
// tag to keep the numbers unbroken: lifting tag 1 of 0, 1, 2 turns 2 into 1.
void ClocksPalette::liftClock(qint64 index) {
    m_draggedClockIndex = index;
    bool after = false;
    for (qint64 tag = 0; tag < m_numViews; ++tag) {
        ClockView* v = viewWithTag(tag);
        if (!v)
            continue;
        if (after) {
            v->setTag(tag - 1);
        } else if (v->index() == index) {
            // Kept, hidden, until the drag that it runs has returned.
            m_draggedSize = {double(v->width()), double(v->height())};
            v->hide();
            v->setTag(-1);
            m_liftedFace = v;
            after = true;
        }
    }
    if (after)
        --m_numViews;
    updateShadow();
}

void ClocksPalette::reenter(Point location) {
    const qint64 a = m_draggedClockIndex;
    const bool vert = vertical();
    std::vector<clock_drop::FaceSlot> slots = faceSlots();
    const qsizetype t = clock_drop::reentryTarget(
        slots, location, Rect{{0, 0}, {double(width()), double(height())}}, vert, a,
        intPref(key::LastDisplayedClock), boolPref(key::KeepClocksArranged),
        [this](qsizetype i) { return clocks().isVisibleAtIndex(i); });
    clocks().setIsVisible(true, a, QString(field::Visible));
    std::optional<std::vector<qsizetype>> order;
    if (t != a) {
        // The clock is inserted after its removal, so this position counts in the list without it.
        const qsizetype to = clock_drop::reentryPosition(a, t);
        order = clock_drop::movedOrder(clocks().numClocks(), a, to);
        const Dict clock = clocks().clockAtIndex(a);
        clocks().removeClockAtIndex(a);
        clocks().insertClock(clock, to);
    }
    clocks().saveClocks();
    const double step = clock_drop::step(m_draggedSize, vert);
    // Set before storeDisplayedRange, which reads it to include the dragged clock.
    m_draggedClockIndex = clock_drop::openGap(slots, a, t, vert, step);
    storeDisplayedRange(slots);
    const Rect frame = clock_drop::grownForEntry(windowFrame(*this), step, vert, intPref(key::PaletteAnchor));
    // Read before setFrame changes it. Growing from 100 to 130 lifts a slot at 60 to 90, so a face
    // 30 high stays 10 below the top.
    const double oldHeight = height();
    setFrame(frame);
    // Slots are y-up in the old content: keep their distance from the top.
    for (auto& s : slots)
        s.frame.origin.y += frame.size.height - oldHeight;
    applySlots(slots);
    postClocksChanged(true, bool(order), order);
}

void ClocksPalette::dragEnterEvent(QDragEnterEvent* event) {
    const std::optional<qint64> index = ownClockDrag(*event);
    if (!index) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (m_draggedClockIndex < 0)
        liftClock(*index);
    else
        reenter(contentPoint(event->position()));
}

void ClocksPalette::dragMoveEvent(QDragMoveEvent* event) {
    if (!ownClockDrag(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (m_draggedClockIndex < 0 || boolPref(key::KeepClocksArranged))
        return;
    const qint64 a = m_draggedClockIndex;
    const bool vert = vertical();
    std::vector<clock_drop::FaceSlot> slots = faceSlots();
    const auto t = clock_drop::reorderTarget(slots, contentPoint(event->position()), m_draggedSize, vert, a);
    if (!t || *t == a)
        return;
    // Found before the list changes, since the removal and insertion renumber the clocks between a
    // and *t.
    const qsizetype neighbour = a < *t ? clocks().nextVisibleClockForIndex(a) : clocks().previousVisibleClockForIndex(a);
    const std::vector<qsizetype> order = clock_drop::movedOrder(clocks().numClocks(), a, *t);
    const Dict clock = clocks().clockAtIndex(a);
    clocks().removeClockAtIndex(a);
    clocks().insertClock(clock, *t);
    clocks().saveClocks();
    clock_drop::shiftFacesForReorder(slots, a, *t, neighbour, vert, clock_drop::step(m_draggedSize, vert));
    applySlots(slots);
    m_draggedClockIndex = *t;
    storeDisplayedRange(slots);
    postClocksChanged(false, true, order);
}

// Hides the clock but keeps its index, so that coming back in can show it again and dropping
// outside leaves it hidden.
void ClocksPalette::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
    if (!m_clockDragActive || m_draggedClockIndex < 0)
        return;
    const qint64 a = m_draggedClockIndex;
    const bool vert = vertical();
    clocks().setIsVisible(false, a, QString(field::Visible));
    clocks().saveClocks();
    std::vector<clock_drop::FaceSlot> slots = faceSlots();
    const double step = clock_drop::step(m_draggedSize, vert);
    clock_drop::closeGap(slots, a, vert, step);
    // storeDisplayedRange is not used here, as it would count the hidden clock in. With no face
    // left the stored range stays as it was.
    if (!slots.empty()) {
        gPreferences->setInteger(key::FirstDisplayedClock, vert ? slots.back().index : slots.front().index);
        gPreferences->setInteger(key::LastDisplayedClock, vert ? slots.front().index : slots.back().index);
    }
    const Rect frame = clock_drop::shrunkForExit(windowFrame(*this), step, vert, intPref(key::PaletteAnchor));
    const double oldHeight = height();
    setFrame(frame);
    for (auto& s : slots)
        s.frame.origin.y += frame.size.height - oldHeight;
    applySlots(slots);
    postClocksChanged(true, true, std::nullopt);
}

void ClocksPalette::dropEvent(QDropEvent* event) {
    if (!ownClockDrag(*event)) {
        event->ignore();
        return;
    }
    // The clock is in its place already.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ClocksPalette::clockDragEnded(bool dropped) {
    // Once per drag, whatever runs while it ends.
    if (!m_clockDragActive)
        return;
    m_clockDragActive = false;
    m_draggedClockIndex = -1;
    if (!dropped)
        runPoofAtPoint(QCursor::pos());
    // deleteLater waits for the event loop, so the face can still finish the drag code it is
    // running.
    if (m_liftedFace)
        m_liftedFace->deleteLater();
    m_liftedFace = nullptr;
    m_paletteDate = now();
    // Rebuilds from the stored range, so the remaining faces get fresh tags, sizes and places
    // whatever the drag did to them.
    withPrimaryDisplay([this] {
        _updateWithNewMaxSizeByDisplayingClock(-1, alwaysShowOnPrimaryScreen() || intPref(key::PaletteAnchor) != 0, true);
    });
    // A palette closed during the drag stays stopped.
    if (isVisible())
        startTick(_setIntervalsAndCheckSize(), false);
    if (isVisible() && fades())
        _addTrackingRect();
    if (intPref(key::PaletteLevel) == 2)
        setWindowLevel(gPreferences->desktopWindowLevel());
}

} // namespace hrl
