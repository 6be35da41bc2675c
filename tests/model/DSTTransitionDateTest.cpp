/*
 * Checks the arithmetic beneath the daylight saving rules: resetting a rule, splitting an
 * interval, month lengths, turning one half of a rule into an instant, and shifting dates by a
 * zone's offset. Most of it runs through tables whose rows hold the inputs and the expected
 * result. Transition dates are expected in UTC, so those rows test the choice of the day and the
 * subtraction of the zone offset together.
 */
#include "model/DSTRules.h"

#include <gtest/gtest.h>
#include <memory>
#include <unicode/simpletz.h>

using namespace hrl;

namespace {

Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return Date::fromCivilUTC(y, mo, d, h, mi, s);
}

} // namespace

TEST(DSTRulesTest, DefaultRule) {
    DSTInfo info;
    // Two fields are filled with other values first, so the test fails if the initialiser leaves
    // old contents in place.
    info.observes = 7;
    info.begin.day = 12;
    HRLDSTInfoInit(info);
    EXPECT_EQ(info.observes, 0);
    EXPECT_EQ(info.offset, 3600);
    const DSTInfoHalf half{0, 0, 1, 1, 1};
    EXPECT_EQ(info.begin, half);
    EXPECT_EQ(info.end, half);
}

// A fraction of a second is rounded up, not to the nearest second, and before the interval is
// split: 59.2 becomes 60 and gives one minute, and 125.5 becomes 126, two minutes and six seconds.
TEST(DSTRulesTest, SplitTimeInterval) {
    struct Case {
        double interval, days, hours, minutes, seconds;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {125.5, 0, 0, 2, 6},
        {86399.5, 1, 0, 0, 0},  // the rounded-up second carries all the way
        {3599.5, 0, 1, 0, 0},
        {59.2, 0, 0, 1, 0},
        {90061, 1, 1, 1, 1},
        {6 * 86400 + 23 * 3600 + 59 * 60 + 59, 6, 23, 59, 59},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that all four outputs are written, even when the result is zero.
        double d = -1, h = -1, m = -1, s = -1;
        HRLSplitTimeInterval(d, h, m, s, c.interval);
        EXPECT_EQ(d, c.days) << c.interval;
        EXPECT_EQ(h, c.hours) << c.interval;
        EXPECT_EQ(m, c.minutes) << c.interval;
        EXPECT_EQ(s, c.seconds) << c.interval;
    }
}

