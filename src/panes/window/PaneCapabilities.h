#pragma once

#include <QtGlobal>

class QAction;
class QObject;

namespace hrl {

// A pane that copies its content (the time converter, the meeting planner).
class CopyingPane {
public:
    virtual ~CopyingPane() = default;
    virtual void copy(QObject* sender) = 0;
    // Whether Copy is enabled; the pane may retitle the item.
    virtual bool validateCopyMenuItem(QAction* item) = 0;
};

// The pane that edits a clock (the Clocks pane).
class ClockEditingPane {
public:
    virtual ~ClockEditingPane() = default;
    virtual void editClockAtIndex(qint64 index) = 0;
};

} // namespace hrl
