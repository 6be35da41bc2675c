/*
 * Checks the patterns built from a user's date and time format settings, in two languages: Unicode
 * patterns for ICU and percent patterns. Helpers make the settings dictionaries, the tables give
 * both expected patterns, and applyPattern runs the Unicode one through ICU for 5 March 2024, so
 * that the displayed text is checked as well. The percent patterns are compared as text and not
 * applied. An order outside the table must give an empty pattern.
 */
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "platform/text/IcuText.h"

#include <gtest/gtest.h>
#include <unicode/dtfmtsym.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

using namespace hrl;

namespace {

// Order picks the sequence: 0 is month-day-year, 1 day-month-year, 2 year-month-day, 3
// month-year-day, 4 day-year-month and 5 year-day-month. The zero flags choose between d and dd or
// M and MM, and century between yy and yyyy.
Dict dateSettings(int order, const QString& sep, bool dayZero, bool monthZero, bool century,
                  bool showYear = true, bool dayOfYear = false, bool dayOfYearZeros = true) {
    return {{field::Order, order},
            {field::Separator, sep},
            {field::LeadingZeroForDay, dayZero},
            {field::LeadingZeroForMonth, monthZero},
            {field::ShowCentury, century},
            {field::ShowYear, showYear},
            {field::ShowDayOfYear, dayOfYear},
            {field::LeadingZerosForDayOfYear, dayOfYearZeros}};
}

// Cycle 1 is the 12-hour clock, where noonAndMidnight 1 gives hours 1 to 12 (h) and 0 gives 0 to
// 11 (K). Cycles 0 and 2 both give 24 hours in these tests, and midnight then chooses 0 to 23 (H)
// or 1 to 24 (k).
Dict timeSettings(int cycle, int noonAndMidnight, int midnight, bool leadingZero, const QString& sep) {
    return {{field::Cycle, cycle},
            {field::NoonAndMidnight, noonAndMidnight},
            {field::Midnight, midnight},
            {field::UseLeadingZero, leadingZero},
            {field::Separator, sep}};
}

// Formats 2024-03-05 at hh:mm:ss in a zone one hour east of UTC with ICU, the way the date
// and time service applies a user format.
QString applyPattern(const QString& pattern, int hour, int minute, int second,
                     const QString& am = QStringLiteral("AM"), const QString& pm = QStringLiteral("PM")) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(pattern.utf16(), int32_t(pattern.size())),
                                    icu::Locale("en_US"), status);
    EXPECT_TRUE(U_SUCCESS(status)) << pattern.toStdString();
    // getDateFormatSymbols returns a const pointer owned by the formatter, so the AM and PM texts
    // are changed in a copy, which is then set back.
    icu::DateFormatSymbols symbols(*formatter.getDateFormatSymbols());
    const icu::UnicodeString ampm[2] = {icu::UnicodeString(am.utf16(), int32_t(am.size())),
                                        icu::UnicodeString(pm.utf16(), int32_t(pm.size()))};
    symbols.setAmPmStrings(ampm, 2);
    formatter.setDateFormatSymbols(symbols);
    // The formatter takes ownership of the zone, so it must not be deleted here. The offset is in
    // milliseconds.
    formatter.adoptTimeZone(new icu::SimpleTimeZone(3600 * 1000, icu::UnicodeString(u"+0100")));
    // The constant is midnight UTC at the start of 5 March; taking off 3600 turns local time into
    // UTC. At 10:00 the sum is 1709596800 + 36000 - 3600, which is 09:00 UTC and shows as 10:00 in
    // the zone.
    const double unix = 1709596800.0 + hour * 3600 + minute * 60 + second - 3600; // 2024-03-05 local
    icu::UnicodeString out;
    formatter.format(unix * 1000.0, out);
    return fromIcu(out);
}

} // namespace

// Day 65 of the year is 31 + 29 + 5, as 2024 is a leap year. The two languages escape separators
// differently: a percent sign is doubled in the percent pattern (%1m, %%, %e, %%, %y) but stands
// plain in the Unicode one, while letters and quotes need quoting just in the Unicode one.
TEST(DateFormatPattern, BuildsBothPatternLanguages) {
    struct Case {
        Dict settings;
        const char* unicode;
        const char* percent;
        const char* applied; // 2024-03-05
    } cases[] = {
        {dateSettings(1, ".", false, true, true), "d.MM.yyyy", "%e.%m.%Y", "5.03.2024"},
        {dateSettings(0, "/", false, false, false), "M/d/yy", "%1m/%e/%y", "3/5/24"},
        {dateSettings(2, "-", true, true, true), "yyyy-MM-dd", "%Y-%m-%d", "2024-03-05"},
        {dateSettings(3, "/", true, true, true), "MM/yyyy/dd", "%m/%Y/%d", "03/2024/05"},
        {dateSettings(4, " ", true, false, false), "dd yy M", "%d %y %1m", "05 24 3"},
        {dateSettings(5, ".", false, false, true), "yyyy.d.M", "%Y.%e.%1m", "2024.5.3"},
        // No year: the year and its separator are left out.
        {dateSettings(0, "/", false, false, true, false), "M/d", "%1m/%e", "3/5"},
        {dateSettings(2, "-", true, true, true, false), "MM-dd", "%m-%d", "03-05"},
        {dateSettings(4, "-", true, true, true, false), "dd-MM", "%d-%m", "05-03"},
        // The day of the year replaces day and month.
        {dateSettings(2, "-", true, true, true, true, true, true), "yyyy-DDD", "%Y-%j", "2024-065"},
        {dateSettings(0, "/", true, true, false, true, true, false), "D/yy", "%1j/%y", "65/24"},
        {dateSettings(3, ".", true, true, true, false, true), "DDD", "%j", "065"},
        // Separators that would read as pattern text are quoted.
        {dateSettings(1, "de", false, false, true), "d'de'M'de'yyyy", "%ede%1mde%Y", "5de3de2024"},
        {dateSettings(1, " de ", false, false, true), "d' de 'M' de 'yyyy", "%e de %1m de %Y", "5 de 3 de 2024"},
        {dateSettings(0, "'", false, false, false), "M''d''yy", "%1m'%e'%y", "3'5'24"},
        {dateSettings(0, "o'c", false, false, false), "M'o''c'd'o''c'yy", "%1mo'c%eo'c%y", "3o'c5o'c24"},
        {dateSettings(0, "%", false, false, false), "M%d%yy", "%1m%%%e%%%y", "3%5%24"},
        {dateSettings(0, "", false, false, false), "Mdyy", "%1m%e%y", "3524"},
    };
    for (const Case& c : cases) {
        const QString unicode = HRLDateFormatPattern(c.settings, true);
        EXPECT_EQ(unicode, QString::fromUtf8(c.unicode));
        EXPECT_EQ(HRLDateFormatPattern(c.settings, false), QString::fromUtf8(c.percent)) << c.unicode;
        EXPECT_EQ(applyPattern(unicode, 10, 0, 0), QString::fromUtf8(c.applied)) << c.unicode;
    }
}

