/*
 * Checks how the program works out where the machine is and which city record fits that place.
 * Coordinates come from a last selected city or from a row of the system's zone tables, the
 * standard offset from the ICU time zone. The search for the nearest city takes both in the same
 * fractional form and skips cities with another offset. Further tests cover the helpers for truth
 * values, free indexes and the parsing of zone tables. Two tests change state of the whole
 * process, ICU's default zone and the operating system profile.
 */
#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/SystemLocation.h"
#include "model/ZoneTab.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

using namespace hrl;

namespace {

// This many units make 90 degrees.
constexpr double kTwo30 = 1073741824.0;

// Converts degrees to the fixed-point form of the records: 90 gives 2^30 and 45 gives 536870912.
// An input of 180 would give 2^31, which does not fit, so the longitude limit is tested against
// INT32_MAX directly.
int32_t fract(double degrees) {
    return int32_t(std::llround(degrees / 90.0 * kTwo30));
}

// ICU hands over ownership of the created zone, hence the smart pointer.
std::unique_ptr<icu::TimeZone> zone(const char* id) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(id));
}

// Builds the smallest record the search can use. It has no DST fields, so the city counts with
// gmtDelta alone.
Dict city(const char* name, double latitude, double longitude, int32_t gmtDelta) {
    MachineLocation loc;
    loc.latitude = fract(latitude);
    loc.longitude = fract(longitude);
    loc.gmtDelta = gmtDelta;
    return {{field::City, name}, {field::Loc, Value::fromData(dataWithMachineLoc(loc))}};
}

// One instant in each half of the year, so that northern and southern zones can both be tested
// while on daylight time.
const Date kJuly = Date::fromCivilUTC(2026, 7, 15, 12);
const Date kJanuary = Date::fromCivilUTC(2026, 1, 15, 12);

} // namespace

TEST(SystemLocation, LastSelectedCityGivesTheCoordinates) {
    MachineLocation loc;
    // A marker that must survive the call.
    loc.gmtDelta = 99;
    ASSERT_TRUE(HRLMachineLocationFromSelectedCity(Value(Array{"48.8566", "2.3522", "Paris"}), loc));
    EXPECT_EQ(loc.latitude, fract(48.8566));
    EXPECT_EQ(loc.longitude, fract(2.3522));
    EXPECT_EQ(loc.gmtDelta, 99);  // only the coordinates come from the city
    ASSERT_TRUE(HRLMachineLocationFromSelectedCity(Value(Array{"-90", "180"}), loc));
    // The lower limit fits exactly: -90 degrees is -2^30. For the longitude, 180 / 90 * 2^30 is
    // 2^31, one more than the type can hold.
    EXPECT_EQ(loc.latitude, -(1 << 30));
    EXPECT_EQ(loc.longitude, INT32_MAX);  // +2.0 saturates
}

TEST(SystemLocation, UnusableLastSelectedCityIsIgnored) {
    const Value unusable[] = {
        Value(),
        Value(Array{48.8566, "2.3522"}),  // the first element is a number, not a string
        Value(Array{"91", "2.3522"}),
        Value(Array{"48.8566", "-181"}),
        Value(Array{"48.8566"}),
        Value("48.8566, 2.3522"),
    };
    for (const Value& v : unusable) {
        MachineLocation loc;
        // A failed call must leave the location as it was, which a value other than zero makes
        // visible.
        loc.latitude = 7;
        EXPECT_FALSE(HRLMachineLocationFromSelectedCity(v, loc));
        EXPECT_EQ(loc.latitude, 7);
        // The same unusable value now goes through the function that fills the whole location;
        // this one does overwrite the marker.
        HRLGetSystemMachineLocation(loc, *zone("Europe/Paris"), kJuly, v);
        EXPECT_EQ(loc.latitude, 0);  // the stored machine location: none on Linux
        EXPECT_EQ(loc.longitude, 0);
    }
}

