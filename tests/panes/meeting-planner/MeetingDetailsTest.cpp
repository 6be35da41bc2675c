// A meeting's details as exact texts: one row, a meeting into the next day, meetings across
// a DST change (at ICU's transition instant), the UTC item, both layouts, durations; the
// RTF read back by an independent reader, and the clipboard.
#include "MeetingPlannerFixture.h"

#include "model/ClockZone.h"
#include "panes/meeting-planner/MeetingDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <unicode/basictz.h>

namespace hrl {
namespace {

using namespace test;

// Runs the RTF through a separate Python script, fed on standard input, and returns the text it
// prints. The checks therefore do not rest on the code that wrote the RTF.
QString readRtf(const QByteArray& rtf) {
    QProcess reader;
    reader.start(QStringLiteral("python3"), {QStringLiteral(HRL_FIXTURES_DIR "/rtf_to_text.py")});
    EXPECT_TRUE(reader.waitForStarted(5000));
    reader.write(rtf);
    // Ends the script's input. A reader that waits for the end would otherwise run into the time
    // limit below.
    reader.closeWriteChannel();
    EXPECT_TRUE(reader.waitForFinished(10000));
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Builds meeting details from a planner record, and the expected texts from the same service's
// date and time formats.
class Details : public MeetingPlannerServiceTest {
protected:
    // The second argument is the number by which a record picks its cities: {0, 3} in a record
    // means Paris and Cape Verde.
    Array cities = {Value(tzCity("Europe/Paris", 0)), Value(tzCity("America/New_York", 1)),
                    Value(tzCity("Australia/Lord_Howe", 2)), Value(tzCity("Atlantic/Cape_Verde", 3))};

    // Takes the first and last selected rows, both included. The record must give a base date,
    // since it is used here without a check.
    MeetingDetails details(const Dict& record, int first, int last) {
        const MeetingPlannerInfo info = calculateMeetingPlannerInfo(record, cities, Date(), *service);
        return meetingDetails(record, cities, *info.baseDate, info.interval, first, last, *service);
    }
    // Formats at a fixed offset in seconds, 7200 being UTC+2. The expected text thus states the
    // offset outright and does not depend on the zone's own DST rules.
    QString T(Date d, int32_t offset) { return service->stringForDateTimeFormat(d, HRLFixedOffsetZone(offset), 0, false); }
    QString D(Date d, int32_t offset, qint64 style = 4) {
        return service->stringForDateDateFormat(d, HRLFixedOffsetZone(offset), 0, style);
    }
    // ICU's transition of a zone between two instants.
    static Date icuTransition(const char* zone, Date after) {
        const auto tz = icuZone(QString::fromLatin1(zone));
        icu::TimeZoneTransition t;
        // With false a transition exactly at `after` does not count, only a later one. The cast to
        // a reference throws if the zone is not a BasicTimeZone.
        dynamic_cast<const icu::BasicTimeZone&>(*tz).getNextTransition(after.toUDate(), false, t);
        return Date::fromUDate(t.getTime());
    }
};

TEST_F(Details, OneRowShowsOnlyTheStart) {
    const MeetingDetails d = details(plannerRecord(2024, 6, 3, {0, 3}), 9, 9);
    // Row 9 is 09:00 in Paris, the first city, which is 07:00 UTC in summer. Cape Verde, an hour
    // behind UTC, reads 06:00.
    const Date start = Date::fromCivilUTC(2024, 6, 3, 7);
    ASSERT_EQ(d.locations.size(), 2);
    EXPECT_EQ(d.locations[0], (MeetingLocationItem{"Paris", D(start, 7200) + " " + T(start, 7200), "UTC+0200 (CEST)",
                                                   "Daylight saving time in effect"}));
    EXPECT_EQ(d.locations[1], (MeetingLocationItem{"Cape Verde", D(start, -3600) + " " + T(start, -3600),
                                                   "UTC-0100 (-01)", "No daylight saving time"}));
    // A single row gives a start and no end, so there is no duration either.
    EXPECT_FALSE(d.duration);
}

TEST_F(Details, LateRowsEndNextDayInTheFirstCityAndTheSameDayFurtherWest) {
    const MeetingDetails d = details(plannerRecord(2024, 6, 3, {0, 3}), 22, 23);
    // The last row counts in full: 22:00 to the end of row 23 is two hours, 20:00 to 22:00 UTC.
    const Date start = Date::fromCivilUTC(2024, 6, 3, 20), end = Date::fromCivilUTC(2024, 6, 3, 22);
    EXPECT_EQ(d.locations[0].dateTime,
              D(start, 7200) + " " + T(start, 7200) + " - " + D(end, 7200) + " " + T(end, 7200));
    // In Cape Verde it is 19:00 to 21:00 on one day, so the date is not repeated before the end
    // time.
    EXPECT_EQ(d.locations[1].dateTime, D(start, -3600) + " " + T(start, -3600) + " - " + T(end, -3600));
    EXPECT_EQ(d.duration, "Duration: 2 hours");
}

TEST_F(Details, AMeetingAcrossADSTChangeNamesBothTimesAndTheChange) {
    // Paris 01:00 CEST to 03:00 CET on 27 October 2024.
    Dict paris = plannerRecord(2024, 10, 27, {0});
    MeetingDetails d = details(paris, 1, 3);
    // Rows are steps of elapsed time, not of clock time. Rows 1 to 3 start at 23:00, 00:00 and
    // 01:00 UTC, and the last one ends at 02:00 UTC.
    const Date start = Date::fromCivilUTC(2024, 10, 26, 23), end = Date::fromCivilUTC(2024, 10, 27, 2);
    const Date change = icuTransition("Europe/Paris", start);
    EXPECT_EQ(change, Date::fromCivilUTC(2024, 10, 27, 1));
    EXPECT_EQ(d.locations[0].dateTime, D(start, 7200) + " " + T(start, 7200) + " CEST - " + T(end, 3600) + " CET");
    EXPECT_EQ(d.locations[0].timeZone, "UTC+0200 (CEST) - UTC+0100 (CET)");
    // The change is given in the time that was valid before it: 01:00 UTC reads as 03:00 CEST, not
    // 02:00 CET.
    EXPECT_EQ(d.locations[0].dstInfo,
              "Daylight saving time ends at " + T(change, 7200) + " CEST, " + D(change, 7200, 4));
    // The clock runs only from 01:00 to 03:00, but the repeated hour makes it three.
    EXPECT_EQ(d.duration, "Duration: 3 hours");

    // Short dates take the keys ending in 1.
    paris.insert(key::CopyDateFormat, 1);
    d = details(paris, 1, 3);
    // The short form joins the date with "on" where the long form has a comma.
    EXPECT_EQ(d.locations[0].dstInfo,
              "Daylight saving time ends at " + T(change, 7200) + " CEST on " + D(change, 7200, 1));

    // New York: DST begins at 02:00 EST on 10 March 2024.
    d = details(plannerRecord(2024, 3, 10, {1}), 1, 2);
    // 02:00 EST is 07:00 UTC on the same day, so a search from midnight UTC finds it.
    const Date nyChange = icuTransition("America/New_York", Date::fromCivilUTC(2024, 3, 10));
    EXPECT_EQ(d.locations[0].timeZone, "UTC-0500 (EST) - UTC-0400 (EDT)");
    EXPECT_EQ(d.locations[0].dstInfo,
              "Daylight saving time starts at " + T(nyChange, -18000) + " EST, " + D(nyChange, -18000));

    // Lord Howe: half an hour forward at 02:00 on 6 October 2024.
    Dict lordHowe = plannerRecord(2024, 10, 6, {2});
    // With rows of 1800 seconds, row 3 starts at 01:30 and the half-hour change falls between rows
    // 3 and 4.
    lordHowe.insert(field::Interval, 1800);
    d = details(lordHowe, 3, 4);
    // The change at 02:00 local time, at UTC+10:30, is 15:30 UTC on the day before, so the search
    // has to start on the 5th.
    const Date lhChange = icuTransition("Australia/Lord_Howe", Date::fromCivilUTC(2024, 10, 5));
    EXPECT_EQ(d.locations[0].timeZone, "UTC+1030 (+1030) - UTC+1100 (+11)");
    EXPECT_EQ(d.locations[0].dstInfo,
              "Daylight saving time starts at " + T(lhChange, 37800) + " +1030, " + D(lhChange, 37800));
    // Two half-hour rows, although the clock goes from 01:30 to 03:00.
    EXPECT_EQ(d.duration, "Duration: 1 hour");
}

TEST_F(Details, PlainTextInBothLayoutsWithTheUTCItemFirst) {
    Dict r = plannerRecord(2024, 6, 3, {0});
    r.insert(field::CopyUTC, true);
    // Leaves the zone text out of every item, which is why none appears in the texts below.
    r.insert(key::CopyTimeZone, false);
    r.insert(field::Interval, 1800);
    const MeetingDetails d = details(r, 18, 20);
    // In half-hour rows, row 18 starts at 09:00 in Paris and row 20 ends at 10:30, or 07:00 to
    // 08:30 UTC.
    const Date start = Date::fromCivilUTC(2024, 6, 3, 7), end = Date::fromCivilUTC(2024, 6, 3, 8, 30);
    const QString utc = D(start, 0) + " " + T(start, 0) + " - " + T(end, 0);
    const QString paris = D(start, 7200) + " " + T(start, 7200) + " - " + T(end, 7200);
    ASSERT_EQ(d.locations.size(), 2);
    EXPECT_EQ(d.locations[0], (MeetingLocationItem{"UTC", utc, std::nullopt, std::nullopt}));
    // This layout puts each field on its own line and an empty line after each place. A field
    // without a value takes no line.
    EXPECT_EQ(meetingPlainText(d, false), "UTC\n" + utc + "\n\nParis\n" + paris +
                                              "\nDaylight saving time in effect\n\nDuration: 1 hour 30 minutes\n");
    // The other layout puts each place on one line with tabs between its fields, and has no empty
    // lines.
    EXPECT_EQ(meetingPlainText(d, true), "UTC\t" + utc + "\nParis\t" + paris +
                                             "\tDaylight saving time in effect\nDuration: 1 hour 30 minutes\n");
}

TEST(MeetingDuration, HoursAndMinutes) {
    // Less than a whole minute gives an empty text, not "0 minutes".
    EXPECT_EQ(meetingDurationString(59), "");
    EXPECT_EQ(meetingDurationString(60), "1 minute");
    EXPECT_EQ(meetingDurationString(5400), "1 hour 30 minutes");
    EXPECT_EQ(meetingDurationString(7200), "2 hours");
    // Hours are the largest unit, so a full day is not turned into days.
    EXPECT_EQ(meetingDurationString(86400), "24 hours");
}

TEST_F(Details, RichTextReadsBackAsThePlainTextAndGoesToTheClipboard) {
    Dict r = plannerRecord(2024, 6, 3, {0, 1});
    const MeetingDetails d = details(r, 9, 10);
    // The caller owns the returned data, and here nothing else takes it over.
    std::unique_ptr<QMimeData> rich(meetingMimeData(d, MeetingCopyOptions::fromRecord(r)));
    ASSERT_TRUE(rich->hasFormat("text/rtf"));
    const QString plain = meetingPlainText(d, false);
    EXPECT_EQ(rich->text(), plain);
    // White space at the two ends may differ between the two forms, so only the text between is
    // compared.
    EXPECT_EQ(readRtf(rich->data("text/rtf")).trimmed(), plain.trimmed());
    // A backslash and a "b", the RTF control word that turns on bold.
    EXPECT_TRUE(rich->data("text/rtf").contains("\\b"));

    // The details stay the same object. Only the options read from the record change, to plain
    // text in the tabbed layout.
    r.insert(key::CopyTextFormat, 1);
    r.insert(key::CopyLayout, 1);
    std::unique_ptr<QMimeData> text(meetingMimeData(d, MeetingCopyOptions::fromRecord(r)));
    EXPECT_FALSE(text->hasFormat("text/rtf"));
    EXPECT_EQ(text->text(), meetingPlainText(d, true));
    // A tab just before a line end would mean that an empty last field had been written out.
    EXPECT_FALSE(text->text().contains("\t\n"));
}

} // namespace
} // namespace hrl