TEST(DateFormatPattern, OrderOutsideTheTableGivesNothing) {
    // -1 and 6 lie just outside the valid orders 0 to 5, so a bound that is off by one would show.
    for (int order : {-1, 6, 99}) {
        EXPECT_TRUE(HRLDateFormatPattern(dateSettings(order, "/", true, true, true), true).isEmpty());
        EXPECT_TRUE(HRLDateFormatPattern(dateSettings(order, "/", true, true, true), false).isEmpty());
    }
}

// The marker a or %p follows the last number without a space, so a space before it comes from the
// AM and PM texts: " AM" gives 12:30 AM and "am" gives 09:05am. H and k both become %H, so the
// percent pattern does not show whether midnight is 0 or 24.
TEST(TimeFormatPatterns, BuildsBothPatternLanguagesAndIcuAppliesThem) {
    struct Case {
        Dict settings;
        // Index 0 is the pattern without seconds, index 1 the one with them.
        const char* unicode[2];
        const char* percent[2];
        int hour, minute;
        const char* am;
        const char* pm;
        const char* applied[2];
    } cases[] = {
        {timeSettings(1, 1, 0, false, ":"), {"h:mma", "h:mm:ssa"}, {"%1I:%M%p", "%1I:%M:%S%p"},
         0, 30, " AM", " PM", {"12:30 AM", "12:30:15 AM"}},
        {timeSettings(1, 1, 0, true, ":"), {"hh:mma", "hh:mm:ssa"}, {"%I:%M%p", "%I:%M:%S%p"},
         9, 5, "am", "pm", {"09:05am", "09:05:15am"}},
        // Hours 0..11: noon is 0 PM.
        {timeSettings(1, 0, 0, false, ":"), {"K:mma", "K:mm:ssa"}, {"%1i:%M%p", "%1i:%M:%S%p"},
         12, 0, " AM", " PM", {"0:00 PM", "0:00:15 PM"}},
        {timeSettings(1, 0, 0, true, "."), {"KK.mma", "KK.mm.ssa"}, {"%i.%M%p", "%i.%M.%S%p"},
         23, 59, " a.m.", " p.m.", {"11.59 p.m.", "11.59.15 p.m."}},
        // 24-hour: the AM/PM field carries the suffix, here nothing.
        {timeSettings(2, 0, 0, true, ":"), {"HH:mma", "HH:mm:ssa"}, {"%H:%M%p", "%H:%M:%S%p"},
         0, 30, "", "", {"00:30", "00:30:15"}},
        // Hours 1..24: half past midnight is 24:30.
        {timeSettings(0, 0, 1, false, ":"), {"k:mma", "k:mm:ssa"}, {"%1H:%M%p", "%1H:%M:%S%p"},
         0, 30, "", "", {"24:30", "24:30:15"}},
        {timeSettings(2, 1, 1, true, "h"), {"kk'h'mma", "kk'h'mm'h'ssa"}, {"%Hh%M%p", "%Hh%Mh%S%p"},
         7, 45, "", "", {"07h45", "07h45h15"}},
        {timeSettings(2, 0, 0, false, "'"), {"H''mma", "H''mm''ssa"}, {"%1H'%M%p", "%1H'%M'%S%p"},
         14, 5, " Uhr", " Uhr", {"14'05 Uhr", "14'05'15 Uhr"}},
    };
    for (const Case& c : cases) {
        const QStringList unicode = HRLTimeFormatPatterns(c.settings, true);
        const QStringList percent = HRLTimeFormatPatterns(c.settings, false);
        // A wrong count stops the test here, because the loop below indexes both entries.
        ASSERT_EQ(unicode.size(), 2);
        ASSERT_EQ(percent.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(unicode[i], QString::fromUtf8(c.unicode[i]));
            EXPECT_EQ(percent[i], QString::fromUtf8(c.percent[i]));
            EXPECT_EQ(applyPattern(unicode[i], c.hour, c.minute, 15, QString::fromUtf8(c.am),
                                   QString::fromUtf8(c.pm)),
                      QString::fromUtf8(c.applied[i]))
                << c.unicode[i];
        }
    }
}
