/*
 * Checks the texts that a list of clocks makes for a date: digital lines, analog captions, names,
 * dock and preview texts, and the room they take. The fixture builds a date and time service with
 * a chosen locale and local zone, and the list formats through it. Expected texts are mostly put
 * together from pieces of the same service, so the tests pin the order, separators and marks
 * rather than the wording of a locale. User formats are set through global pointers to objects
 * local to a test, which the test clears before they go.
 */
#include "ClocksListFixture.h"
#include "DateTimeServiceFixture.h"

#include "model/ClockZone.h"
#include "model/DateAndTimeFormats.h"
#include "model/MessageNames.h"
#include "model/TextMeasurer.h"

#include "platform/process/NotificationCenter.h"

#include <QFont>

using namespace hrl;
using namespace hrl::test;

namespace {

Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return Date::fromCivilUTC(y, mo, d, h, mi, s);
}

// Fixed glyph widths: "1" is narrow (4), every other character 10; 20 per line.
class FixedMeasurer final : public TextMeasurer {
public:
    // Width of the digits U+0660 to U+0669. It equals the other characters' width until a test
    // changes it to tell which digits were measured.
    double arabicDigit = 10;
    QSizeF sizeOfText(const QString& text) const override {
        // The width is that of the widest line, so it starts again at each line break. An empty
        // text still counts as one line: 0 wide and 20 high.
        double widest = 0, width = 0;
        int lines = 1;
        for (const QChar c : text) {
            if (c == u'\n') {
                ++lines;
                width = 0;
                continue;
            }
            // "11:05" is 4 + 4 + 10 + 10 + 10 = 38 wide, "00:05" is 50. The difference makes a
            // missing allowance for narrow digits visible.
            width += c == u'1' ? 4 : (c >= QChar(0x0660) && c <= QChar(0x0669) ? arabicDigit : 10);
            widest = std::max(widest, width);
        }
        return QSizeF(widest, 20.0 * lines);
    }
};

// The clock list with its texts made by a service for a fixed locale, in a GMT local zone.
class ClockStrings : public ClocksListFixture {
protected:
    std::unique_ptr<VLDateTimePreferences> service;
    // Points into the locale that the service owns, so a test can change the locale under a
    // running service. The next useLocale replaces the service and sets this anew.
    FixedLocale* userLocale = nullptr;

    ClockStrings() { useLocale("en_US"); }

    // `localZone`: this computer's tz-database zone, GMT without one.
    void useLocale(const char* id, const char* localZone = nullptr) {
        DateTimeSystem system;
        auto locale = std::make_unique<FixedLocale>();
        locale->id = QString::fromLatin1(id);
        // The pointer has to be taken before the locale is moved into the system, after which the
        // local unique_ptr is empty.
        userLocale = locale.get();
        system.locale = std::move(locale);
        system.timeZone = std::make_unique<FixedZone>(localZone);
        system.clock = std::make_unique<ClockSetter>();
        service = std::make_unique<VLDateTimePreferences>(std::move(system), &prefs);
        // The previous service is already destroyed by the assignment above, so the shared pointer
        // must follow at once. Lists made before this call should not be asked for texts
        // afterwards without care for what they kept from it.
        dateTime = service.get();
    }

    // Paris, shown as "Home": at 23:30 UTC it is already tomorrow there.
    static Dict home() {
        return withField(cityClock("Paris", 0, 2.35, 3600, kEURule, "CET", "CEST"), field::AlternateText, "Home");
    }
    static Dict showing(Dict clock, std::initializer_list<QLatin1String> keys) {
        // The flags are first cleared, because the clock passed in may bring some of its own; what
        // is shown is then exactly the keys given.
        for (const QLatin1String k : {field::ShowCity, field::ShowTimeZone, field::ShowOffset, field::ShowUTCOffset,
                                      field::ShowWeekday, field::ShowDate, field::ShowDateChange, field::ShowSeconds})
            clock.insert(k, false);
        for (const QLatin1String k : keys)
            clock.insert(k, true);
        return clock;
    }
    // The pieces as the service formats them in a zone.
    QString T(Date d, int32_t z, bool seconds = false) { return service->stringForDateTimeFormat(d, HRLFixedOffsetZone(z), 0, seconds); }
    // The zone is given as its whole offset from UTC in seconds, with any DST already in it: 3600
    // for Paris in winter. The defaults here are the styles that the clocks of these tests have
    // unless they set their own.
    QString W(Date d, int32_t z, int style = 1) { return service->stringForDateWeekdayStyle(d, HRLFixedOffsetZone(z), style); }
    QString D(Date d, int32_t z) { return service->stringForDateDateFormat(d, HRLFixedOffsetZone(z), 0, 1); }
    QString U(Date d, int32_t z) { return service->offsetForDate(d, HRLFixedOffsetZone(z), "Z"); }
};

} // namespace

