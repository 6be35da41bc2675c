/*
 * Checks the texts and pattern pieces that the date and time service gives for a user's locale, a
 * zone and a format number. Each test makes the service with a chosen locale and compares its
 * answers for fixed instants. Format number 0 means the system format, and numbers from 1 pick
 * from the global format lists, which stay unset unless a test installs them. Pieces and
 * formatters are kept between calls, so a test that changes the locale or a report style must
 * report or reset before the new value shows.
 */
#include "DateTimeServiceFixture.h"

#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/IcuText.h"

using namespace hrl;
using hrl::test::fixedZone;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// 2024-03-05 at hh:mm:ss in a zone `offset` seconds east of UTC.
Date localTime(int hour, int minute, int second, int offset = 3600) {
    // The offset is subtracted because a zone east of UTC reaches a clock time earlier: 14:30:00
    // at 3600 becomes 13:30 UTC. An hour just after midnight therefore falls on 4 March in UTC.
    return Date::fromCivilUTC(2024, 3, 5, hour, minute, second).addingSeconds(-offset);
}

class DateTimeStringsTest : public hrl::test::DateTimeServiceTest {
protected:
    const icu::SimpleTimeZone plusOne = fixedZone(3600);
    const icu::SimpleTimeZone india = fixedZone(19800);
    const Date afternoon = localTime(14, 30, 0); // 13:30 UTC

    // The bundle's built-in lists as the program's format lists, for the test's lifetime.
    std::optional<DateAndTimeFormats> dateFormats, timeFormats;
    // The global pointers do not own the lists; they point into the two optionals of this fixture,
    // so both are filled before their addresses are taken. Tests that skip this call run with no
    // lists, and format numbers above 0 then give the system format.
    void useBuiltInFormats() {
        dateFormats = DateAndTimeFormats::initWithDateFormats(
            Bundle::mainBundle().propertyListResource(QStringLiteral("DateFormats")).array(), preferences);
        timeFormats = DateAndTimeFormats::initWithTimeFormats(
            Bundle::mainBundle().propertyListResource(QStringLiteral("TimeFormats")).array(), preferences);
        gDateFormats = &*dateFormats;
        gTimeFormats = &*timeFormats;
    }
    // This body runs before the optionals are destroyed, so no global is left pointing at a dead
    // list when the next test starts.
    ~DateTimeStringsTest() override {
        gDateFormats = nullptr;
        gTimeFormats = nullptr;
    }
};

} // namespace

TEST_F(DateTimeStringsTest, BeatsCountTheDayInTheGivenZone) {
    // A beat is a thousandth of a day, 86.4 s, and fractions are cut off: 86 s after midnight is
    // still 0, 87 s gives 1, and 23:59:59 stays at 999 instead of rounding up to 1000.
    VLDateTimePreferences& s = make("en_US");
    struct Case {
        int h, m, sec;
        const char* beats;
    } cases[] = {{0, 0, 0, "@000"},   {12, 0, 0, "@500"},  {23, 59, 59, "@999"},
                 {0, 1, 26, "@000"},  {0, 1, 27, "@001"},  {6, 0, 0, "@250"}};
    for (const Case& c : cases)
        EXPECT_EQ(s.beatsForDate(localTime(c.h, c.m, c.sec), plusOne), u(c.beats)) << c.h << ":" << c.m << ":" << c.sec;
    // The same instant counts from the other zone's midnight.
    EXPECT_EQ(s.beatsForDate(localTime(0, 0, 0), fixedZone(0)), u("@958"));
}

