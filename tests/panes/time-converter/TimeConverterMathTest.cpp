// The converter's arithmetic checked against ICU's tz data: the edit correction across DST
// changes, the differences and the zone texts.
#include "ConverterPlaces.h"

#include "model/ClockZone.h"
#include "panes/time-converter/TimeConverterMath.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <unicode/smpdtfmt.h>

using namespace hrl;
using namespace hrl::test;

namespace {

// Expected texts are looked up in the bundle's string table, so the tests check which pattern and
// numbers are used and not one fixed wording.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// One day on which the zone changes its offset. The winter date must lie in standard time and the
// summer date in daylight time, whatever the hemisphere, so for Lord Howe winter is a July day and
// summer a January one.
struct EditDay {
    const char* zone;
    Dict city;
    int year, month, day;
    Date winter, summer; // days on either side, at noon UTC
};

// What the pane does with an edit: the wall time typed in the offset shown before it.
Date edit(const Dict& city, Date before, Date typed) {
    // The typed instant was built by subtracting the offset shown at `before`, so that same offset
    // has to go with it: typed plus offset gives back the wall time the user entered.
    return typedCityInstant(city, typed, converterCity(city, before).offset);
}

class ConverterEdits : public LocationsTest {};

} // namespace

// On each change day all 96 quarter hours are typed over six different starting displays, and ICU
// decides which outcome is right: a wall time with one instant, with two, or with none.
TEST_F(ConverterEdits, TypedAndMovedTimesAgreeWithIcuAcrossEveryChange) {
    const EditDay days[] = {
        {"Europe/Paris", paris(), 2024, 3, 31, Date::fromCivilUTC(2024, 1, 15, 12), Date::fromCivilUTC(2024, 7, 15, 12)},
        {"Europe/Paris", paris(), 2024, 10, 27, Date::fromCivilUTC(2024, 12, 15, 12), Date::fromCivilUTC(2024, 7, 15, 12)},
        {"America/New_York", newYork(), 2024, 3, 10, Date::fromCivilUTC(2024, 1, 15, 12), Date::fromCivilUTC(2024, 7, 15, 12)},
        {"America/New_York", newYork(), 2024, 11, 3, Date::fromCivilUTC(2024, 12, 15, 12), Date::fromCivilUTC(2024, 7, 15, 12)},
        {"Australia/Lord_Howe", lordHowe(), 2024, 10, 6, Date::fromCivilUTC(2024, 7, 15, 12), Date::fromCivilUTC(2025, 1, 15, 12)},
        {"Australia/Lord_Howe", lordHowe(), 2025, 4, 6, Date::fromCivilUTC(2025, 7, 15, 12), Date::fromCivilUTC(2025, 1, 15, 12)},
    };
    for (const EditDay& d : days) {
        const ConverterPlace winter = converterCity(d.city, d.winter), summer = converterCity(d.city, d.summer);
        // The two offsets taken from these places are the candidates for every ICU lookup below.
        // They are asserted against ICU first, because a wrong one would make ordinary times look
        // skipped.
        ASSERT_FALSE(winter.daylight) << d.zone;
        ASSERT_TRUE(summer.daylight) << d.zone;
        const int32_t standard = winter.offset, daylight = summer.offset;
        ASSERT_EQ(standard, icuOffset(d.zone, d.winter)) << d.zone;
        ASSERT_EQ(daylight, icuOffset(d.zone, d.summer)) << d.zone;
        // This is the day's local midnight written as if it were UTC. Subtracting an offset from
        // it, or from a time built on it, gives a real instant.
        const Date midnight = Date::fromCivilUTC(d.year, unsigned(d.month), unsigned(d.day));

        // Displays before the edit: at the day's first and last hours, in the offset each has
        // then, one standard and one daylight; and the same wall time on a winter and a
        // summer day, moved to the day.
        struct Start {
            Date before;
            int32_t shownOffset;
            bool movedFromOtherDay;
        };
        QList<Start> starts;
        // Each pair aims at one wall time, 00:30 or 23:00, once per offset. For Paris on 31 March,
        // 00:30 less one hour is 23:30 UTC, which is 00:30 CET, while less two hours it is 22:30
        // UTC, still 23:30 CET the evening before.
        for (Date probe : {midnight.addingSeconds(-standard + 1800), midnight.addingSeconds(-daylight + 1800),
                           midnight.addingSeconds(23 * 3600 - standard), midnight.addingSeconds(23 * 3600 - daylight)}) {
            // The shown offset is asked of the converter, since a probe built with one offset may
            // land where the other is in force.
            const ConverterPlace p = converterCity(d.city, probe);
            starts << Start{probe, p.offset, false};
        }
        starts << Start{d.winter, standard, true} << Start{d.summer, daylight, true};
        bool sawStandard = false, sawDaylight = false;
        for (const Start& s : starts) {
            (s.shownOffset == standard ? sawStandard : sawDaylight) = true;
            // Steps of 900 seconds are fine enough to fall inside Lord Howe's half-hour changes:
            // 02:00 and 02:15 are skipped in October, 01:30 and 01:45 repeated in April.
            for (int q = 0; q < 96; ++q) {
                const Date local = midnight.addingSeconds(q * 900);
                // The time field reads the typed wall time in the shown offset; moving the
                // date keeps the time of day shown on the other day.
                const Date typed = local.addingSeconds(-s.shownOffset);
                // For a moved date the display before the edit has the same time of day as the
                // typed one, on the other day. Noon is floored to the start of its UTC day first.
                // In Paris, 15 January with q = 10 gives 0:00 + 9000 s - 3600 s = 01:30 UTC, which
                // is 02:30 CET.
                const Date before = s.movedFromOtherDay
                                        ? Date(std::floor(s.before.timeIntervalSinceReferenceDate() / 86400.0) * 86400.0)
                                              .addingSeconds(q * 900 - s.shownOffset)
                                        : s.before;
                const Date result = edit(d.city, before, typed);
                const ConverterPlace shown = converterCity(d.city, result);
                // Reading the result in the offset in force at that instant gives what the user
                // sees afterwards. It matches the typed time except in a skipped hour.
                const Date shownWall = result.addingSeconds(shown.offset);
                const QList<Date> icu = icuInstantsFor(d.zone, local, standard, daylight);
                const std::string where = std::string(d.zone) + " " + local.toIsoString().toStdString() +
                                          " typed at offset " + std::to_string(s.shownOffset) +
                                          (s.movedFromOtherDay ? " (date moved)" : "");
                EXPECT_EQ(shown.offset, icuOffset(d.zone, result)) << where;
                if (icu.size() == 1) {
                    // The result must be this instant even when the shown offset no longer
                    // applies. Noon typed on 31 March in Paris while CET is shown arrives as 11:00
                    // UTC and has to become 10:00 UTC, which is noon CEST.
                    EXPECT_EQ(result, icu.first()) << where;
                    EXPECT_EQ(shownWall, local) << where;
                } else if (icu.size() == 2) {
                    // Repeated: the typed offset is kept.
                    EXPECT_EQ(result, typed) << where;
                    EXPECT_EQ(shownWall, local) << where;
                } else {
                    // Skipped: read in standard time, as ICU's calendar reads it.
                    EXPECT_EQ(result, local.addingSeconds(-standard)) << where;
                    // ICU's calendar resolves the gap by itself, as a second witness to the
                    // subtraction above. Paris 02:30 on 31 March becomes 01:30 UTC and so shows as
                    // 03:30 CEST.
                    EXPECT_EQ(result, icuWallTime(d.zone, local)) << where;
                }
            }
        }
        EXPECT_TRUE(sawStandard && sawDaylight) << d.zone;
    }
}

