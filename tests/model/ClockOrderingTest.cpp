/*
 * Sorts lists of clocks by the criteria kept in the preferences, and calls the pairwise
 * comparisons directly. For a sorted list, a test first writes its criteria to the preferences,
 * lets the list sort itself, and reads the order back through the clocks' alternate texts. The
 * comparisons give -1, 0 or 1 and take the direction as an argument, so edge cases such as the
 * 180° line can be tried on two clocks without a list.
 */
#include "ClocksListFixture.h"

#include "model/ClockOrdering.h"

using namespace hrl;
using namespace hrl::test;

namespace {

class ClockOrdering : public ClocksListFixture {
protected:
    static Dict criterion(int index, bool ascending) {
        return Dict{{field::SortIndex, index}, {field::Ascending, ascending}};
    }
    // The order of the criteria is their rank: a later one counts between clocks that the earlier
    // ones leave equal. The array replaces the one set before, and a list already made follows the
    // new one too.
    void sortBy(std::initializer_list<Dict> criteria) {
        Array a;
        for (const Dict& c : criteria)
            a.append(c);
        prefs.setArray(key::SortClocksBy, a);
    }
    // These clocks share one zone, offset and longitude, so the name and the label are what can
    // tell them apart.
    static Dict named(const QString& alternate, qint64 label = 0) {
        return withField(withField(zoneClock("UTC", 0, 0), field::AlternateText, alternate), field::Label, label);
    }
    static QStringList names(const ClocksList& list) {
        QStringList out;
        for (const Dict& c : list.clocks())
            out << c.value(field::AlternateText).string();
        return out;
    }
};

} // namespace

TEST_F(ClockOrdering, SelectionSortAndItsPermutation) {
    // B1 and B2 compare equal (same label); A is smaller. The exchange of A with B1 puts
    // B2 before B1: the order of equal clocks is not kept.
    sortBy({criterion(4, true)});
    auto list = make({named("B1", 2), named("B2", 2), named("A", 1)});
    EXPECT_FALSE(list->clocksAreSorted());
    // A, at 2, changes places with B1, at 0, and the rest is then in order. A single exchange is
    // its own inverse, so {2, 1, 0} reads the same from old to new places and back.
    EXPECT_EQ(list->sortClocks(), (QList<qsizetype>{2, 1, 0}));
    EXPECT_EQ(names(*list), (QStringList{"A", "B2", "B1"}));
    EXPECT_TRUE(list->clocksAreSorted());

    // An unknown criterion makes all clocks equal: nothing moves.
    sortBy({criterion(7, true)});
    list = make({named("C"), named("A"), named("B")});
    EXPECT_TRUE(list->clocksAreSorted());
    EXPECT_EQ(list->sortClocks(), (QList<qsizetype>{0, 1, 2}));
    EXPECT_EQ(names(*list), (QStringList{"C", "A", "B"}));

    list = make({});
    EXPECT_TRUE(list->sortClocks().isEmpty());
    EXPECT_TRUE(list->clocksAreSorted());
}

TEST_F(ClockOrdering, SecondCriterionBreaksTies) {
    // Label descending puts the 2s first, Oslo and Baku; the names then order each pair, which
    // gives Baku, Oslo and Lima, Rome.
    sortBy({criterion(4, false), criterion(0, true)});
    auto list = make({named("Rome", 1), named("Oslo", 2), named("Lima", 1), named("Baku", 2)});
    list->sortClocks();
    EXPECT_EQ(names(*list), (QStringList{"Baku", "Oslo", "Lima", "Rome"}));
    EXPECT_TRUE(list->clocksAreSortedBy(4));
    EXPECT_TRUE(list->clocksAreSortedBy(0));
    EXPECT_FALSE(list->clocksAreSortedBy(1));
    sortBy({criterion(0, true)});
    // The clocks are not touched between these checks, yet the answer for 1 turns from false to
    // true once the preferences name it, even in second place. It tells which criteria are set,
    // not how the clocks stand.
    EXPECT_FALSE(list->clocksAreSortedBy(1));
    sortBy({criterion(0, true), criterion(1, false)});
    EXPECT_TRUE(list->clocksAreSortedBy(1));
}

