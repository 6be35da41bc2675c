/*
 * Arithmetic on lists of rows, column widths and city positions, kept apart from the table that
 * shows them. The functions hold no state: they take their lists by value or const reference and
 * return new ones. City positions are indexes into the city table, so they have to be cleaned when
 * read from storage and renumbered when cities are deleted. The favourites functions get names
 * through a callback, and both lookups expect a list already in name order.
 */
#include "panes/meeting-planner/MeetingPlannerColumns.h"

#include "platform/text/FinderCompare.h"

#include <algorithm>
#include <cmath>

namespace hrl {

// For 640 points and 3 columns the share is 213 - 3 = 210, and 640 - 3 * 213 leaves 1 point,
// giving 211, 210, 210. A share outside 100-300 returns early, so those columns get no leftover
// points.
QList<int> spreadColumnWidths(int width, int n, bool extraPoint) {
    if (n <= 0)
        return {};
    const int w = int(std::floor(double(width) / n)) - 3;
    if (w > 300)
        return QList<int>(n, 300);
    if (w < 100)
        return QList<int>(n, 100);
    QList<int> widths(n, w);
    int leftover = width - n * (w + 3) + (extraPoint ? 1 : 0);
    for (int i = 0; i < n && leftover > 0; ++i, --leftover)
        ++widths[i];
    return widths;
}

// Going from 3600 to 1800 seconds, rows 2-3 become 4-7. A single row maps to the one row holding
// its start.
RowSpan rowsAfterIntervalChange(qint64 a, qint64 b, int f, int l) {
    if (f < 0 || b <= 0)
        return {};
    const int first = int(a * f / b);
    if (l <= f)
        return {first, first};
    // The end rounds down and can land before the start: 900 to 3600 seconds with rows 1-2 gives
    // 900 * 3 / 3600 - 1 = -1, which is raised to first, 0.
    return {first, std::max(int(a * (l + 1) / b - 1), first)};
}

QList<qint64> positionsAfterDeletion(const QList<qint64>& positions, QList<qint64> deleted) {
    // Highest first, each once: every later position moves down once per deletion below it.
    std::sort(deleted.begin(), deleted.end(), std::greater<>());
    deleted.erase(std::unique(deleted.begin(), deleted.end()), deleted.end());
    QList<qint64> out = positions;
    for (qint64 e : deleted) {
        // Walking backwards lets removeAt run without skipping an entry. With {4, 1, 3} and
        // deletions 3 then 1, the list becomes {3, 1} and then {2}; taking 1 first would turn 4
        // into 3 and delete it wrongly.
        for (qsizetype i = out.size() - 1; i >= 0; --i) {
            if (out[i] == e)
                out.removeAt(i);
            else if (out[i] > e)
                --out[i];
        }
    }
    return out;
}

QList<qint64> validCityPositions(const Value& stored, qsizetype count, bool* changed) {
    QList<qint64> out;
    // A null value counts as an empty list, not as a change; another non-array value does count.
    bool dropped = !stored.isArray() && !stored.isNull();
    for (const Value& v : stored.array()) {
        const qint64 p = v.isNumber() ? v.integerValue() : -1;
        if (!v.isNumber() || p < 0 || p >= count || out.contains(p))
            dropped = true;
        else
            out << p;
    }
    if (changed)
        *changed = dropped;
    return out;
}

qsizetype favoriteInsertionPosition(const QList<qint64>& favorites, const QString& name, const NameOf& nameOf) {
    // Equal names do not stop the search, so a new favourite goes after those of the same name.
    for (qsizetype i = 0; i < favorites.size(); ++i)
        if (finderCompare(nameOf(favorites[i]), name) > 0)
            return i;
    return favorites.size();
}

QList<qint64> sortedFavorites(QList<qint64> favorites, const NameOf& nameOf) {
    // Names are fetched once up front and swapped along with the positions, so both lists must
    // stay in step.
    QStringList names;
    for (qint64 f : favorites)
        names << nameOf(f);
    for (qsizetype i = 0; i < favorites.size(); ++i) {
        qsizetype smallest = i;
        for (qsizetype j = i + 1; j < favorites.size(); ++j)
            if (finderCompare(names[j], names[smallest]) < 0)
                smallest = j;
        if (smallest != i) {
            favorites.swapItemsAt(i, smallest);
            names.swapItemsAt(i, smallest);
        }
    }
    return favorites;
}

qsizetype favoriteForTypedString(const QList<qint64>& favorites, const QString& typed, const NameOf& nameOf) {
    if (favorites.isEmpty())
        return -1;
    for (qsizetype i = 0; i < favorites.size(); ++i)
        if (finderCompare(nameOf(favorites[i]), typed) >= 0)
            return i;
    return favorites.size() - 1;
}

Array arrayOfPositions(const QList<qint64>& positions) {
    Array out;
    for (qint64 p : positions)
        out << Value(p);
    return out;
}

} // namespace hrl