TEST_F(ConverterEdits, TheSkippedHourIsReadInStandardTimeAndTheEndKeepsTheTypedTime) {
    const Dict city = paris();
    // Arguments are UTC, so Paris times in the comments below are one hour ahead of them in CET
    // and two in CEST.
    const auto at = [](int m, int d, int h, int min) { return Date::fromCivilUTC(2024, unsigned(m), unsigned(d), h, min); };
    // 02:30 typed over 01:30 CET on 31 March: 01:30 UTC, shown as 03:30 CEST; the same typed
    // over 12:00 CEST.
    EXPECT_EQ(edit(city, at(3, 31, 0, 30), at(3, 31, 1, 30)), at(3, 31, 1, 30));
    // Read in CEST, 02:30 is 00:30 UTC, which is before the change at 01:00 UTC and would show as
    // 01:30 CET. The correction moves it on by an hour.
    EXPECT_EQ(edit(city, at(3, 31, 10, 0), at(3, 31, 0, 30)), at(3, 31, 1, 30));
    // 27 October, 01:30 CEST shown, 03:30 typed: 03:30 CET (02:30 UTC), not 02:30 CET.
    EXPECT_EQ(edit(city, at(10, 26, 23, 30), at(10, 27, 1, 30)), at(10, 27, 2, 30));
    // 05:00 CET shown, 01:30 typed: 01:30 CEST (23:30 UTC), not 02:30 CEST.
    EXPECT_EQ(edit(city, at(10, 27, 4, 0), at(10, 27, 0, 30)), at(10, 26, 23, 30));
}

