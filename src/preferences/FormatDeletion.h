#pragma once

#include <QList>
#include <QString>

namespace hrl {

// What the confirmation of deleting formats must say about the selection.
struct FormatDeletion {
    int selected = 0;         // rows selected (at least one)
    int used = 0;             // selected formats that at least one clock uses
    bool withDefault = false; // the default clock's format is among them
    bool defaultUsed = false; // … and a clock uses it
    QString name;             // the one selected format's localized name
    QString defaultName;      // the default clock's format's localized name
    QString otherUsedName;    // with two selected, one the default's: the used other one's name
};

struct DeletionTitle {
    QString key; // "WantToDeleteDateFormat…" or "WantToDeleteTimeFormat…"
    QStringList arguments;
    bool operator==(const DeletionTitle&) const = default;
};

// The key of the confirmation's title and the names it is filled with. `kind` is "Date" or
// "Time".
DeletionTitle HRLDeletionTitle(const QString& kind, const FormatDeletion& d);

// The row selected after deleting `deletedRows` (any order) of `rowCount` rows: the new last
// row when the last row went, else the row that followed the last deleted one; -1 when no
// row remains.
int HRLRowAfterDeletion(QList<int> deletedRows, int rowCount);

} // namespace hrl
