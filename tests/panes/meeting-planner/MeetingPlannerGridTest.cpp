// The meeting planner's grid against ICU's own tz data: the base, every cell's weekday,
// date, hour and minute, its DST state and weekend, the date-change marks; colours, the
// begun slots.
#include "MeetingPlannerFixture.h"

#include "model/ClockZone.h"

namespace hrl {
namespace {

using namespace test;

// Offsets of 5:30, 5:45 and 12:45 or 13:45 hours give these columns minutes that differ from the
// first city's.
const QStringList kColumns{"Asia/Kolkata", "Asia/Kathmandu", "Pacific/Chatham"};

// The zone becomes column 0, so it sets where the grid starts and which date the other columns are
// marked against.
struct DstDay {
    const char* firstZone;
    int y, m, d;
};

class PlannerGrid : public MeetingPlannerServiceTest {
protected:
    // A city's index is its place in the list, so column "2" belongs to the third zone.
    Array citiesOf(const QStringList& zones) {
        Array cities;
        for (int i = 0; i < zones.size(); ++i)
            cities << Value(tzCity(zones[i], i));
        return cities;
    }
    QString fmt(std::unique_ptr<icu::SimpleDateFormat> f, Date at) { return VLDateTimePreferences::formatDate(*f, at); }
};

// The expected text is put together from ICU's fields and the service's formatters, then compared
// with the grid's cell for the same instant.
TEST_F(PlannerGrid, EveryCellOfADSTChangeDayIsICUsLocalTime) {
    // Lord Howe shifts by only 30 minutes. Havana changes around midnight: in March 00:00 is
    // skipped, in November it comes twice. On 6 April 2025 Chatham leaves daylight time during
    // Lord Howe's day too, so two columns change at different rows.
    const DstDay days[] = {{"Europe/Paris", 2024, 3, 31},        {"Europe/Paris", 2024, 10, 27},
                           {"America/New_York", 2024, 3, 10},    {"America/New_York", 2024, 11, 3},
                           {"Australia/Lord_Howe", 2024, 10, 6}, {"Australia/Lord_Howe", 2025, 4, 6},
                           {"America/Havana", 2024, 3, 10},      {"America/Havana", 2024, 11, 3}};
    for (const DstDay& day : days) {
        const QStringList zones = QStringList{day.firstZone} + kColumns;
        const Array cities = citiesOf(zones);
        std::vector<std::unique_ptr<icu::TimeZone>> icu;
        for (const QString& z : zones)
            icu.push_back(icuZone(z));
        const Date base = icuStartOfDay(day.y, day.m, day.d, *icu[0]);
        for (int interval : {900, 1800, 3600}) {
            SCOPED_TRACE(testing::Message() << day.firstZone << " " << day.y << "-" << day.m << "-" << day.d
                                            << " every " << interval << " s");
            Dict record = plannerRecord(day.y, unsigned(day.m), unsigned(day.d), {0, 1, 2, 3});
            record.insert(field::Interval, interval);
            record.insert(field::ShowDateChange, true);
            const MeetingPlannerInfo info = calculateMeetingPlannerInfo(record, cities, Date(), *service);
            // The base is dereferenced on the next line, so an empty one has to end the test here.
            ASSERT_TRUE(info.baseDate);
            EXPECT_EQ(*info.baseDate, base);
            // The grid covers 24 hours whatever the local day's length: 96, 48 or 24 rows, not 92
            // or 100 on a change day.
            ASSERT_EQ(info.slotCount(), 86400 / interval);
            for (int c = 0; c < zones.size(); ++c) {
                const auto& column = info.columns.value(QString::number(c));
                ASSERT_EQ(column.size(), info.slotCount());
                for (int row = 0; row < info.slotCount(); ++row) {
                    // Rows are counted in elapsed seconds, not clock time, so a change of offset
                    // shows as a jump or a repeat in the local hour.
                    const Date at = base.addingSeconds(row * interval);
                    const IcuLocal local = icuLocal(at, *icu[c]);
                    // The parts come in a fixed order: weekday, the date in the first city's
                    // column only, the date-change mark, and last the time.
                    QStringList expected{fmt(service->weekdayStyleFormatter(*icu[c], 1), at)};
                    if (c == 0)
                        expected << fmt(service->dateFormatFormatter(*icu[c], 0, 2), at);
                    // Compares calendar dates at the same instant. When it is 21:00 in Paris on 31
                    // March 2024 it is 00:30 on 1 April in Kolkata, so days is 1 and the mark is
                    // "+"; a difference of -2 would give "--".
                    const qint64 days = local.dayNumber() - icuLocal(at, *icu[0]).dayNumber();
                    if (c > 0 && days != 0)
                        expected << (days > 0 ? QString(int(days), u'+') : QString(int(-days), u'-'));
                    expected << fmt(service->timeFormatFormatter(*icu[c], 0, false), at);
                    // ASSERT stops at the first wrong text, since a single wrong offset would
                    // otherwise fail row after row.
                    ASSERT_EQ(column[row].time, expected.join(u' ')) << "column " << c << " row " << row;
                    EXPECT_EQ(column[row].hasDST, local.dst) << "column " << c << " row " << row;
                    EXPECT_EQ(column[row].weekend, local.weekday == 1 || local.weekday == 7);
                    // Empty braces stand for the default start hours, the ones the registered
                    // record is expected to carry.
                    EXPECT_EQ(column[row].color, colorCodeForHour(local.hour, {}));
                }
            }
        }
    }
}

TEST_F(PlannerGrid, ShortAndLongDaysSpanTwentyFourHoursFromLocalMidnight) {
    const Array cities = citiesOf({"Europe/Paris"});
    const auto paris = icuZone("Europe/Paris");
    // The short day ends at 00:00 of the next day; the long one repeats 02:00 and ends at 22:00.
    const auto hours = [&](int m, int d) {
        QList<int> out;
        const MeetingPlannerInfo info = calculateMeetingPlannerInfo(plannerRecord(2024, unsigned(m), unsigned(d), {0}),
                                                                    cities, Date(), *service);
        for (int row = 0; row < info.slotCount(); ++row)
            out << icuLocal(info.baseDate->addingSeconds(row * 3600.0), *paris).hour;
        return out;
    };
    // On 31 March the grid starts at 23:00 UTC the day before, so row 23 is 22:00 UTC, already
    // 00:00 in Paris. On 27 October it starts at 22:00 UTC; rows 2 and 3 are 00:00 and 01:00 UTC,
    // both 02:00 in Paris.
    const QList<int> shortDay = hours(3, 31), longDay = hours(10, 27);
    EXPECT_EQ(shortDay.first(), 0);
    EXPECT_EQ(shortDay.last(), 0);
    EXPECT_FALSE(shortDay.contains(2));
    EXPECT_EQ(longDay.mid(1, 3), (QList<int>{1, 2, 2}));
    EXPECT_EQ(longDay.last(), 22);
}

TEST_F(PlannerGrid, HavanaStartsItsDSTDayAtStandardMidnightShownAsOneOClock) {
    const MeetingPlannerInfo info =
        calculateMeetingPlannerInfo(plannerRecord(2024, 3, 10, {0}), citiesOf({"America/Havana"}), Date(), *service);
    // Midnight at Havana's standard offset of -5 hours is 05:00 UTC, the very instant the clock
    // jumps to 01:00, so the first row already has daylight time.
    EXPECT_EQ(*info.baseDate, Date::fromCivilUTC(2024, 3, 10, 5));
    EXPECT_EQ(icuLocal(*info.baseDate, *icuZone("America/Havana")).hour, 1);
    EXPECT_TRUE(info.columns.value("0").first().hasDST);
}

TEST_F(PlannerGrid, DateChangeMarksFollowTheFirstCitysDate) {
    const auto marks = [&](const QStringList& zones, unsigned m, unsigned d) {
        Dict record = plannerRecord(2024, m, d, {0, 1});
        record.insert(field::ShowDateChange, true);
        // With the weekday off, a cell of the second column begins with its mark if it has one,
        // and otherwise with its time, so the first word tells them apart.
        record.insert(field::ShowWeekday, false);
        record.insert(field::Interval, 900);
        const MeetingPlannerInfo info = calculateMeetingPlannerInfo(record, citiesOf(zones), Date(), *service);
        QStringList out;
        for (const MeetingPlannerCellRecord& cell : info.columns.value("1"))
            out << cell.time.section(u' ', 0, 0);
        return out;
    };
    // Kathmandu is 10:45 ahead of New York in January: New York is still yesterday until 10:45.
    const QStringList newYork = marks({"Asia/Kathmandu", "America/New_York"}, 1, 15);
    // 10:45 is 43 quarter hours: rows 0 to 42 carry the mark, and row 43 is midnight in New York.
    EXPECT_EQ(newYork.count("-"), 43);
    EXPECT_EQ(newYork[42], "-");
    EXPECT_NE(newYork[43], "-");
    // Kiritimati is 25 hours ahead of Pago Pago: two days later until 01:00.
    const QStringList kiritimati = marks({"Pacific/Pago_Pago", "Pacific/Kiritimati"}, 1, 15);
    // Row 92 is 23:00 in Pago Pago, when Kiritimati reaches midnight two dates ahead. The 92 rows
    // before it are one date ahead.
    EXPECT_EQ(kiritimati.mid(92), QStringList(4, "++"));
    EXPECT_EQ(kiritimati[91], "+");
    EXPECT_EQ(kiritimati.count("+"), 92);
}

// Here t is the city's own time of day in seconds and d its lead over the first city, so t - d is
// the first city's time. 35999 - 36000 is -1, the day before, which makes the city "+"; 50400 +
// 36000 is 86400, the day after, which makes it "-".
TEST(PlannerMarks, DateChangeStringTable) {
    struct Case {
        int t;
        qint64 d;
        const char* mark;
    } cases[] = {
        {0, 0, ""},          {36000, 36000, ""},  {35999, 36000, "+"}, {0, 90000, "++"},
        {3599, 90000, "++"}, {3600, 90000, "+"}, {86399, -36000, "-"}, {50399, -36000, ""},
        {50400, -36000, "-"}, {82800, -90000, "--"}, {0, -90000, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateChangeString(c.t, c.d), QString::fromLatin1(c.mark)) << c.t << " " << c.d;
}

TEST(PlannerColors, StartHoursBelongToThePeriodTheyStart) {
    const MeetingPlannerStartHours h;
    // The default periods read off this table: morning from 7, day from 8, evening from 18 and
    // night from 22. Code 0 is day, 1 morning or evening, 2 night.
    const int expected[24] = {2, 2, 2, 2, 2, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2};
    for (int hour = 0; hour < 24; ++hour)
        EXPECT_EQ(colorCodeForHour(hour, h), expected[hour]) << hour;
    // The four hours start morning, day, evening and night. The hour just before a start still has
    // the earlier period's colour: 8 is morning, 18 day and 22 evening.
    const MeetingPlannerStartHours late{6, 9, 19, 23};
    EXPECT_EQ(colorCodeForHour(6, late), MorningEveningColor);
    EXPECT_EQ(colorCodeForHour(8, late), MorningEveningColor);
    EXPECT_EQ(colorCodeForHour(18, late), DayColor);
    EXPECT_EQ(colorCodeForHour(22, late), MorningEveningColor);
}

TEST(PlannerColors, PalettesAndWeekendShades) {
    EXPECT_EQ(meetingPlannerColors(0, false)[2], QColor::fromRgbF(1.f, 0.6f, 0.6f));
    EXPECT_EQ(meetingPlannerColors(1, false)[1].toRgb(), QColor(195, 225, 254));
    EXPECT_EQ(meetingPlannerColors(1, true)[0].toRgb(), QColor(255, 255, 238));
    // Weekend shades are derived from the palette passed in, so they follow the chosen appearance.
    // The tolerance allows for the rounding of stored colour channels.
    const MeetingPlannerPalette weekend = meetingPlannerWeekendColors(meetingPlannerColors(0, false));
    EXPECT_NEAR(weekend[0].greenF(), 0.85, 1e-3);
    EXPECT_NEAR(meetingPlannerUTCColors()[1].redF(), 0.93, 1e-3);
}

TEST_F(PlannerGrid, UTCColumnCarriesTheDateAndNoCityDoes) {
    Dict record = plannerRecord(2024, 6, 3, {0, 1});
    record.insert(field::ShowUTC, true);
    record.insert(field::ShowWeekday, false);
    record.insert(field::ShowUTCOffset, true);
    record.insert(field::ShowTimeZone, true);
    const MeetingPlannerInfo info =
        calculateMeetingPlannerInfo(record, citiesOf({"Europe/Paris", "Asia/Kolkata"}), Date(), *service);
    const auto utc = fixedZone(0);
    const Date base = *info.baseDate;
    // Midnight on 3 June in Paris, at +2 hours, is 22:00 UTC on 2 June. The first city still sets
    // the base when the UTC column is shown; that column only takes over the date.
    EXPECT_EQ(base, Date::fromCivilUTC(2024, 6, 2, 22));
    const MeetingPlannerCellRecord& u = info.columns.value("utc")[0];
    EXPECT_EQ(u.time, fmt(service->dateFormatFormatter(utc, 0, 2), base) + " " +
                          fmt(service->timeFormatFormatter(utc, 0, false), base));
    // The colour goes by UTC's own hour, 22, the first hour of the default night.
    EXPECT_EQ(u.color, NightColor);
    EXPECT_EQ(info.columns.value("0")[0].time,
              fmt(service->timeFormatFormatter(HRLFixedOffsetZone(7200), 0, false), base) + " +0200 CEST");
    EXPECT_EQ(info.columns.value("1")[0].time,
              fmt(service->timeFormatFormatter(HRLFixedOffsetZone(19800), 0, false), base) + " +0530 IST");
}

TEST_F(PlannerGrid, NoDateNoCityOrAnUnknownCityGiveNoGrid) {
    const Array cities = citiesOf({"Europe/Paris"});
    Dict noDate = plannerRecord(2024, 6, 3, {0});
    noDate.remove(planner::Date);
    EXPECT_FALSE(calculateMeetingPlannerInfo(noDate, cities, Date(), *service).baseDate);
    EXPECT_FALSE(calculateMeetingPlannerInfo(plannerRecord(2024, 6, 3, {}), cities, Date(), *service).baseDate);
    // Index 7 points past the only city, so no valid city is left and there is no base.
    EXPECT_FALSE(calculateMeetingPlannerInfo(plannerRecord(2024, 6, 3, {7}), cities, Date(), *service).baseDate);
    // Beside a valid city, an unknown index is just skipped and the grid is still made.
    const MeetingPlannerInfo some = calculateMeetingPlannerInfo(plannerRecord(2024, 6, 3, {0, 9}), cities, Date(), *service);
    EXPECT_EQ(some.columns.keys(), QStringList{"0"});
}

TEST(PlannerSlots, ASlotStartingNowHasNotBegun) {
    const Date base = Date::fromCivilUTC(2024, 6, 3);
    // Now is exactly the start of slot 5. Slots 0 to 4 have begun, and the next timer date is that
    // same instant, not the start of slot 6.
    const BegunSlots slots = begunSlots(base, 24, 3600, base.addingSeconds(5 * 3600));
    EXPECT_EQ(slots.isPastDate.count(true), 5);
    EXPECT_FALSE(slots.isPastDate[5]);
    EXPECT_EQ(slots.nextTimerDate, base.addingSeconds(5 * 3600));
    // At the end of the last slot nothing is left to begin, so there is no next timer date.
    EXPECT_FALSE(begunSlots(base, 24, 3600, base.addingSeconds(86400)).nextTimerDate);
    EXPECT_EQ(begunSlots(base, 24, 3600, base.addingSeconds(-1)).isPastDate.count(true), 0);
}

} // namespace
} // namespace hrl