TEST_F(ConverterEdits, ATimeZoneSideMovesByExactlyTheEdit) {
    // A daylight-type zone has a fixed offset: its place does not change with the instant.
    const Dict zone = zoneRecord("Central European Summer Time", "CEST", 0, 7200, 1);
    const ConverterPlace p = converterTimeZone(zone);
    EXPECT_TRUE(p.daylight);
    EXPECT_EQ(p.offset, 7200);
    EXPECT_EQ(p.stateKey, "DaylightTimeZone1");
    // Without the last argument the zone counts as standard: the key's prefix changes, but its
    // final 1 stays.
    const ConverterPlace standard = converterTimeZone(zoneRecord("UTC", "UTC", 1, 0));
    EXPECT_EQ(standard.stateKey, "StandardTimeZone1");
}

TEST_F(ConverterEdits, DifferencesFollowIcuOffsets) {
    // Each side's text says what to add to or subtract from its own time to reach the other's. An
    // empty `right` stands for a time zone record in place of a city.
    struct Row {
        Dict left, right;
        const char *leftZone, *rightZone;
        Date at;
        QString leftText, rightText;
    };
    const Date july = Date::fromCivilUTC(2024, 7, 15, 12), january = Date::fromCivilUTC(2024, 1, 15, 12);
    // There are three patterns: hours alone, minutes alone, and both. Kathmandu to New York uses
    // both: 20700 + 18000 = 38700 s is 10 h 45 min in January, and 20700 + 14400 = 35100 s is 9 h
    // 45 min in July.
    const QString seven = formatText(L("Difference2"), {7});
    const QString quarter = formatText(L("Difference3"), {15});
    const QString winter = formatText(L("Difference1"), {10, 45});
    const QString summer = formatText(L("Difference1"), {9, 45});
    const QString half = formatText(L("Difference3"), {30});
    const auto sub = [](const QString& t) { return formatText(L("SubtractHoursMinutes"), {t}); };
    const auto add = [](const QString& t) { return formatText(L("AddHoursMinutes"), {t}); };
    const Row rows[] = {
        {paris(), {}, "Europe/Paris", "America/Bogota", july, sub(seven), add(seven)},
        {kolkata(), kathmandu(), "Asia/Kolkata", "Asia/Kathmandu", july, add(quarter), sub(quarter)},
        {kathmandu(), newYork(), "Asia/Kathmandu", "America/New_York", january, sub(winter), add(winter)},
        {kathmandu(), newYork(), "Asia/Kathmandu", "America/New_York", july, sub(summer), add(summer)},
        {lordHowe(), sydney(), "Australia/Lord_Howe", "Australia/Sydney", january, "-", "-"},
        {lordHowe(), sydney(), "Australia/Lord_Howe", "Australia/Sydney", july, sub(half), add(half)},
    };
    for (const Row& r : rows) {
        // Offsets are taken at the row's instant, which is why one pair can give two answers. Lord
        // Howe and Sydney are both at 39600 s in January, but at 37800 and 36000 s in July.
        const int32_t left = converterCity(r.left, r.at).offset;
        // The UTC−5 side is a time zone.
        const int32_t right = r.right.isEmpty() ? converterTimeZone(zoneRecord("Colombia", "COT", 0, -18000)).offset
                                                : converterCity(r.right, r.at).offset;
        EXPECT_EQ(left, icuOffset(r.leftZone, r.at)) << r.leftZone;
        EXPECT_EQ(right, icuOffset(r.rightZone, r.at)) << r.rightZone;
        const ConverterDifference d = converterDifference(left, right, false, false);
        EXPECT_TRUE(d.shown);
        EXPECT_EQ(d.left, r.leftText) << r.leftZone << " " << r.rightZone;
        EXPECT_EQ(d.right, r.rightText) << r.leftZone << " " << r.rightZone;
    }
    // Leftover seconds are dropped: 10830 s is just 3 hours. The sign is dropped too, as the add
    // or subtract wording carries it.
    EXPECT_EQ(differenceHoursText(3 * 3600 + 30), formatText(L("Difference2"), {3}));
    EXPECT_EQ(differenceHoursText(-(5 * 3600 + 1800)), formatText(L("Difference1"), {5, 30}));
    // A beat is a thousandth of a day, 86.4 s, and the count is rounded to the nearest: 3600 /
    // 86.4 = 41.7 gives 42, and 900 / 86.4 = 10.4 gives 10.
    EXPECT_EQ(differenceBeats(3600), 42);
    EXPECT_EQ(differenceBeats(900), 10);
    // The third argument switches the left text alone to beats; the right one stays in hours.
    const ConverterDifference beats = converterDifference(0, 3600, true, false);
    EXPECT_EQ(beats.left, formatText(L("AddBeats"), {42}));
    EXPECT_EQ(beats.right, formatText(L("SubtractHoursMinutes"), {formatText(L("Difference2"), {1})}));
    // With one offset unknown there is no difference to show.
    EXPECT_FALSE(converterDifference(std::nullopt, 0, false, false).shown);
}

