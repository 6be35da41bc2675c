/*
 * Orders location records by two localized texts and then by their index. sortedLocations() turns
 * each record into a SortEntry once, sorts the entries and picks the records by position, so no
 * text is looked up during the sort. The two comparison functions build their entries anew on each
 * call.
 */
#include "panes/locations-table/LocationsOrdering.h"

#include "model/ClockRecord.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"

#include <algorithm>
#include <vector>

namespace hrl {

namespace {

struct SortEntry {
    QString primary, secondary;
    qint64 index = 0;
    // Place in the input array, used to fetch the record after sorting.
    qsizetype position = 0;
};

SortEntry entryFor(const Dict& record, const QString& primaryKey, const QString& secondaryKey) {
    return {localizedLocationValue(record, primaryKey),
            localizedLocationValue(record, secondaryKey), record.value(field::Index).integerValue(),
            0};
}

int compareAscending(const SortEntry& a, const SortEntry& b) {
    if (const int c = finderCompare(a.primary, b.primary))
        return c;
    if (const int c = finderCompare(a.secondary, b.secondary))
        return c;
    // Gives -1, 0 or 1 without a subtraction of the indexes, which could overflow: for 3 and 7 it
    // is 0 - 1.
    return (a.index > b.index) - (a.index < b.index);
}

} // namespace

QString localizedLocationValue(const Dict& record, const QString& key) {
    const QString stored = record.value(key).string();
    return stored.isEmpty() ? stored : HRLLocationsNamesBundle().localizedString(stored, key);
}

int HRLCompareLocationsAscending(const Dict& a, const Dict& b, const QStringList& context) {
    // A context that is too short yields empty keys instead of an access out of range.
    const QString primary = context.value(0), secondary = context.value(1);
    return compareAscending(entryFor(a, primary, secondary), entryFor(b, primary, secondary));
}

int HRLCompareLocationsDescending(const Dict& a, const Dict& b, const QStringList& context) {
    return HRLCompareLocationsAscending(b, a, context);
}

Array sortedLocations(const Array& records, const QString& primaryKey, const QString& secondaryKey,
                      bool ascending) {
    std::vector<SortEntry> entries;
    entries.reserve(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i) {
        entries.push_back(entryFor(records.at(i).dict(), primaryKey, secondaryKey));
        entries.back().position = i;
    }
    std::sort(entries.begin(), entries.end(), [ascending](const SortEntry& a, const SortEntry& b) {
        // Descending exchanges the arguments; negating the result would call equal entries smaller
        // than each other, which std::sort does not allow. Full ties may come out in either order.
        return ascending ? compareAscending(a, b) < 0 : compareAscending(b, a) < 0;
    });
    Array sorted;
    sorted.reserve(records.size());
    for (const SortEntry& e : entries)
        sorted << records.at(e.position);
    return sorted;
}

} // namespace hrl
