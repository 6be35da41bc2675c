#pragma once

#include <QString>

namespace hrl {

// Identifiers of the name columns of the locations tables.
namespace column {
inline const QString kCity = QStringLiteral("City");
inline const QString kTimeZone = QStringLiteral("Time Zone");
} // namespace column

// The owner of a locations table: which of its columns the user may hide.
class ColumnToggleController {
public:
    virtual ~ColumnToggleController() = default;
    virtual bool columnIsTogglable(const QString& columnIdentifier) const = 0;
};

// A table whose header offers the column-toggle pop-up. The pop-up header finds it as the
// header's parent view.
class ColumnToggleTable {
public:
    virtual ~ColumnToggleTable() = default;
    // Whether the user may choose the table's columns at all.
    virtual bool allowColumnToggle() const = 0;
    // The controller asked per column; null when the table has none.
    virtual const ColumnToggleController* columnToggleController() const = 0;
    // The identifier of the column at a logical index ("" when there is none).
    virtual QString columnIdentifier(int logicalIndex) const = 0;
};

} // namespace hrl