TEST_F(DateTimeStringsTest, SystemFormatsOfTheUsersLocale) {
    VLDateTimePreferences& s = make("en_US");
    for (qint64 style : {0, 2, 3, 4, 7})
        EXPECT_EQ(s.stringForDateWeekdayStyle(afternoon, plusOne, style), u("Tuesday")) << style;
    EXPECT_EQ(s.stringForDateWeekdayStyle(afternoon, plusOne, 1), u("Tue"));

    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, 1), u("3/5/24"));
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, 2), u("Mar 5, 2024"));
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, 3), u("March 5, 2024"));
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, 4), u("Tuesday, March 5, 2024"));
    // A style outside 1…4 reads as 1; with no format lists every number is the system's.
    for (qint64 style : {-1, 0, 5, 99})
        EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, style), u("3/5/24")) << style;
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 3, 1), u("3/5/24"));

    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, 0, false), u("2:30\u202FPM"));
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, 0, true), u("2:30:00\u202FPM"));
    // The last argument is the zone text: left out, no zone is shown; empty, the numeric offset is
    // appended; otherwise the given text is. 13:30 UTC is 19:00 at 19800 s east, hence 7:00 PM.
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, india, 0, false, QString()), u("7:00\u202FPM +0530"));
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, india, 0, false, u("IST")), u("7:00\u202FPM IST"));

    EXPECT_EQ(s.offsetForDate(afternoon, plusOne, u("Z")), u("+0100"));
    EXPECT_EQ(s.offsetForDate(afternoon, fixedZone(-16200), u("'UTC'Z")), u("UTC-0430"));
    EXPECT_EQ(s.utcForDate(afternoon), u("1330 UTC"));
    EXPECT_EQ(s.standardStringForDate(afternoon, plusOne), u("2024-03-05 14:30:00 +0100"));
    icu::UnicodeString machine;
    s.standardFormatter().setTimeZone(plusOne);
    s.standardFormatter().format(afternoon.toUDate(), machine);
    EXPECT_EQ(fromIcu(machine),
              u("2024-03-05 14:30:00 +0100"));
}

TEST_F(DateTimeStringsTest, EveryBuiltInFormatFormatsAsItsSettingsSay) {
    VLDateTimePreferences& s = make("en_US");
    useBuiltInFormats();
    // In list order, so entry n - 1 belongs to format number n. The last is the year and the day
    // of the year: 31 + 29 + 5 = 65 in the leap year 2024.
    const char* dates[] = {"3/5/2024", "05/03/2024", "05.03.2024", "2024-03-05", "2024/03/05", "3/5", "2024-065"};
    // A hard stop, since a longer list would make the loop read past the end of the expected
    // texts.
    ASSERT_EQ(dateFormats->numFormats(), qsizetype(std::size(dates)));
    for (qsizetype n = 1; n <= dateFormats->numFormats(); ++n)
        EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, n, 1), u(dates[n - 1])) << n;

    struct Times {
        const char* noon[2];
        const char* afterMidnight[2];
    } times[] = {
        {{"12:00 PM", "12:00:05 PM"}, {"12:30 AM", "12:30:05 AM"}}, // h
        {{"12:00", "12:00:05"}, {"00:30", "00:30:05"}},             // HH, no AM/PM text
        {{"12:00 pm", "12:00:05 pm"}, {"12:30 am", "12:30:05 am"}}, // h, lower case
        {{"0:00 PM", "0:00:05 PM"}, {"0:30 AM", "0:30:05 AM"}},     // K: noon is 0
        {{"12:00", "12:00:05"}, {"24:30", "24:30:05"}},             // kk: midnight is 24
        {{"12.00", "12.00.05"}, {"00.30", "00.30.05"}},             // HH with periods
    };
    ASSERT_EQ(timeFormats->numFormats(), qsizetype(std::size(times)));
    // Noon and half past midnight together tell the hour cycles apart: K counts 0 to 11, h 1 to
    // 12, H 0 to 23 and k 1 to 24. The 5 seconds show whether the seconds are present.
    for (qsizetype n = 1; n <= timeFormats->numFormats(); ++n) {
        for (int seconds = 0; seconds < 2; ++seconds) {
            EXPECT_EQ(s.stringForDateTimeFormat(localTime(12, 0, 5), plusOne, n, seconds == 1),
                      u(times[n - 1].noon[seconds]))
                << n;
            EXPECT_EQ(s.stringForDateTimeFormat(localTime(0, 30, 5), plusOne, n, seconds == 1),
                      u(times[n - 1].afterMidnight[seconds]))
                << n;
        }
    }
    // A number past the list is the system format.
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, dateFormats->numFormats() + 1, 1), u("3/5/24"));
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, timeFormats->numFormats() + 1, false),
              u("2:30\u202FPM"));
    // The user format's AM/PM texts do not leak into the system format.
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, 3, false), u("2:30 pm"));
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, 0, false), u("2:30\u202FPM"));
}

