#pragma once

#include <QString>

class QMenu;

namespace hrl {

class LocationsTableView;

// The owner of a locations table. Every callback is optional: a controller takes part in
// one by also deriving from its interface. The table asks once, when the controller is set,
// which of them it has.
class LocationsTableViewController {
public:
    virtual ~LocationsTableViewController() = default;
};

// The toggle menu of a column's pop-up header; used together with ColumnToggleController.
class LocationsTablePopUpMenus {
public:
    virtual ~LocationsTablePopUpMenus() = default;
    virtual QMenu* popUpMenuForColumn(const QString& columnIdentifier,
                                      LocationsTableView& table) = 0;
};

// Whether a column's title is shortened with "..." when it does not fit.
class LocationsTableTruncation {
public:
    virtual ~LocationsTableTruncation() = default;
    virtual bool columnIsTruncable(const QString& columnIdentifier) const = 0;
};

class LocationsTableDoubleClick {
public:
    virtual ~LocationsTableDoubleClick() = default;
    virtual void doubleClickedRow(int row, LocationsTableView& table) = 0;
};

// After a re-sort by a header click, a column move and a column resize.
class LocationsTableSaving {
public:
    virtual ~LocationsTableSaving() = default;
    virtual void saveLocationsTable(LocationsTableView& table) = 0;
};

// Delete or Backspace; true when handled.
class LocationsTableDeleteRow {
public:
    virtual ~LocationsTableDeleteRow() = default;
    virtual bool deleteLocationInTableView(LocationsTableView& table) = 0;
};

class LocationsTableSelection {
public:
    virtual ~LocationsTableSelection() = default;
    virtual void selectionChangedInTableView(LocationsTableView& table) = 0;
};

} // namespace hrl