TEST_F(ClockStrings, DateChangeMarks) {
    // The local zone is GMT, so a mark counts the days between the UTC date and the clock's.
    // Offsets of 30 hours, larger than those of real zones, reach the double marks: 19:00 + 30 h
    // is 49 h, which is 01:00 two days on.
    const struct {
        int32_t offset;
        Date at;
        const char* mark;
        // Seconds since the clock's own midnight, not since the local one: 02:00 UTC less 5 h is
        // 21:00, so 21 * 3600.
        int seconds;
    } cases[] = {
        {1800, utc(2024, 1, 15, 23, 40), "+", 600},           // 00:10 there
        {30 * 3600, utc(2024, 1, 14, 19, 0), "++", 3600},     // 01:00 the day after tomorrow
        {-5 * 3600, utc(2024, 1, 15, 2, 0), "-", 21 * 3600},  // 21:00 yesterday
        {-30 * 3600, utc(2024, 1, 15, 2, 0), "--", 20 * 3600},
        {3600, utc(2024, 1, 15, 12, 0), "", 13 * 3600},
        {0, utc(2024, 1, 15, 0, 0, 1), "", 1},
    };
    for (const auto& c : cases) {
        auto list = make({showing(zoneClock("Z", 0, c.offset), {field::ShowDateChange})});
        QString mark;
        int32_t zone = 0;
        EXPECT_EQ(list->secondsAtIndex(0, c.at, &zone, &mark), c.seconds) << c.offset;
        EXPECT_EQ(mark, QString(c.mark)) << c.offset;
        EXPECT_EQ(zone, c.offset);
        const QString time = T(c.at, c.offset);
        // Without a mark there must be no leading space either.
        EXPECT_EQ(list->timeAtIndex(0, c.at), *c.mark ? QString(c.mark) + " " + time : time);
    }
}

// The marks and offsets compare the clock's zone with this computer's, east or west of UTC,
// with or without its DST.
TEST_F(ClockStrings, DateChangeMarksAndOffsetsAgainstTheLocalZone) {
    const struct {
        const char* localZone;
        Date at;
        int32_t offset;
        // The mark compares calendar days, the offset compares zones at that date. At 10:30 UTC it
        // is 00:30 on the 16th in Kiritimati (+14) and 23:30 on the 14th at -11: 25 hours apart,
        // but two dates back, hence "--".
        const char *mark, *fromLocal;
    } cases[] = {
        {"Europe/Berlin", utc(2024, 1, 15, 23, 30), 0, "-", "[-1:00]"},       // 00:30 here, 23:30 there
        {"Europe/Berlin", utc(2024, 1, 15, 12, 0), 3600, "", "[+0:00]"},
        {"Europe/Berlin", utc(2024, 7, 15, 22, 30), 0, "-", "[-2:00]"},       // summer: +2 here
        {"Europe/Berlin", utc(2024, 7, 15, 22, 30), 3600, "-", "[-1:00]"},
        {"Europe/Berlin", utc(2024, 7, 15, 22, 30), 7200, "", "[+0:00]"},
        {"Europe/Berlin", utc(2024, 7, 15, 21, 30), 3 * 3600, "+", "[+1:00]"},
        {"America/New_York", utc(2024, 1, 15, 3, 0), 0, "+", "[+5:00]"},      // 22:00 yesterday here
        {"America/New_York", utc(2024, 1, 15, 16, 0), 9 * 3600, "+", "[+14:00]"},
        {"America/New_York", utc(2024, 7, 15, 2, 0), 0, "+", "[+4:00]"},      // summer: -4 here
        {"America/New_York", utc(2024, 7, 15, 5, 0), -10 * 3600, "-", "[-6:00]"},
        {"America/New_York", utc(2024, 7, 15, 12, 0), -4 * 3600, "", "[+0:00]"},
        {"America/St_Johns", utc(2024, 1, 15, 3, 0), -5 * 3600, "", "[-1:30]"}, // 23:30 here, 22:00 there
        {"America/St_Johns", utc(2024, 1, 15, 3, 0), 0, "+", "[+3:30]"},
        {"Pacific/Kiritimati", utc(2024, 1, 15, 10, 30), -11 * 3600, "--", "[-25:00]"},
    };
    for (const auto& c : cases) {
        // Now is moved to the row's date before the service and the list are made, so that both
        // lie on the same side of the local zone's DST changes.
        time.source.setNow(c.at);
        useLocale("en_US", c.localZone);
        auto list = make({showing(zoneClock("Z", 0, c.offset), {field::ShowDateChange, field::ShowOffset})});
        QString mark;
        list->secondsAtIndex(0, c.at, nullptr, &mark);
        EXPECT_EQ(mark, QString(c.mark)) << c.localZone << " " << c.offset;
        const QString time = T(c.at, c.offset);
        EXPECT_EQ(list->digitalClockAtIndex(0, c.at, false),
                  (*c.mark ? QString(c.mark) + " " : QString()) + time + " " + c.fromLocal)
            << c.localZone << " " << c.offset;
    }
}