TEST_F(DateTimeStringsTest, PiecesOfTheUsersPatterns) {
    VLDateTimePreferences& s = make("en_US");
    EXPECT_EQ(s.shortDateFormat(), u("M/d/yy"));
    EXPECT_EQ(s.dateOrder(), u("MDY"));
    EXPECT_EQ(s.dateSeparator(), u("/"));
    EXPECT_TRUE(s.hasDateSeparator());
    EXPECT_FALSE(s.useModernDate());
    EXPECT_FALSE(s.showCentury());
    EXPECT_FALSE(s.leadingZeroForDay());
    EXPECT_FALSE(s.leadingZeroForMonth());
    EXPECT_EQ(s.hourMinuteFormat(), u("h:mm\u202Fa"));
    EXPECT_EQ(s.hourMinuteSecondFormat(), u("h:mm:ss\u202Fa"));
    EXPECT_EQ(s.timeSeparator(), u(":"));
    EXPECT_TRUE(s.useModernTime());
    EXPECT_TRUE(s.is12HoursClock());
    EXPECT_TRUE(s.is12NoonMidnight());
    EXPECT_FALSE(s.is24Midnight());
    EXPECT_FALSE(s.leadingZeroForHour());
    EXPECT_TRUE(s.leadingZeroForMinute());
    EXPECT_EQ(s.amString(), u("AM"));
    EXPECT_EQ(s.pmString(), u("PM"));
    EXPECT_TRUE(s.formatDisplaysAMPMStrings());
    EXPECT_TRUE(s.formatAppendsAMPMStrings());
    EXPECT_EQ(s.validDateFormats(), (std::array<bool, 4>{true, true, true, true}));

    // This replaces the service, so the reference s is no longer valid and only k may be used from
    // here on.
    VLDateTimePreferences& k = make("ko_KR");
    EXPECT_EQ(k.dateOrder(), u("YMD"));
    // Four strings surround the three fields: before the year, between year and month, between
    // month and day, and after the day.
    EXPECT_EQ(k.modernDateStrings(), (QStringList{"", ". ", ". ", "."}));
    EXPECT_EQ(k.dateSeparator(), u("/")); // the English "DefaultDateSeparator"
    EXPECT_FALSE(k.formatAppendsAMPMStrings());
    EXPECT_EQ(k.stringForDateTimeFormat(afternoon, plusOne, 0, false), u("오후 2:30"));
}

TEST_F(DateTimeStringsTest, EventsEmptyOnlyTheirOwnPieces) {
    VLDateTimePreferences& s = make("en_US");
    // These two reads fill the caches first, so the checks below show which pieces each event
    // empties and which it leaves.
    EXPECT_EQ(s.dateSeparator(), u("/"));
    EXPECT_EQ(s.hourMinuteFormat(), u("h:mm\u202Fa"));
    locale->id = QStringLiteral("de_DE");
    // The date formats changed: date pieces and formatters go, time pieces stay.
    locale->reportDateFormatsChanged();
    EXPECT_EQ(s.dateSeparator(), u("."));
    EXPECT_EQ(s.shortDateFormat(), u("dd.MM.yy"));
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, 1), u("05.03.24"));
    // The locale is German by now, so the English pattern can only come from the cache.
    EXPECT_EQ(s.hourMinuteFormat(), u("h:mm\u202Fa"));
    locale->reportTimeFormatsChanged();
    EXPECT_EQ(s.hourMinuteFormat(), u("HH:mm"));
    EXPECT_FALSE(s.is12HoursClock());
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, 0, true), u("14:30:00"));

    locale->id = QStringLiteral("en_US");
    s.resetCurrentLocale();
    EXPECT_EQ(s.dateSeparator(), u("/"));
    EXPECT_EQ(s.hourMinuteFormat(), u("h:mm\u202Fa"));
}