TEST(DSTRulesTest, LastDayOfMonth) {
    struct Case {
        int month, year, days;
    } cases[] = {
        {2, 2000, 29}, {2, 1900, 28}, {2, 2024, 29}, {2, 2023, 28}, {2, 2100, 28},
        {4, 2001, 30}, {12, 2001, 31},
        {2, 1500, 29},   // Julian calendar: every fourth year is a leap year
        {13, 2001, 31},  // carries into January of the next year
    };
    for (const Case& c : cases)
        EXPECT_EQ(HRLLastDayOfMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// Weekday 0 means a fixed date. With day 0 the week counts weekdays within the month, and 5 takes
// the last one. With a day and a week of 1 or more, counting starts at that day; with week 0 it is
// the last such weekday on or before it. For the second Saturday on or after 3 June 2024, a
// Monday, the Saturdays are the 8th and the 15th, so the 15th is chosen.
TEST(DSTRulesTest, TransitionDateForms) {
    struct Case {
        const char* what;
        int32_t seconds;
        int day, weekday, week, month, year;
        int32_t zone;
        Date expected;
    } cases[] = {
        {"fixed date", 0, 15, 0, 0, 3, 2024, 0, utc(2024, 3, 15)},
        {"European begin, 02:00 CET", 7200, 0, 1, 5, 3, 2024, 3600, utc(2024, 3, 31, 1)},
        {"European end, 03:00 CEST", 10800, 0, 1, 5, 10, 2024, 7200, utc(2024, 10, 27, 1)},
        {"second Sunday of March", 7200, 0, 1, 2, 3, 2024, -18000, utc(2024, 3, 10, 7)},
        {"week 5 in a month of four Sundays", 7200, 0, 1, 5, 2, 2023, 0, utc(2023, 2, 26, 2)},
        {"first Sunday on or after the 8th", 0, 8, 1, 1, 3, 2024, 0, utc(2024, 3, 10)},
        {"the day already is that weekday", 0, 10, 1, 1, 3, 2024, 0, utc(2024, 3, 10)},
        {"...and stays whatever the week", 0, 10, 1, 3, 3, 2024, 0, utc(2024, 3, 10)},
        {"second Sunday on or after the 8th", 0, 8, 1, 2, 3, 2024, 0, utc(2024, 3, 17)},
        {"second Saturday on or after the 3rd", 0, 3, 7, 2, 6, 2024, 0, utc(2024, 6, 15)},
        {"last Sunday on or before the 31st", 0, 31, 1, 0, 10, 2024, 0, utc(2024, 10, 27)},
        {"last Saturday on or before the 14th", 0, 14, 7, 0, 6, 2024, 0, utc(2024, 6, 8)},
        {"late December rolls into January", 0, 30, 1, 1, 12, 2024, 0, utc(2025, 1, 5)},
        {"month 13 is January of the next year", 0, 1, 0, 0, 13, 2023, 0, utc(2024, 1, 1)},
        {"day 40 carries into the next month", 0, 40, 0, 0, 1, 2023, 0, utc(2023, 2, 9)},
        {"a time of 24 h is the next midnight", 86400, 0, 7, 1, 9, 2024, 0, utc(2024, 9, 8)},
        {"26 h after the fourth Thursday", 93600, 0, 5, 4, 3, 2024, 7200, utc(2024, 3, 29, 0)},
        // Which day a rule picks does not depend on its time of day: the last Sunday stays
        // the last one when the time runs past midnight or before it.
        {"last Sunday, 24 h, on the month's last day", 86400, 0, 1, 5, 3, 2024, 0,
         utc(2024, 4, 1)},
        {"last Sunday, -1 h, when week 5 overflows", -3600, 0, 1, 5, 3, 2018, -7200,
         utc(2018, 3, 25, 1)},
        {"Julian calendar before the reform", 0, 0, 1, 1, 3, 1500, 0, utc(1500, 3, 11)},
        {"10 October 1582 is 20 October after the cutover", 0, 10, 0, 0, 10, 1582, 0,
         utc(1582, 10, 20)},
    };
    // The expected dates count in the Gregorian calendar throughout, while the function reads
    // early dates as Julian. Its 1 March 1500 is therefore 11 March here, and 10 October 1582, one
    // of the days skipped by the reform, is read as Julian and becomes the 20th.
    for (const Case& c : cases)
        EXPECT_EQ(HRLDSTTransitionDate(c.seconds, c.day, c.weekday, c.week, c.month, c.year, 1,
                                       c.zone)
                      .toIsoString(),
                  c.expected.toIsoString())
            << c.what;
}

TEST(DSTRulesTest, TransitionDateInTheBCEra) {
    // 1 BC is the year before AD 1 (a Julian leap year, so it has a 29 February).
    const Date bc = HRLDSTTransitionDate(0, 29, 0, 0, 2, 1, 0, 0);
    // The seventh argument is the era: 0 for BC, as in the call above, and 1 for AD.
    const Date ad = HRLDSTTransitionDate(0, 1, 0, 0, 1, 1, 1, 0);
    // One day leads from 29 February to 1 March, and the months March to December add 306, so the
    // dates are 307 days apart. A year zero between the eras would make the gap longer.
    EXPECT_EQ(ad.secondsSince(bc), (1 + 31 + 30 + 31 + 30 + 31 + 31 + 30 + 31 + 30 + 31) * 86400.0);
}

TEST(DSTRulesTest, GMTOffsetOfAZone) {
    // ICU hands ownership of the created zone to the caller, hence the smart pointer.
    const std::unique_ptr<icu::TimeZone> paris(icu::TimeZone::createTimeZone("Europe/Paris"));
    const Date summer = utc(2024, 7, 15, 12);
    const Date winter = utc(2024, 1, 15, 12);
    EXPECT_EQ(HRLDatePlusGMTOffset(summer, *paris), summer.addingSeconds(7200));
    EXPECT_EQ(HRLDateMinusGMTOffset(summer, *paris), summer.addingSeconds(-7200));
    EXPECT_EQ(HRLDatePlusGMTOffset(winter, *paris), winter.addingSeconds(3600));
    // ICU takes the raw offset in milliseconds. The zone lies five hours west, so subtracting its
    // negative offset moves the date forward.
    const icu::SimpleTimeZone west(-18000 * 1000, "West");
    EXPECT_EQ(HRLDateMinusGMTOffset(winter, west), winter.addingSeconds(18000));
}
