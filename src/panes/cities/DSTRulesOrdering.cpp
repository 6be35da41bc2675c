/*
 * Orders rule records by localized name first and by stored index second, and sorts a copy through
 * that comparison, so the caller's array keeps its order.
 */
#include "panes/cities/DSTRulesOrdering.h"

#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"

#include <algorithm>

namespace hrl {

int HRLCompareDSTRulesByName(const Dict& a, const Dict& b, const Bundle& names) {
    const QString table = QStringLiteral("DSTRule");
    if (const int byName =
            finderCompare(names.localizedString(a.value(field::Name).string(), table),
                          names.localizedString(b.value(field::Name).string(), table)))
        return byName;
    // Reached only when the localized names compare equal. Comparing instead of subtracting keeps
    // a large difference from overflowing into the wrong sign.
    const qint64 i = a.value(field::Index).integerValue(), j = b.value(field::Index).integerValue();
    return i < j ? -1 : i > j ? 1 : 0;
}

Array sortedDSTRules(const Array& rules, const Bundle& names) {
    Array sorted = rules;
    std::stable_sort(sorted.begin(), sorted.end(), [&names](const Value& a, const Value& b) {
        return HRLCompareDSTRulesByName(a.dict(), b.dict(), names) < 0;
    });
    return sorted;
}

} // namespace hrl