TEST_F(DateTimeStringsTest, ArabicScriptLocaleWithTheProgramsOwnLocale) {
    preferences.setBool(key::UseRTLDateAndTimeFormats, false);
    VLDateTimePreferences& s = make("ar_EG");
    ASSERT_TRUE(s.useOtherLocale());
    // The user's pattern d‏/M‏/y, its gaps read "/"; the program's locale has no usable
    // short style, so the short date is the user's pattern.
    EXPECT_EQ(s.shortDateFormat(), u("d/M/y"));
    EXPECT_EQ(s.dateSeparator(), u("/"));
    EXPECT_FALSE(s.useModernDate());
    EXPECT_FALSE(s.validDateFormats()[0]);
    // The order follows the user's pattern, day first, while the longer style below comes from the
    // program's locale and puts the month first.
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, 1), u("5/3/2024"));
    EXPECT_EQ(s.stringForDateDateFormat(afternoon, plusOne, 0, 2), u("Mar 5, 2024"));
    // AM and PM come from the table "AMPM".
    EXPECT_EQ(s.amString(), u("AM"));
    EXPECT_EQ(s.hourMinuteFormat(), u("h:mm a"));
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, 0, false), u("2:30 PM"));

    // With right-to-left formats allowed the user's own locale formats, in its digits.
    preferences.setBool(key::UseRTLDateAndTimeFormats, true);
    s.resetCurrentLocale();
    EXPECT_FALSE(s.useOtherLocale());
    EXPECT_EQ(s.stringForDateTimeFormat(afternoon, plusOne, 0, false), u("٢:٣٠ م"));
    // The right-to-left marks, U+200F, now stay in the pattern, since it is no longer adapted to
    // the other locale.
    EXPECT_EQ(s.shortDateFormat(), u("d\u200F/M\u200F/y"));
}

TEST_F(DateTimeStringsTest, WeatherTexts) {
    // Stored before the first report text is asked for, because the formatter takes its styles
    // from the settings when it is built.
    preferences.setInteger(key::ReportDateStyle, 1);
    preferences.setInteger(key::ReportDateAndTimeStyle, 0);
    VLDateTimePreferences& s = make("en_GB");
    const Date report = Date::fromCivilUTC(2024, 3, 5, 14, 30);
    // Style 0: the date in UTC, then the UTC time.
    EXPECT_EQ(s.stringForDateDateAndTimeStyle(report, nullptr, 0), u("05/03/2024 1430 UTC"));

    // The formatter keeps its styles until it is dropped, by the weather settings or a
    // change of the local time.
    preferences.setInteger(key::ReportDateAndTimeStyle, 1);
    // The formatter built for style 0 has no time part, so passing 1 yields the date alone until
    // it is rebuilt.
    EXPECT_EQ(s.stringForDateDateAndTimeStyle(report, nullptr, 1), u("05/03/2024"));
    clock->reportClockSet();
    EXPECT_EQ(s.stringForDateDateAndTimeStyle(report, &plusOne, 1), u("05/03/2024 15:30 +0100"));

    preferences.setInteger(key::ReportDateAndTimeStyle, 2);
    preferences.setInteger(key::ReportDateStyle, 3);
    s.resetWeatherFormatter();
    EXPECT_EQ(s.stringForDateDateAndTimeStyle(report, nullptr, 2), u("5 March 2024 14:30")); // local zone: UTC
    // A stored date style outside 1…4 reads as 1.
    preferences.setInteger(key::ReportDateStyle, 9);
    s.resetWeatherFormatter();
    // Only the date style falls back; the time stays, as style 2 asks.
    EXPECT_EQ(s.stringForDateDateAndTimeStyle(report, nullptr, 2), u("05/03/2024 14:30"));
}
