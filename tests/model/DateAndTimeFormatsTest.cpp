/*
 * Checks a list of date or time formats that is seen in two orders: the stored one, whose
 * positions the edits use, and one sorted by shown name. The tests build small dictionaries, make
 * a list from them and compare names, positions and contents. They also pin down when settings are
 * written: edits stay in memory until a save is asked for, while reading time formats with old
 * hour codes writes the repaired list at once.
 */
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

class DateAndTimeFormatsTest : public ::testing::Test {
protected:
    // Declaration order matters: the defaults take the directory's path and the preferences take
    // the defaults, so each must be built after, and destroyed before, what it uses.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};

    // "Index" is a field of the entry and need not match its place in the array, which lets a test
    // tell the two apart.
    static Dict named(const char* name, int index) { return Dict{{field::Name, name}, {field::Index, index}}; }
    static Dict timeFormat(int cycle, int noon, bool leadingZero, QStringList calendar) {
        return Dict{{field::Name, "T"},
                    {field::Cycle, cycle},
                    {field::NoonAndMidnight, noon},
                    {field::UseLeadingZero, leadingZero},
                    {field::CalendarFormat, calendar},
                    {field::FormatPattern, QStringList{"K:mma", "K:mm:ssa"}}};
    }
    static QStringList names(const DateAndTimeFormats& list) {
        QStringList out;
        for (qsizetype i = 0; i < list.numFormats(); ++i)
            out << list.localizedNameAtSortedFormatsIndex(i);
        return out;
    }
};

} // namespace

TEST_F(DateAndTimeFormatsTest, SortedByLocalizedNameThenIndex) {
    // "Day.Month.Year" is a built-in name with its text in the table "Region"; the others
    // are shown as they stand.
    const Array formats{Value(named("Format 10", 0)), Value(named("Format 2", 7)), Value(named("Format 2", 3)),
                        Value(named("Day.Month.Year", 5))};
    // The array places 0 to 3 end up in the sorted order 3, 2, 1, 0: digits in names compare as
    // numbers, so 2 comes before 10, and of the two entries named "Format 2" the one with index 3
    // precedes the one with 7.
    const DateAndTimeFormats list = DateAndTimeFormats::initWithDateFormats(formats, prefs);
    EXPECT_EQ(names(list), (QStringList{"Day.Month.Year", "Format 2", "Format 2", "Format 10"}));
    // Equal names: by "Index".
    EXPECT_EQ(list.prefsIndexForSortedFormatsIndex(1), 2);
    EXPECT_EQ(list.prefsIndexForSortedFormatsIndex(2), 1);
    EXPECT_EQ(HRLCompareFormatsByName(named("Format 2", 3), named("Format 2", 7)), -1);
    EXPECT_EQ(HRLCompareFormatsByName(named("Format 2", 7), named("Format 2", 3)), 1);
    EXPECT_EQ(HRLCompareFormatsByName(named("Format 10", 0), named("Format 2", 7)), 1);
    EXPECT_EQ(HRLCompareFormatsByName(named("a", 1), named("a", 1)), 0);
    for (qsizetype i = 0; i < list.numFormats(); ++i) {
        EXPECT_EQ(list.sortedFormatsIndexForPrefsIndex(list.prefsIndexForSortedFormatsIndex(i)), i);
        EXPECT_EQ(list.formatAtSortedFormatsIndex(list.sortedFormatsIndexForPrefsIndex(i)),
                  list.formatAtPrefsIndex(i));
    }
    EXPECT_EQ(list.prefsIndexForSortedFormatsIndex(0), 3);
    EXPECT_EQ(list.nameAtPrefsIndex(1), QStringLiteral("Format 2"));
    // Positions outside the list.
    EXPECT_EQ(list.prefsIndexForSortedFormatsIndex(4), -1);
    EXPECT_EQ(list.sortedFormatsIndexForPrefsIndex(-1), -1);
    EXPECT_TRUE(list.formatAtPrefsIndex(4).isEmpty());
    EXPECT_TRUE(list.nameAtPrefsIndex(-1).isEmpty());
}