TEST_F(ClockStrings, OffsetToLocalTime) {
    const Date at = utc(2024, 1, 15, 12);
    auto list = make({showing(zoneClock("Z", 0, -5400), {field::ShowOffset}), showing(zoneClock("Z", 0, 0), {field::ShowOffset})});
    // The sign belongs to the whole offset and the minutes are counted from zero: -5400 s is
    // -1:30. Rounding the hours down would give -2 with 30 minutes left over.
    EXPECT_EQ(list->digitalClockAtIndex(0, at, false), T(at, -5400) + " [-1:30]");
    EXPECT_EQ(list->digitalClockAtIndex(1, at, false), T(at, 0) + " [+0:00]");

    // A user time format brings its own separator.
    DateAndTimeFormats formats = DateAndTimeFormats::initWithTimeFormats(
        Array{Dict{{field::Name, "Dots"}, {field::Index, 0}, {field::Separator, "."},
                   {field::FormatPattern, Array{"HH.mm", "HH.mm.ss"}}, {field::AMPMDesignation, Array{"AM", "PM"}}}},
        prefs);
    // The global keeps a plain pointer to this local object, so it has to be cleared before the
    // test returns.
    gTimeFormats = &formats;
    // On a clock, 0 stands for the locale's own format and user formats count from 1, so 1 picks
    // the entry with Index 0. Its separator is used in the offset too: 12:00 less 1:30 gives
    // "10.30 [-1.30]".
    list->replaceClockAtIndex(0, withField(list->clockAtIndex(0), field::TimeFormat, 1));
    EXPECT_EQ(list->digitalClockAtIndex(0, at, false), "10.30 [-1.30]");
    gTimeFormats = nullptr;
}

// The texts of one tick are kept per clock; any change of the clocks or a notified format
// edit makes them afresh, even for the same date.
TEST_F(ClockStrings, TextsFollowChangesAtTheSameDate) {
    const Date at = utc(2024, 1, 15, 12);
    // The same pattern serves with and without seconds, so the clock's seconds flag has no say in
    // these texts.
    const auto timeFormats = [&](const char* pattern) {
        return DateAndTimeFormats::initWithTimeFormats(
            Array{Dict{{field::Name, "Mine"}, {field::Index, 0}, {field::Separator, ":"},
                       {field::FormatPattern, Array{pattern, pattern}}, {field::AMPMDesignation, Array{"AM", "PM"}}}},
            prefs);
    };
    DateAndTimeFormats formats = timeFormats("HH:mm");
    gTimeFormats = &formats;
    auto list = make({withField(showing(zoneClock("Z", 0, 0), {field::ShowCity}), field::TimeFormat, 1),
                      withField(showing(zoneClock("A", 0, 0), {field::ShowCity}), field::AlternateText, "A")});
    EXPECT_EQ(list->digitalClockAtIndex(0, at, false), "Z, 12:00");
    list->replaceClockAtIndex(0, withField(list->clockAtIndex(0), field::AlternateText, "Y"));
    // The date is the same as in the check before, so a text kept by date alone would still say
    // "Z".
    EXPECT_EQ(list->digitalClockAtIndex(0, at, false), "Y, 12:00");

    // The new formats are assigned into the same object: the global pointer does not change, and
    // the notification is what tells the list to drop its texts.
    formats = timeFormats("HH 'h' mm");
    NotificationCenter::defaultCenter().post(msg::TimeFormatEdited, QString(msg::Object), {{msg::EditedFormatKey, 0}});
    EXPECT_EQ(list->timeAtIndex(0, at), "12 h 00");

    prefs.setArray(key::SortClocksBy, Array{Dict{{field::SortIndex, 0}, {field::Ascending, true}}});
    list->sortClocks();
    // Sorting by name brings A to index 0, where Y was. A has no user format, so its time comes in
    // the locale's own; a text kept for the place instead of the clock would show here.
    EXPECT_EQ(list->nameAndTimeAtIndex(0, at, false, 0), "A, " + T(at, 0));
    gTimeFormats = nullptr;
}

