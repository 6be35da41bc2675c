#pragma once

#include "platform/plist/Value.h"

#include <QList>
#include <QString>
#include <functional>

namespace hrl {

// The widths of `n` grid columns in a table `width` points wide: an even share less the
// 3-point spacing, held to 100-300; an even share hands its leftover points one each to the
// first columns (one more with `extraPoint`). No columns, no widths.
QList<int> spreadColumnWidths(int width, int n, bool extraPoint);

// The rows that cover the same span of time after the slot length changes from `from` to
// `to` seconds: {first, last} of the new grid.
struct RowSpan {
    int first = -1, last = -1;
    bool operator==(const RowSpan&) const = default;
};
RowSpan rowsAfterIntervalChange(qint64 from, qint64 to, int first, int last);

// City positions after the cities at `deleted` left the table: the deleted ones are
// dropped, later ones move down; the order of the rest is kept. `deleted` may come in any
// order and with repeats.
QList<qint64> positionsAfterDeletion(const QList<qint64>& positions, QList<qint64> deleted);

// The positions that name a city of a table of `count` cities, each once, in their order;
// `changed` tells whether anything was dropped.
QList<qint64> validCityPositions(const Value& stored, qsizetype count, bool* changed);

// Favourites in name order: where a new one goes (before the first name that orders after
// it), and the list sorted by a selection sort that keeps equal names in place.
using NameOf = std::function<QString(qint64 position)>;
qsizetype favoriteInsertionPosition(const QList<qint64>& favorites, const QString& name, const NameOf& nameOf);
QList<qint64> sortedFavorites(QList<qint64> favorites, const NameOf& nameOf);
// The favourite a typed text selects: the first whose name does not order before it, else
// the last; -1 for none.
qsizetype favoriteForTypedString(const QList<qint64>& favorites, const QString& typed, const NameOf& nameOf);

Array arrayOfPositions(const QList<qint64>& positions);

} // namespace hrl
