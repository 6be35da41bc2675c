#pragma once

#include <QString>

namespace hrl {

class VLTableView;

// What a table asks of its owner. Every callback is optional: a delegate takes part in one
// by also deriving from its interface, which the table asks for before each call. A
// callback answers true when it handled the key; false leaves it to the table.
class VLTableViewDelegate {
public:
    virtual ~VLTableViewDelegate() = default;
};

// Delete or Backspace: remove the selected rows.
class VLTableViewDeleteRow {
public:
    virtual ~VLTableViewDeleteRow() = default;
    virtual bool deleteRowInTable(VLTableView& table) = 0;
};

// Type-select: select the row that the typed text names.
class VLTableViewSelectString {
public:
    virtual ~VLTableViewSelectString() = default;
    virtual bool selectString(const QString& typed, VLTableView& table) = 0;
};

} // namespace hrl