// Each clock keeps its formatters from tick to tick; what they were made from changing shows
// at the next tick, before any notice of it has arrived.
TEST_F(ClockStrings, ChangesShowAtTheNextTick) {
    Date at = utc(2024, 1, 15, 12);
    // Captures the date by reference, so the expected text follows as the test moves the date on.
    // Style 4 writes the weekday in full, which makes a change of language easy to see.
    const auto all = [&](int32_t z, int dateStyle = 4, int weekdayStyle = 4) {
        return W(at, z, weekdayStyle) + " " + service->stringForDateDateFormat(at, HRLFixedOffsetZone(z), 0, dateStyle) +
               " " + T(at, z, true) + " " + U(at, z);
    };
    const Dict clock = withField(withField(showing(zoneClock("Z", 0, 3600), {field::ShowWeekday, field::ShowDate,
                                                                             field::ShowUTCOffset, field::ShowSeconds}),
                                           field::DateStyle, 4),
                                 field::WeekdayStyle, 4);
    auto list = make({clock});
    const QString english = list->digitalClockAtIndex(0, at, false);
    EXPECT_EQ(english, all(3600));

    // The system's formats change to another locale's.
    userLocale->id = "de_DE";
    // The id is changed first, so that whoever reads the locale on this report finds the new one.
    userLocale->reportTimeFormatsChanged();
    // A second later is a new tick, so the text is asked for afresh; what is tested is whether the
    // formatters behind it are still the English ones.
    at = at.addingSeconds(1);
    const QString german = list->digitalClockAtIndex(0, at, false);
    EXPECT_EQ(german, all(3600));
    // The expected text comes from the same service, so the equality would also hold if both had
    // stayed English. The German weekday rules that out.
    EXPECT_TRUE(german.contains("Montag")) << german.toStdString();
    EXPECT_EQ(list->timeAtIndex(0, at), T(at, 3600, true));

    // The locale is reset (the right-to-left setting, say).
    userLocale->id = "fr_FR";
    // This time there is no report of changed formats; the reset alone has to reach the clock's
    // formatters.
    service->resetCurrentLocale();
    at = at.addingSeconds(1);
    EXPECT_EQ(list->digitalClockAtIndex(0, at, false), all(3600));
    EXPECT_TRUE(list->digitalClockAtIndex(0, at, false).contains("lundi"));

    // The clock's zone changes.
    MachineLocation east{};
    // 5 h 30 min east, which the UTC offset writes as "+0530". The zone is stored in the clock as
    // the bytes of this record.
    east.gmtDelta = 5 * 3600 + 1800;
    list->replaceClockAtIndex(0, withField(clock, field::Loc, Value::fromData(dataWithMachineLoc(east))));
    at = at.addingSeconds(1);
    EXPECT_EQ(list->digitalClockAtIndex(0, at, false), all(east.gmtDelta));
    EXPECT_TRUE(list->digitalClockAtIndex(0, at, false).contains("+0530"));

    // The clock's formats change.
    list->replaceClockAtIndex(0, withField(withField(list->clockAtIndex(0), field::DateStyle, 1), field::WeekdayStyle, 1));
    at = at.addingSeconds(1);
    EXPECT_EQ(list->digitalClockAtIndex(0, at, false), all(east.gmtDelta, 1, 1));
}

