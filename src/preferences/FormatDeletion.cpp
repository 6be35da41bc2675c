/*
 * Chooses the title of the question asked before formats are deleted, and the table row to select
 * afterwards. Both functions work only from the counts, flags and row numbers they are given, so
 * the caller gathers those facts first.
 */
#include "preferences/FormatDeletion.h"

#include <algorithm>

namespace hrl {

DeletionTitle HRLDeletionTitle(const QString& kind, const FormatDeletion& d) {
    const QString one = QStringLiteral("WantToDelete") + kind + QStringLiteral("Format");
    const QString many = one + QLatin1Char('s');
    auto anyway = [](const QString& base, int n) {
        return base + QStringLiteral("Anyway") + QString::number(n);
    };
    if (d.selected == 1) {
        if (!d.withDefault)
            return d.used == 0 ? DeletionTitle{one, {d.name}}
                               : DeletionTitle{anyway(one, 2), {d.name}};
        return {anyway(one, d.defaultUsed ? 3 : 1), {d.defaultName}};
    }
    if (!d.withDefault) {
        if (d.used == 0)
            return {many, {}};
        return {anyway(many, d.used < d.selected ? 6 : 7), {}};
    }
    // From here several formats are selected with the default among them, and the first match
    // wins. With two selected and only the other one used, the result is "…FormatsAnyway3" with
    // both names.
    if (d.used == 0)
        return {anyway(many, 1), {d.defaultName}};
    if (d.used == 1 && d.defaultUsed)
        return {anyway(many, 2), {d.defaultName}};
    if (d.used == 1 && d.selected == 2)
        return {anyway(many, 3), {d.otherUsedName, d.defaultName}};
    if (d.used == d.selected)
        return {anyway(many, 5), {d.defaultName}};
    return {anyway(many, 4), {d.defaultName}};
}

int HRLRowAfterDeletion(QList<int> deletedRows, int rowCount) {
    const int remaining = rowCount - int(deletedRows.size());
    if (deletedRows.isEmpty() || remaining <= 0)
        return -1;
    const int highest = *std::max_element(deletedRows.cbegin(), deletedRows.cend());
    if (highest == rowCount - 1)
        return remaining - 1;
    // Deleting rows 1 and 3 of 6 gives 3 - 2 + 1 = 2, where old row 4 lands. The rows must be
    // distinct.
    return highest - int(deletedRows.size()) + 1;
}

} // namespace hrl