TEST(SystemLocation, LocalZoneIsLookedUpInTheZoneTables) {
    // zone1970.tab: "FR +4852+00220 Europe/Paris".
    const Value paris = HRLLastSelectedCity(QStringLiteral("Europe/Paris"), zoneinfoDirectory());
    ASSERT_TRUE(paris.isArray());
    // The third element names the zone, after the latitude and the longitude.
    EXPECT_EQ(paris.at(2).string(), QStringLiteral("Europe/Paris"));
    MachineLocation loc;
    HRLGetSystemMachineLocation(loc, *zone("Europe/Paris"), kJuly, paris);
    // The stored fraction times 90 gives degrees again, here 48 degrees and 52 minutes.
    EXPECT_NEAR(fractToDouble(loc.latitude) * 90, 48 + 52 / 60.0, 1e-6);
    EXPECT_NEAR(fractToDouble(loc.longitude) * 90, 2 + 20 / 60.0, 1e-6);
    // One hour although the instant is in July, when clocks in Paris are two hours ahead.
    EXPECT_EQ(loc.gmtDelta, 3600);

    // An old name of a zone finds the row of its current one; a zone only zone.tab lists
    // (a country's own link) is found there.
    const Value calcutta = HRLLastSelectedCity(QStringLiteral("Asia/Calcutta"), zoneinfoDirectory());
    ASSERT_TRUE(calcutta.isArray());
    EXPECT_NEAR(calcutta.at(0).doubleValue(), 22 + 32 / 60.0, 1e-4);
    const Value vaduz = HRLLastSelectedCity(QStringLiteral("Europe/Vaduz"), zoneinfoDirectory());
    ASSERT_TRUE(vaduz.isArray());
    EXPECT_NEAR(vaduz.at(0).doubleValue(), 47 + 9 / 60.0, 1e-4);

    // No row: the fallback point 0° N, 0° E.
    for (const char* none : {"Etc/UTC", "CET-1CEST", ""})
        EXPECT_TRUE(HRLLastSelectedCity(QString::fromLatin1(none), zoneinfoDirectory()).isNull()) << none;
}

