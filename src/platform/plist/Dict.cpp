/*
 * Builds a dictionary from a list of entries, sorting only when the keys are out of order, then
 * moving them over in one pass that skips repeated keys.
 */
#include "platform/plist/Dict.h"

#include <functional>

namespace hrl {

Dict Dict::fromEntries(QList<Entry>& entries, QStringList* dropped) {
    const auto byKey = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    // Entries read from a file come in strictly increasing key order: one comparison each.
    const bool increasing = std::adjacent_find(entries.cbegin(), entries.cend(), std::not_fn(byKey)) == entries.cend();
    // Stable, because the loop below keeps the first of equal keys. Keys a, b, b are already
    // sorted and skip this.
    if (!increasing && !std::is_sorted(entries.cbegin(), entries.cend(), byKey))
        std::stable_sort(entries.begin(), entries.end(), byKey);
    Dict d;
    d.m_entries.reserve(entries.size());
    for (Entry& e : entries) {
        if (!increasing && !d.isEmpty() && d.m_entries.constLast().first == e.first) {
            if (dropped)
                dropped->append(e.first);
            continue;
        }
        d.m_entries.append(std::move(e));
    }
    entries.clear();
    return d;
}

} // namespace hrl