// The weekday and date are formatted once a day: they turn at the clock's own midnight, and a
// date format that shows the time of day still changes with it.
TEST_F(ClockStrings, DatesTurnAtTheClocksMidnight) {
    const int32_t india = 5 * 3600 + 1800;
    auto list = make({showing(zoneClock("IST", 0, india), {field::ShowWeekday, field::ShowDate, field::ShowUTCOffset})});
    // The clock's midnight is at 18:30 UTC. The dates fall a second before it, on it and a second
    // after, then at the end of that day, and last go back to 23:59:58 of the first day: a kept
    // date has to be dropped when time runs backwards too.
    for (const Date at : {utc(2024, 1, 15, 18, 29, 59), utc(2024, 1, 15, 18, 30), utc(2024, 1, 15, 18, 30, 1),
                          utc(2024, 1, 16, 18, 29, 59), utc(2024, 1, 15, 18, 29, 58)})
        EXPECT_EQ(list->digitalClockAtIndex(0, at, false), W(at, india) + " " + D(at, india) + " " + T(at, india) + " +0530");

    DateAndTimeFormats formats = DateAndTimeFormats::initWithDateFormats(
        Array{Dict{{field::Name, "With time"}, {field::Index, 0}, {field::FormatPattern, "d MMM HH:mm"}}}, prefs);
    gDateFormats = &formats;
    list->replaceClockAtIndex(0, withField(list->clockAtIndex(0), field::DateFormat, 1));
    // Both dates are on the same day for the clock, 17:30 and 17:31. A date text kept for the
    // whole day would still show 17:30 at the second.
    for (const Date at : {utc(2024, 1, 15, 12, 0), utc(2024, 1, 15, 12, 1)})
        EXPECT_EQ(list->digitalClockAtIndex(0, at, false),
                  "Mon " + service->stringForDateDateFormat(at, HRLFixedOffsetZone(india), 1, 1) + " " + T(at, india) +
                      " +0530");
    // Checks the service by itself, so that the equality above cannot hold with a time that both
    // sides got wrong.
    EXPECT_EQ(service->stringForDateDateFormat(utc(2024, 1, 15, 12, 1), HRLFixedOffsetZone(india), 1, 1),
              "15 Jan 17:31");
    gDateFormats = nullptr;
}

TEST_F(ClockStrings, DigitalLayouts) {
    // For Paris this is 00:30 on the 16th, so the date change mark is "+" wherever it is shown.
    const Date at = utc(2024, 1, 15, 23, 30);
    const int32_t z = 3600;
    const QString t = T(at, z), w = W(at, z), d = D(at, z), u = U(at, z);
    using namespace field;
    // The city leads, or without it the zone's abbreviation, followed by the offset and a comma; a
    // zone shown beside a city goes to the end. With no name in front the offset closes the line.
    // Condensing puts a line break in place of the comma. Without a name the date or weekday goes
    // above the time; with both, they share the upper line if the UTC offset is shown, else the
    // weekday goes down to the time.
    const struct {
        std::initializer_list<QLatin1String> shown;
        bool condense;
        QString expected;
    } cases[] = {
        {{ShowCity, ShowTimeZone, ShowOffset, ShowUTCOffset, ShowWeekday, ShowDate, ShowDateChange}, false,
         "Home [+1:00], " + w + " " + d + " + " + t + " " + u + " CET"},
        {{ShowTimeZone, ShowOffset, ShowUTCOffset, ShowWeekday, ShowDate, ShowDateChange}, false,
         "CET [+1:00], " + w + " " + d + " + " + t + " " + u},
        {{ShowOffset, ShowUTCOffset, ShowWeekday, ShowDate, ShowDateChange}, false,
         w + " " + d + " + " + t + " " + u + " [+1:00]"},
        {{ShowCity, ShowTimeZone, ShowOffset, ShowUTCOffset, ShowWeekday, ShowDate, ShowDateChange}, true,
         "Home [+1:00]\n" + w + " " + d + " + " + t + " " + u + " CET"},
        {{ShowTimeZone, ShowOffset, ShowWeekday, ShowDate}, true, "CET [+1:00]\n" + w + " " + d + " " + t},
        {{ShowWeekday, ShowDate, ShowDateChange}, true, d + "\n" + w + " + " + t},
        {{ShowWeekday, ShowDate, ShowDateChange, ShowUTCOffset}, true, w + " " + d + "\n+ " + t + " " + u},
        {{ShowWeekday, ShowOffset, ShowUTCOffset}, true, w + "\n" + t + " " + u + " [+1:00]"},
        {{ShowCity, ShowDate}, false, "Home, " + d + " " + t},
        {{ShowDate}, true, d + "\n" + t},
        {{}, true, t},
    };
    for (const auto& c : cases) {
        auto list = make({showing(home(), c.shown)});
        EXPECT_EQ(list->digitalClockAtIndex(0, at, c.condense), c.expected);
    }
}

