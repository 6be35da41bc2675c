#pragma once

#include <QtGlobal>

class QMenu;
class QMouseEvent;

namespace hrl {

// The per-clock menus of a face, filled by the application delegate.
class ClockMenus {
public:
    virtual ~ClockMenus() = default;
    virtual void clocksMenu(QMenu& menu, qint64 clockIndex) = 0;
    virtual void formatMenu(QMenu& menu, qint64 clockIndex) = 0;
    virtual void weatherMenu(QMenu& menu) = 0;
    virtual void regularMenu(QMenu& menu) = 0;
};

// The menus' provider of the running program; null until the application delegate is set.
extern ClockMenus* gClockMenus;

// What a face asks of the window that holds it (the palette's overlay window): whether a
// click is to leave the window where it stands in the stacking order, and its level.
class ClockWindow {
public:
    virtual ~ClockWindow() = default;
    virtual bool shouldCancelWindowOrderingForEvent(const QMouseEvent& event) const = 0;
    // The click in progress does not bring the window forward.
    virtual void preventWindowOrdering() = 0;
    virtual qint64 windowLevel() const = 0;
    virtual void setWindowLevel(qint64 level) = 0;
    // A face's clock is dragged: before the drag starts and after it ended (`dropped`: on a
    // window that took it).
    virtual void clockDragBegan() = 0;
    virtual void clockDragEnded(bool dropped) = 0;
};

} // namespace hrl
