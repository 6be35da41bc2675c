/*
 * Compares clock records pairwise and uses those comparisons to sort the list in place or to check
 * its order. A comparison goes from the stored criteria through HRLCompareClocks to one comparator
 * per sort index, which reads the record's own fields. Sorting and checking both test for exactly
 * -1, so a comparator must not answer with other negative numbers. The offset order reads the
 * stored DST flag, so that flag has to be refreshed before sorting.
 */
#include "ClockOrdering.h"

#include "ClockRecord.h"
#include "ClocksList.h"
#include "DefaultsKeys.h"
#include "LocationRecords.h"
#include "Preferences.h"

#include "platform/text/FinderCompare.h"

#include <numbers>

namespace hrl {

namespace {

template <typename T> int compareValues(const T& x, const T& y, bool ascending) {
    const int r = x < y ? -1 : (y < x ? 1 : 0);
    return ascending ? r : -r;
}

QString displayedName(const Dict& clock) {
    if (HRLClockShowsOnlyTimeZone(clock))
        return HRLLocalizedAbbreviation(clock.value(field::TimeZone).string());
    const QString alternate = clock.value(field::AlternateText).string();
    return alternate.isEmpty() ? HRLClockLocalizedCity(clock) : alternate;
}

int32_t longitudeOf(const Dict& clock) { return machineLoc(clock.value(field::Loc).data()).longitude; }

// A longitude fraction of 1 is a quarter turn, hence the factor pi/2. With here at 1.5 (135° east)
// and the clock at -1.5 (135° west) the difference is -270°, which wraps to 90° east. One
// correction is enough while both fractions lie within -2..2.
double angleFromHere(const Dict& clock, int32_t hereLongitude) {
    constexpr double pi = std::numbers::pi;
    double angle = fractToDouble(longitudeOf(clock)) * pi * 0.5 - fractToDouble(hereLongitude) * pi * 0.5;
    if (angle > pi)
        angle -= 2 * pi;
    else if (angle < -pi)
        angle += 2 * pi;
    return angle;
}

} // namespace

int HRLCompareClocksByName(const Dict& a, const Dict& b, bool ascending) {
    const int r = finderCompare(displayedName(a), displayedName(b));
    return ascending ? r : -r;
}

int HRLCompareClocksByOffset(const Dict& a, const Dict& b, bool ascending) {
    return compareValues(HRLClockCurrentGMTDelta(a), HRLClockCurrentGMTDelta(b), ascending);
}

int HRLCompareClocksByLongitude(const Dict& a, const Dict& b, bool ascending) {
    return compareValues(longitudeOf(a), longitudeOf(b), ascending);
}

int HRLCompareClocksByLongitudeFromHere(const Dict& a, const Dict& b, bool ascending,
                                        int32_t hereLongitude) {
    return compareValues(angleFromHere(a, hereLongitude), angleFromHere(b, hereLongitude), ascending);
}

int HRLCompareClocksByLabel(const Dict& a, const Dict& b, bool ascending) {
    return compareValues(a.value(field::Label).integerValue(), b.value(field::Label).integerValue(),
                         ascending);
}

int HRLCompareClocksByCriterion(const Dict& a, const Dict& b, qint64 sortIndex, bool ascending,
                                int32_t hereLongitude) {
    switch (sortIndex) {
    case 0: return HRLCompareClocksByName(a, b, ascending);
    case 1: return HRLCompareClocksByOffset(a, b, ascending);
    case 2: return HRLCompareClocksByLongitude(a, b, ascending);
    case 3: return HRLCompareClocksByLongitudeFromHere(a, b, ascending, hereLongitude);
    case 4: return HRLCompareClocksByLabel(a, b, ascending);
    default: return 0;
    }
}

// The second criterion is consulted only on a tie, and entries after it have no effect.
int HRLCompareClocks(const Dict& a, const Dict& b, const Array& sortClocksBy, int32_t hereLongitude) {
    const auto byCriterion = [&](qsizetype i) {
        const Value c = sortClocksBy.value(i);
        return HRLCompareClocksByCriterion(a, b, c[field::SortIndex].integerValue(),
                                           c[field::Ascending].boolValue(), hereLongitude);
    };
    const int first = byCriterion(0);
    if (first != 0 || sortClocksBy.size() < 2)
        return first;
    return byCriterion(1);
}

// The list's own orderings: a selection sort, exactly, so that the permutation and the
// places of equal clocks are what the palette and the Clocks pane expect.

QList<qsizetype> ClocksList::sortClocks() {
    const qsizetype n = m_clocks.size();
    QList<qsizetype> permutation(n);
    for (qsizetype i = 0; i < n; ++i)
        permutation[i] = i;
    if (n <= 1)
        return permutation;
    const Array criteria = m_prefs.arrayForKey(key::SortClocksBy);
    const int32_t here = m_here.longitude;
    for (qsizetype j = 0; j < n - 1; ++j) {
        qsizetype m = j;
        for (qsizetype k = j + 1; k < n; ++k)
            if (HRLCompareClocks(m_clocks[k], m_clocks[m], criteria, here) == -1)
                m = k;
        if (m != j) {
            m_clocks.swapItemsAt(m, j);
            permutation.swapItemsAt(m, j);
        }
    }
    clocksChanged();
    return permutation;
}

// Comparing neighbours is enough, and equal neighbours count as sorted. An empty list is sorted.
bool ClocksList::clocksAreSorted() const {
    const Array criteria = m_prefs.arrayForKey(key::SortClocksBy);
    for (qsizetype i = 1; i < m_clocks.size(); ++i)
        if (HRLCompareClocks(m_clocks[i], m_clocks[i - 1], criteria, m_here.longitude) == -1)
            return false;
    return true;
}

// Looks only at the first two stored criteria, not at the clocks, so it can be true while the list
// is out of order.
bool ClocksList::clocksAreSortedBy(qint64 sortIndex) const {
    const Array criteria = m_prefs.arrayForKey(key::SortClocksBy);
    for (qsizetype i = 0; i < std::min<qsizetype>(criteria.size(), 2); ++i)
        if (criteria[i][field::SortIndex].integerValue() == sortIndex)
            return true;
    return false;
}

} // namespace hrl