TEST_F(DateAndTimeFormatsTest, EditsKeepTheSortedViewAndSaveOnlyWhenAsked) {
    DateAndTimeFormats list = DateAndTimeFormats::initWithDateFormats(Array{Value(named("B", 0))}, prefs);
    EXPECT_EQ(list.newIndex(), 1);
    list.addFormat(named("A", 2));
    // The indexes in use are 0 and 2, so the new one fills the gap with 1 rather than following
    // the highest with 3.
    EXPECT_EQ(list.newIndex(), 1);
    EXPECT_EQ(names(list), (QStringList{"A", "B"}));
    // Edits take stored positions, not sorted ones: the stored order is B, A, so position 0
    // replaces B although A is shown first.
    list.replaceFormatAtIndex(0, named("C", 0));
    EXPECT_EQ(names(list), (QStringList{"A", "C"}));
    list.replaceFormatAtIndex(5, named("X", 9));
    list.removeFormatAtIndex(-1);
    EXPECT_EQ(list.numFormats(), 2);
    EXPECT_TRUE(prefs.userDefaults().persistentValueForKey(key::DateFormats).isNull());
    // Stored position 1 is A; in the sorted view it would have been C.
    list.removeFormatAtIndex(1);
    EXPECT_EQ(names(list), (QStringList{"C"}));
    list.saveFormatsForKey(key::DateFormats);
    EXPECT_EQ(prefs.arrayForKey(key::DateFormats), (Array{Value(named("C", 0))}));
}

TEST_F(DateAndTimeFormatsTest, OldTwelveHourCodesAreRewrittenOnceAndSaved) {
    const Array stored{
        // Hours 0..11 with the old code, with and without leading zero.
        Value(timeFormat(1, 0, true, {"%I:%M%p", "%I:%M:%S%p"})),
        Value(timeFormat(1, 0, false, {"%1I:%M%p", "%1I:%M:%S%p"})),
        // Hours 1..12 and 24-hour formats keep "%I" and "%H".
        Value(timeFormat(1, 1, true, {"%I:%M%p", "%I:%M:%S%p"})),
        Value(timeFormat(2, 0, true, {"%H:%M%p", "%H:%M:%S%p"})),
        // Too short, or another letter at the place: left alone.
        Value(timeFormat(1, 0, false, {"%I", ""})),
    };
    // With the old codes stored first, the comparison with this key further down can only match if
    // making the list has saved it.
    prefs.setArray(key::TimeFormats, stored);
    const DateAndTimeFormats list = DateAndTimeFormats::initWithTimeFormats(stored, prefs);
    const auto calendar = [&](qsizetype i) {
        QStringList codes;
        for (const Value& v : list.formatAtPrefsIndex(i).value(field::CalendarFormat).array())
            codes << v.string();
        return codes;
    };
    EXPECT_EQ(calendar(0), (QStringList{"%i:%M%p", "%i:%M:%S%p"}));
    EXPECT_EQ(calendar(1), (QStringList{"%1i:%M%p", "%1i:%M:%S%p"}));
    EXPECT_EQ(calendar(2), (QStringList{"%I:%M%p", "%I:%M:%S%p"}));
    EXPECT_EQ(calendar(3), (QStringList{"%H:%M%p", "%H:%M:%S%p"}));
    EXPECT_EQ(calendar(4), (QStringList{"%I", ""}));
    EXPECT_EQ(list.formatAtPrefsIndex(0).value(field::FormatPattern), Value(QStringList{"K:mma", "K:mm:ssa"}));
    EXPECT_EQ(prefs.arrayForKey(key::TimeFormats), list.formats());

    // A current list is not rewritten, and so not saved again.
    prefs.removeObjectForKey(key::TimeFormats);
    // With the key removed, a save while making this list would show up as a stored value under
    // it.
    const DateAndTimeFormats again = DateAndTimeFormats::initWithTimeFormats(list.formats(), prefs);
    EXPECT_EQ(again.formats(), list.formats());
    EXPECT_TRUE(prefs.userDefaults().persistentValueForKey(key::TimeFormats).isNull());
}