TEST_F(ConverterEdits, ZoneTextIsIcusUtcOffsetWithTheAbbreviation) {
    const auto owned = usEnglishService(prefs);
    VLDateTimePreferences& service = *owned;
    const Date at = Date::fromCivilUTC(2024, 1, 15, 12);
    const auto icuText = [&](int32_t offset) {
        UErrorCode status = U_ZERO_ERROR;
        icu::SimpleDateFormat f(icu::UnicodeString(u"'UTC'xx"), icu::Locale("en_US"), status);
        // The pattern prints nothing but the zone, so the fixed offset alone decides the text and
        // `at` has no effect on it.
        f.setTimeZone(HRLFixedOffsetZone(offset));
        icu::UnicodeString out;
        f.format(at.toUDate(), out);
        // The buffer need not end in a null character, so the length is passed along. QString
        // makes its own copy before `out` goes away.
        return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
    };
    // Literal texts come first, so that a mistake shared with the ICU helper would still show.
    // 20700 s is 5 h 45 min, and an empty abbreviation leaves out the brackets as well.
    EXPECT_EQ(converterZoneText(service, at, 20700, ""), "UTC+0545");
    EXPECT_EQ(converterZoneText(service, at, 37800, ""), "UTC+1030");
    EXPECT_EQ(converterZoneText(service, at, 3600, "CET"), "UTC+0100 (CET)");
    EXPECT_EQ(converterZoneText(service, at, 20700, ""), icuText(20700));
    EXPECT_EQ(converterZoneText(service, at, -18000, ""), icuText(-18000));
    EXPECT_EQ(converterZoneText(service, at, 3600, "CET"), icuText(3600) + " (CET)");
}
