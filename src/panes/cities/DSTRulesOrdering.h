#pragma once

#include "platform/plist/Value.h"

namespace hrl {

class Bundle;

// The order of the DST rules panel: names localized through the "DSTRule" table of
// `names`, in the Finder's order; equal names by their "Index". -1, 0 or +1.
int HRLCompareDSTRulesByName(const Dict& a, const Dict& b, const Bundle& names);

// The rules sorted in that order (a stable sort).
Array sortedDSTRules(const Array& rules, const Bundle& names);

} // namespace hrl