TEST(SystemLocation, TheRowLookedUpAheadAnswersOnlyForItsZone) {
    // Must happen before the lookup starts, which takes no argument and works for the default
    // zone. ICU takes ownership, hence release(). The default remains set after the test.
    icu::TimeZone::adoptDefault(zone("Europe/Paris").release());
    // Joining at once guarantees that the row is ready before the first question below.
    std::thread(HRLLookUpLastSelectedCityAhead).join();
    // The start asks first about another zone (the system's changed meanwhile): it gets that
    // zone's row, and later questions are answered from the tables.
    EXPECT_EQ(HRLLastSelectedCity(QStringLiteral("Asia/Tokyo"), zoneinfoDirectory()).at(2).string(),
              QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(HRLLastSelectedCity(QStringLiteral("Europe/Paris"), zoneinfoDirectory()).at(2).string(),
              QStringLiteral("Europe/Paris"));
}

TEST(SystemLocation, GmtDeltaIsTheStandardOffsetAlsoInSummer) {
    struct Row { const char* zone; Date at; int32_t expected; };
    // Most rows are taken during daylight time. Sydney in January is 39600 seconds ahead, and 3600
    // of them are daylight saving, which leaves 36000.
    const Row rows[] = {
        {"Europe/Paris", kJuly, 3600},     {"Europe/Paris", kJanuary, 3600},
        // tzdata writes Irish time as IST standard with a negative DST in winter; the
        // standard offset is still GMT's.
        {"Europe/Dublin", kJuly, 0},       {"Europe/Dublin", kJanuary, 0},
        {"America/New_York", kJuly, -18000}, {"Australia/Sydney", kJanuary, 36000},
        {"Asia/Kolkata", kJuly, 19800},
    };
    for (const Row& r : rows) {
        MachineLocation loc;
        // No selected city is passed, since the offset must not depend on one.
        HRLGetSystemMachineLocation(loc, *zone(r.zone), r.at, Value());
        EXPECT_EQ(loc.gmtDelta, r.expected) << r.zone;
    }
}

TEST(SystemLocation, NearestCityWithTheSameStandardOffset) {
    const Array cities{
        city("Reykjavik", 64.15, -21.95, 0),
        city("Lyon", 45.76, 4.84, 3600),
        city("Geneva", 46.20, 6.15, 3600),
        city("Madrid", 40.42, -3.70, 3600),
    };
    // Neither a valid position nor the -1 for no match, so it shows whether the function writes
    // its result.
    qsizetype position = 99;
    // From Paris: Lyon is nearer than Geneva; Reykjavik has another offset.
    auto found = HRLNearestCityWithGMTDelta(cities, fract(48.85), fract(2.35), 3600, &position);
    ASSERT_TRUE(found);
    EXPECT_EQ(position, 1);
    EXPECT_EQ((*found)[field::City].string(), QStringLiteral("Lyon"));
    // The offset is a condition and not a preference: Reykjavik is the farthest of the four, but
    // the only one with offset 0.
    found = HRLNearestCityWithGMTDelta(cities, fract(48.85), fract(2.35), 0, &position);
    EXPECT_EQ(position, 0);
    // Without a match the position is set to -1, so an earlier result cannot be mistaken for a new
    // one.
    EXPECT_FALSE(HRLNearestCityWithGMTDelta(cities, fract(48.85), fract(2.35), 7200, &position));
    EXPECT_EQ(position, -1);
    EXPECT_FALSE(HRLNearestCityWithGMTDelta(Array(), 0, 0, 0, &position));
    EXPECT_EQ(position, -1);
}

TEST(SystemLocation, NearestCityTieGoesToTheEarlierCity) {
    // Two cities mirrored about the meridian of the reference point are equally near.
    const Array cities{city("West", 10, -5, 0), city("East", 10, 5, 0), city("West again", 10, -5, 0)};
    qsizetype position = -1;
    ASSERT_TRUE(HRLNearestCityWithGMTDelta(cities, fract(10), 0, 0, &position));
    // A later city has to be strictly nearer to replace the one already found.
    EXPECT_EQ(position, 0);
}

TEST(SystemLocation, AllYearRoundCityCountsWithItsDaylightOffset) {
    DSTInfo rule;
    rule.offset = 3600;  // observes 0: the flag alone makes it all-year-round
    // The record's standard offset of 3600 and the rule's 3600 add up to 7200, the offset the city
    // has all year. It must be found under 7200 and no longer under 3600.
    Dict allYear = city("All year", 50, 10, 3600);
    allYear.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(rule)));
    allYear.insert(field::DSTAllYearRound, true);
    const Array cities{allYear};
    qsizetype position = -1;
    EXPECT_TRUE(HRLNearestCityWithGMTDelta(cities, fract(50), fract(10), 7200, &position));
    EXPECT_FALSE(HRLNearestCityWithGMTDelta(cities, fract(50), fract(10), 3600, &position));

    // Before 10.7 the flag is not looked at.
    const VLOperatingSystem::Profile saved = VLOperatingSystem::profile();
    // With this profile the two results are reversed: the city counts with its standard offset
    // again.
    VLOperatingSystem::setProfile(VLOperatingSystem::forRelease(6, 8));
    EXPECT_TRUE(HRLNearestCityWithGMTDelta(cities, fract(50), fract(10), 3600, &position));
    EXPECT_FALSE(HRLNearestCityWithGMTDelta(cities, fract(50), fract(10), 7200, &position));
    // The profile is static, so without restoring it later tests would run under the old release.
    // The checks above do not end the test on failure, so this line is reached.
    VLOperatingSystem::setProfile(saved);
}

TEST(SystemLocation, BoolValue) {
    // A missing value counts as false, so callers need not test for it first.
    EXPECT_FALSE(HRLBoolValue(Value()));
    EXPECT_TRUE(HRLBoolValue(Value(true)));
    EXPECT_FALSE(HRLBoolValue(Value(0)));
    EXPECT_TRUE(HRLBoolValue(Value("YES")));
}

TEST(SystemLocation, FirstFreeIndex) {
    struct Row { std::vector<qint64> indexes; qint64 expected; };
    // The result is the smallest index from 0 upwards that no record uses. For 1, 1, 0, 3 both 0
    // and 1 are taken and 2 is not, so the answer is 2 even though 3 exists.
    const Row rows[] = {
        {{}, 0},
        {{0, 1, 2, 5}, 3},
        {{1, 2}, 0},
        {{0, 1, 2}, 3},
        {{5, 0, 2, 1}, 3},  // order does not matter
        {{0, 0, 1}, 2},     // a repeated index is not a free one
        {{1, 1, 0, 3}, 2},
        {{-1, 0}, 1},       // negative values block nothing
    };
    for (const Row& r : rows) {
        Array records;
        for (qint64 i : r.indexes)
            records.append(Dict{{field::Index, i}});
        EXPECT_EQ(HRLFirstFreeIndex(records), r.expected) << ::testing::PrintToString(r.indexes);
    }
    // A record without an index reads as index 0.
    EXPECT_EQ(HRLFirstFreeIndex(Array{Dict{}, Dict{{field::Index, 1}}}), 2);
}

