#pragma once

class QModelIndex;

namespace hrl {

class VLOutlineView;

// What an outline view asks of its owner; optional callbacks as for tables
// (VLTableViewDelegate.h).
class VLOutlineViewDelegate {
public:
    virtual ~VLOutlineViewDelegate() = default;
};

// Delete or Backspace.
class VLOutlineViewDeleteRow {
public:
    virtual ~VLOutlineViewDeleteRow() = default;
    virtual bool deleteRowInOutlineView(VLOutlineView& view) = 0;
};

// The up or down arrow: `scrollUp` for the up arrow, `toFirstLast` with Alt (option),
// `byExtendingSelection` with Shift.
class VLOutlineViewChangeSelection {
public:
    virtual ~VLOutlineViewChangeSelection() = default;
    virtual bool changeSelectionInOutlineView(VLOutlineView& view, bool scrollUp, bool toFirstLast,
                                              bool byExtendingSelection) = 0;
};

// After an item was expanded or collapsed.
class VLOutlineViewExpandCollapse {
public:
    virtual ~VLOutlineViewExpandCollapse() = default;
    virtual void itemExpandedOrCollapsedInOutlineView(const QModelIndex& item,
                                                      VLOutlineView& view) = 0;
};

} // namespace hrl