TEST_F(ClockOrdering, NamesInFinderOrder) {
    // Digits compare as numbers, 9 before 10; character by character "10" would come first.
    EXPECT_EQ(HRLCompareClocksByName(named("Paris 9"), named("Paris 10"), true), -1);
    EXPECT_EQ(HRLCompareClocksByName(named("Paris 10"), named("Paris 9"), true), 1);
    EXPECT_EQ(HRLCompareClocksByName(named("paris"), named("Paris"), true), 0);

    // A clock that shows only its zone abbreviation sorts by that abbreviation.
    Dict onlyZone = cityClock("Zurich", 3);
    onlyZone.insert(field::ShowTimeZone, true);
    onlyZone.insert(field::ShowCity, false);
    onlyZone.insert(field::AlternateText, "Zed");
    onlyZone.insert(field::TimeZone, "AAA");
    EXPECT_EQ(HRLCompareClocksByName(onlyZone, named("Berlin"), true), -1);
    onlyZone.insert(field::ShowCity, true); // now its alternate text counts
    EXPECT_EQ(HRLCompareClocksByName(onlyZone, named("Berlin"), true), 1);
    onlyZone.insert(field::AlternateText, ""); // and without one, the city
    EXPECT_EQ(HRLCompareClocksByName(onlyZone, named("Berlin"), true), 1);
    // The check against Berlin would also pass with "Zed"; the tie with Zurich shows that the city
    // is used.
    EXPECT_EQ(HRLCompareClocksByName(onlyZone, named("Zurich"), true), 0);
}

TEST_F(ClockOrdering, OffsetsAndLongitudes) {
    // +1:00 in DST (+2:00) after a zone at +1:30.
    const Dict summerCity = withField(cityClock("Paris", 0, 2.35, 3600, kEURule), field::HasDST, true);
    const Dict halfZone = zoneClock("X", 0, 5400);
    // 7200 s against 5400 s. With HasDST off the clock counts as 3600 s, although its DST rule is
    // still there.
    EXPECT_EQ(HRLCompareClocksByOffset(summerCity, halfZone, true), 1);
    EXPECT_EQ(HRLCompareClocksByOffset(withField(summerCity, field::HasDST, false), halfZone, true), -1);

    // Plain longitude does not wrap: -170 is less than 160.
    EXPECT_EQ(HRLCompareClocksByLongitude(cityClock("W", 0, -170), cityClock("E", 0, 160), true), -1);

    // From 170° E, 170° W is 20° east and 160° E is 10° west.
    const int32_t east170 = doubleToFract(170.0 / 90.0);
    EXPECT_EQ(HRLCompareClocksByLongitudeFromHere(cityClock("W", 0, -170), cityClock("E", 0, 160), true, east170), 1);
    EXPECT_EQ(HRLCompareClocksByLongitudeFromHere(cityClock("W", 0, -170), cityClock("W", 0, -170), true, east170), 0);
    // From 170° W, 170° E lies 20° west across the 180° line and 0° lies 170° east, so -20 is
    // compared with 170.
    const int32_t west = doubleToFract(-170.0 / 90.0);
    EXPECT_EQ(HRLCompareClocksByLongitudeFromHere(cityClock("E", 0, 170), cityClock("G", 0, 0), true, west), -1);

    // The list uses its own place for this criterion.
    here = MachineLocation{0, east170, 0};
    // W stands first and would stay there by plain longitude. From 170° E it is 20 against -10, so
    // E has to move up.
    sortBy({criterion(3, true)});
    auto list = make({withField(cityClock("W", 0, -170), field::AlternateText, "W"),
                      withField(cityClock("E", 0, 160), field::AlternateText, "E")});
    list->sortClocks();
    EXPECT_EQ(names(*list), (QStringList{"E", "W"}));
}

TEST_F(ClockOrdering, DescendingIsTheExactNegation) {
    const int32_t from = doubleToFract(100.0 / 90.0);
    // The set holds near ties: names that differ in case alone, two clocks of one zone, and
    // longitudes just on either side of the 180° line.
    const QList<Dict> clocks{
        named("Paris 9", 3), named("Paris 10", 1), named("paris 10", 0),
        withField(cityClock("Lima", 0, -77, -18000), field::AlternateText, ""),
        withField(cityClock("Paris", 0, 2.35, 3600, kEURule), field::HasDST, true),
        zoneClock("UTC", 0, 0, 179.9), zoneClock("IST", 0, 19800, -179.9), zoneClock("IST", 0, 19800, 100),
    };
    for (int index = 0; index <= 5; ++index)
        for (const Dict& a : clocks)
            for (const Dict& b : clocks) {
                // Each clock also meets itself here, where up has to equal -up and so must be 0.
                const int up = HRLCompareClocksByCriterion(a, b, index, true, from);
                EXPECT_EQ(HRLCompareClocksByCriterion(a, b, index, false, from), -up) << index;
                EXPECT_EQ(HRLCompareClocksByCriterion(b, a, index, true, from), -up) << index;
            }
}
