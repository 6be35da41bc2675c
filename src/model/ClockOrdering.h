#pragma once

#include "platform/plist/Value.h"

#include <cstdint>

// The orders in which the clocks can be kept arranged ("KeepClocksArranged" with the one
// or two criteria of "SortClocksBy"). Every comparator answers -1 when a goes before b,
// +1 when after and 0 when they are equal; descending is the exact negation of ascending.
namespace hrl {

// SortIndex 0: the name the clock shows, in Finder order.
int HRLCompareClocksByName(const Dict& a, const Dict& b, bool ascending);
// SortIndex 1: the offset from UTC now, DST included.
int HRLCompareClocksByOffset(const Dict& a, const Dict& b, bool ascending);
// SortIndex 2: the longitude.
int HRLCompareClocksByLongitude(const Dict& a, const Dict& b, bool ascending);
// SortIndex 3: the longitude east or west of `hereLongitude` (this computer's, a "Loc"
// longitude word), wrapped to the half-turn on either side.
int HRLCompareClocksByLongitudeFromHere(const Dict& a, const Dict& b, bool ascending,
                                        int32_t hereLongitude);
// SortIndex 4: the label number (no label first).
int HRLCompareClocksByLabel(const Dict& a, const Dict& b, bool ascending);

// The comparator of a SortIndex; any other index makes every pair equal.
int HRLCompareClocksByCriterion(const Dict& a, const Dict& b, qint64 sortIndex, bool ascending,
                                int32_t hereLongitude);
// Under the criteria of "SortClocksBy" (the first, then the second for ties).
int HRLCompareClocks(const Dict& a, const Dict& b, const Array& sortClocksBy,
                     int32_t hereLongitude);

} // namespace hrl