TEST(SystemLocation, ZoneTableCoordinatesReadAsIso6709) {
    struct Row {
        const char* text;
        std::optional<std::pair<double, double>> degrees;
    };
    // Latitudes have four or six digits and longitudes five or seven, each with or without seconds
    // independently of the other. The sign applies to the whole sum: -0740023 is -(74 + 0/60 +
    // 23/3600), about -74.0064. A missing sign, another number of digits, trailing text and values
    // beyond 90 or 180 degrees give no result.
    const Row rows[] = {
        {"+4852+00220", std::pair{48 + 52 / 60.0, 2 + 20 / 60.0}},
        {"-3352+15113", std::pair{-(33 + 52 / 60.0), 151 + 13 / 60.0}},
        {"+404251-0740023", std::pair{40 + 42 / 60.0 + 51 / 3600.0, -(74 + 0 / 60.0 + 23 / 3600.0)}},
        {"+4852+0022030", std::pair{48 + 52 / 60.0, 2 + 20 / 60.0 + 30 / 3600.0}},
        {"+9000-18000", std::pair{90.0, -180.0}},
        {"", std::nullopt},           {"+", std::nullopt},           {"4852+00220", std::nullopt},
        {"+48520+00220", std::nullopt}, {"+4852+0022", std::nullopt}, {"+48a2+00220", std::nullopt},
        {"+4852+00220 ", std::nullopt}, {"+9100+00000", std::nullopt}, {"+0000+18100", std::nullopt},
        {"+4852-", std::nullopt},     {"++4852+00220", std::nullopt}, {"+4852", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto got = parseIso6709(QString::fromLatin1(row.text));
        // Ends the test if the two disagree, because the expected value is dereferenced below
        // whenever there is a result.
        ASSERT_EQ(got.has_value(), row.degrees.has_value());
        if (got) {
            EXPECT_NEAR(got->first, row.degrees->first, 1e-9);
            EXPECT_NEAR(got->second, row.degrees->second, 1e-9);
        }
    }
}

TEST(SystemLocation, ZoneTablesReadRowByRowAndRefuseAMalformedOne) {
    QTemporaryDir dir;
    // Replaces the content of the same file on each call. The file is closed when f goes out of
    // scope on return, so the reader sees the complete text.
    const auto write = [&dir](const QByteArray& text) {
        QFile f(dir.filePath("zone.tab"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return f.fileName();
    };
    // Covers what a valid table may contain: a comment, a blank line, several countries in one
    // row, an optional fourth column with text beyond ASCII, and both kinds of line ending.
    const auto rows = readZoneTab(write("# comment\n\nCH,DE,LI\t+4723+00832\tEurope/Zurich\tSwiss time (Zürich)\r\n"
                                        "FR\t+4852+00220\tEurope/Paris\n"));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(rows->at(0).countries, QStringList({"CH", "DE", "LI"}));
    EXPECT_EQ(rows->at(0).zone, QStringLiteral("Europe/Zurich"));
    EXPECT_NEAR(rows->at(0).longitude, 8 + 32 / 60.0, 1e-9);
    EXPECT_EQ(rows->at(1).zone, QStringLiteral("Europe/Paris"));
    // The three faults are a missing zone column, spaces in place of tabs, and coordinates without
    // the leading sign.
    for (const QByteArray& bad : {QByteArray("FR\t+4852+00220\n"), QByteArray("FR +4852+00220 Europe/Paris\n"),
                                  QByteArray("FR\t4852+00220\tEurope/Paris\n")}) {
        QString error;
        // A good row precedes the bad one, so this shows that one malformed row rejects the whole
        // table instead of being skipped.
        EXPECT_FALSE(readZoneTab(write("FR\t+4852+00220\tEurope/Paris\n" + bad), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("malformed row"))) << error.toStdString();
    }
    // A file that does not exist also gives no table, unlike a readable one without rows; the
    // error argument may be left out.
    EXPECT_FALSE(readZoneTab(dir.filePath("missing.tab")));
}