TEST_F(ClockStrings, AnalogCaptions) {
    const Date at = utc(2024, 1, 15, 12);
    const QString w = W(at, 3600), d = D(at, 3600);
    using namespace field;
    // A caption has no time, so the flags for seconds and the UTC offset add nothing and the last
    // row is empty. A zone beside a city stands in parentheses; alone it takes the city's place.
    // The offset follows the name, or ends the caption if there is none.
    const struct {
        std::initializer_list<QLatin1String> shown;
        QString expected;
    } cases[] = {
        {{ShowCity, ShowTimeZone, ShowOffset, ShowWeekday, ShowDate}, "Home (CET) [+1:00], " + w + " " + d},
        {{ShowTimeZone, ShowOffset, ShowWeekday}, "CET [+1:00], " + w},
        {{ShowCity, ShowDate}, "Home, " + d},
        {{ShowCity}, "Home"},
        {{ShowWeekday, ShowDate, ShowOffset}, w + " " + d + " [+1:00]"},
        {{ShowSeconds, ShowUTCOffset}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make({showing(home(), c.shown)})->analogClockAtIndex(0, at), c.expected);
}

TEST_F(ClockStrings, Names) {
    Dict city = withField(cityClock("Paris", 0), field::AlternateText, "Abcd");
    const Dict zone = zoneClock("CEST", 0, 7200);
    // Two letters, each an e with a combining accent, four UTF-16 units together. The length limit
    // must count what a reader sees as a character, or the cut would lose an accent or split a
    // flag.
    const Dict accents = withField(city, field::AlternateText, QString::fromUtf8("e\u0301te\u0301"));
    const Dict flags = withField(city, field::AlternateText, QString::fromUtf8("🇫🇷🇩🇪"));
    // The user's text may look like placeholders: a further QString::arg on a text that already
    // holds the name would fill in its %2.
    const Dict user = withField(city, field::AlternateText, "Office %2 %@ %%");
    auto list = make({city, zone, accents, flags, user, withField(city, field::AlternateText, "")});
    // The last argument is the longest name in characters, and 0 means no limit.
    EXPECT_EQ(list->nameAtIndex(0, false, 2), "Ab");
    EXPECT_EQ(list->nameAtIndex(0, false, 0), "Abcd");
    EXPECT_EQ(list->nameAtIndex(1, false, 2), "CEST"); // a zone keeps its whole abbreviation
    EXPECT_EQ(list->nameAtIndex(2, false, 1), QString::fromUtf8("e\u0301"));
    EXPECT_EQ(list->nameAtIndex(3, false, 1), QString::fromUtf8("🇫🇷"));
    // An empty alternate text counts as none, so the city is cut instead: "Paris" to "Par".
    EXPECT_EQ(list->nameAtIndex(5, false, 3), "Par");
    EXPECT_EQ(list->fullNameAtIndex(0), "Abcd (Paris)");
    EXPECT_EQ(list->fullNameAtIndex(4), "Office %2 %@ %% (Paris)");
    // Without an alternate text the city is the name itself and is not repeated in parentheses.
    EXPECT_EQ(list->fullNameAtIndex(5), "Paris");
    EXPECT_EQ(list->trueNameAtIndex(0), "Paris");

    // Only a zone shown: that is the name where the zone is preferred.
    Dict onlyZone = showing(withField(cityClock("Paris", 0, 2, 3600, kEURule, "CET", "CEST"), field::AlternateText, "Home"),
                            {field::ShowTimeZone});
    list = make({onlyZone});
    // The limit of 1 does not cut the abbreviation. Where the zone is not preferred, the alternate
    // text is the name even though the clock does not show it.
    EXPECT_EQ(list->nameAtIndex(0, true, 1), "CET");
    EXPECT_EQ(list->nameAtIndex(0, false, 0), "Home");
    const Date at = utc(2024, 1, 15, 12);
    EXPECT_EQ(list->nameAndTimeAtIndex(0, at, false, 2), "Ho, " + T(at, 3600));
}

TEST_F(ClockStrings, DockMenuAndPreviewTexts) {
    const Date at = utc(2024, 1, 15, 12);
    auto list = make({showing(home(), {field::ShowCity, field::ShowDate}), showing(home(), {field::ShowWeekday, field::ShowDate}),
                      showing(home(), {}), showing(home(), {field::ShowTimeZone})});
    bool isCity = false;
    // A name that is shown is enough, so the date is left out. Without a name or zone the weekday
    // and date take its place, and a clock that shows nothing falls back to its name rather than
    // to an empty text. The flag tells the caller whether the text is a name of the first kind.
    EXPECT_EQ(list->dockStringAtIndex(0, at, 3600, &isCity), "Home");
    EXPECT_TRUE(isCity);
    EXPECT_EQ(list->dockStringAtIndex(1, at, 3600, &isCity), W(at, 3600) + " " + D(at, 3600));
    EXPECT_FALSE(isCity);
    EXPECT_EQ(list->dockStringAtIndex(2, at, 3600, &isCity), "Home");
    EXPECT_TRUE(isCity);
    EXPECT_EQ(list->dockStringAtIndex(3, at, 3600, &isCity), "CET");

    const Dict options{{field::ShowWeekday, true}, {field::WeekdayStyle, 2}, {field::ShowDate, true},
                       {field::DateStyle, 1}, {field::ShowTime, true}, {field::ShowSeconds, true},
                       {field::ShowUTCOffset, true}};
    EXPECT_EQ(list->localClockForDate(at, options), W(at, 0, 2) + " " + D(at, 0) + " " + T(at, 0, true) + " +0000");
    // Without the time, its seconds and the UTC offset go as well, although the options still ask
    // for them.
    EXPECT_EQ(list->localClockForDate(at, withValue(options, field::ShowTime, false)), W(at, 0, 2) + " " + D(at, 0));

    // An index of -1 means that nothing is chosen yet; the kind of clock decides which of the two
    // texts appears.
    EXPECT_EQ(list->previewClock(withField(home(), field::Index, -1), at), "No City Selected");
    EXPECT_EQ(list->previewClock(zoneClock("X", -1, 0), at), "No Time Zone Selected");
    EXPECT_EQ(list->previewClock(showing(home(), {field::ShowCity}), at), "Home, " + T(at, 3600));
}

TEST_F(ClockStrings, BeatsAndTransitionMark) {
    auto list = make({showing(withField(zoneClock("BMT", 0, 3600), field::UseBeats, true), {}), showing(home(), {})});
    // 11:00 UTC is 12:00 at the clock's +1:00, half of the day's 1000 beats.
    EXPECT_EQ(list->timeAtIndex(0, utc(2024, 1, 15, 11)), "@500");

    const Date change = utc(2024, 3, 31, 1);
    // The mark appears when the change is less than seven days ahead. Here one hour is missing
    // from seven days; exactly seven days before, there is no mark yet. The offset is still 3600,
    // since the change has not happened.
    const Date early = change.addingSeconds(-(6 * 86400 + 23 * 3600));
    EXPECT_EQ(list->digitalClockAtIndex(1, early, ClocksList::Transition::Shown), T(early, 3600) + " ±");
    EXPECT_EQ(list->digitalClockAtIndex(1, early, ClocksList::Transition::Hidden), T(early, 3600));
    const Date weekBefore = change.addingSeconds(-7 * 86400);
    EXPECT_EQ(list->digitalClockAtIndex(1, weekBefore, ClocksList::Transition::Shown), T(weekBefore, 3600));
    EXPECT_EQ(list->digitalClockAtIndex(0, early, ClocksList::Transition::Shown), list->timeAtIndex(0, early)); // zones have no DST
}

TEST_F(ClockStrings, PaletteMeasureKeepsItsSizeAsDigitsChange) {
    FixedMeasurer measurer;
    for (const bool seconds : {false, true}) {
        auto list = make({showing(zoneClock("Z", 0, 0), seconds ? std::initializer_list<QLatin1String>{field::ShowSeconds}
                                                                  : std::initializer_list<QLatin1String>{})});
        // The three later dates share the hour with this one, so the digits that vary are those of
        // the minutes and seconds. Each narrow "1" among them must be given the room of a wide
        // digit, or the palette would change its size as the time runs.
        const QSizeF first = list->maximumSizeForDate(utc(2024, 1, 15, 15, 0, 0), 0, 0, measurer);
        EXPECT_EQ(first.height(), 20);
        for (const Date at : {utc(2024, 1, 15, 15, 11, 11), utc(2024, 1, 15, 15, 59, 59), utc(2024, 1, 15, 15, 1, 10)})
            EXPECT_EQ(list->maximumSizeForDate(at, 0, 0, measurer), first) << seconds;
    }

    // Condensed: the wider of the first line and the second (with the digits' room); the
    // tallest text counts separately; hidden clocks and clocks outside first..last do not.
    prefs.setBool(key::CondenseClocks, true);
    const Date at = utc(2024, 1, 15, 15, 11);
    auto list = make({showing(zoneClock("Z", 0, 0), {field::ShowDate}), withField(zoneClock("Wide and hidden", 0, 0), field::Visible, false),
                      showing(withField(home(), field::AlternateText, "A long name here"), {field::ShowCity}),
                      showing(zoneClock("Z", 0, 0), {field::ShowCity})});
    const double dateWidth = measurer.sizeOfText(D(at, 0)).width();
    const double timeWidth = measurer.sizeOfText(T(at, 0)).width() + 12; // "11": 2 × 10 − 2 × 4
    // From 0 to 1 there is one visible clock. Its date and time are on two lines, so the height is
    // 40 and the width is the wider line's.
    EXPECT_EQ(list->maximumSizeForDate(at, 0, 1, measurer), QSizeF(std::max(dateWidth, timeWidth), 40));
    // The long name has 16 characters, 160 wide, and sets the width over the dates and times.
    EXPECT_EQ(list->maximumSizeForDate(at, 0, 2, measurer).width(), measurer.sizeOfText("A long name here").width());
    // First and last may lie outside the list; they are cut to the clocks there are.
    EXPECT_EQ(list->maximumSizeForDate(at, -5, 99, measurer).height(), 40);

    prefs.setInteger(key::PaletteStyle, 1); // analog: the captions, and nothing for none
    EXPECT_EQ(list->maximumSizeForDate(at, 3, 3, measurer), QSizeF(10, 20));
    // The measurer gives even an empty text a height of 20, so a size of 0 by 0 shows that an
    // empty caption is left out of the measure.
    EXPECT_EQ(make({showing(home(), {})})->maximumSizeForDate(at, 0, 0, measurer), QSizeF(0, 0));
}

TEST_F(ClockStrings, MenuBarMeasure) {
    FixedMeasurer measurer;
    const Date at = utc(2024, 1, 15, 15, 0);
    auto list = make({showing(withField(home(), field::Label, 3), {field::ShowCity}),
                      withField(showing(zoneClock("Z", 0, 0), {}), field::VisibleInMenuBar, false)});
    // The four numbers differ, so the width that comes back tells which of them was added.
    for (int slot = 0; slot < 4; ++slot)
        list->setStatusItemGeometry(std::array{7.0, 3.0, 30.0, 5.5}[slot], slot);
    const double nameAndTime = measurer.sizeOfText("Ho, " + T(at, 3600)).width(); // minutes "00": no room needed
    // The name is cut to two characters before it is measured. The next to last argument chooses
    // the added width, 7 or 3, from the first two numbers set above.
    EXPECT_EQ(list->maximumWidthForDate(at, true, 2, true, measurer), nameAndTime + 7);
    EXPECT_EQ(list->maximumWidthForDate(at, true, 2, false, measurer), nameAndTime + 3);
    EXPECT_EQ(list->maximumWidthForDate(at, false, 0, false, measurer),
              measurer.sizeOfText("Home, " + T(at, 3600)).width() + 3);

    prefs.setInteger(key::MenuBarStyle, 1);
    // "Ho" is 20 wide, and 20 + 5.5 is rounded up to 26 whole points.
    EXPECT_EQ(list->maximumWidthForDate(at, true, 2, true, measurer), std::ceil(20 + 5.5));
    list->replaceClockAtIndex(0, showing(home(), {}));
    // With no caption to show, the third number is the whole width.
    EXPECT_EQ(list->maximumWidthForDate(at, false, 0, true, measurer), 30);
}

// Beats and user formats are written in western digits, whatever digits the locale has.
TEST_F(ClockStrings, WesternDigitsForBeats) {
    useLocale("ar_EG");
    ASSERT_TRUE(service->standardDigits());
    FixedMeasurer measurer;
    // Twice the width of other characters, so measuring the beats in the locale's digits would
    // give a different sum.
    measurer.arabicDigit = 20;
    auto list = make({showing(withField(zoneClock("BMT", 0, 0), field::UseBeats, true), {})});
    // 9591 s into the day at offset 0; at 86.4 s to a beat that is 111.006, cut to 111. The beats
    // follow the clock's own offset.
    const Date at = utc(2024, 1, 15, 2, 39, 51); // @111
    ASSERT_EQ(list->timeAtIndex(0, at), "@111");
    // "@111" is 10 + 3 * 4 = 22 wide. All three digits can change, so each gets the room of a wide
    // one: 30 - 12 = 18 more.
    EXPECT_EQ(list->maximumWidthForDate(at, false, 0, false, measurer), 22 + (30 - 12));
}

TEST(FontTextMeasurer, MeasuresLines) {
    const FontTextMeasurer measurer{QFont()};
    // The real sizes depend on the font at hand, so the checks compare texts with each other: a
    // second equal line adds height but no width.
    const QSizeF one = measurer.sizeOfText("12:00"), two = measurer.sizeOfText("12:00\n12:00");
    EXPECT_GT(one.width(), 0);
    EXPECT_EQ(two.width(), one.width());
    EXPECT_GT(two.height(), one.height());
}
