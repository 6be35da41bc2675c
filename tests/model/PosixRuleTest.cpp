/*
 * Checks the conversion of POSIX time zone strings into daylight rules and the reader for the
 * system's compiled zone files. The two meet in the footer of a zone file, which is such a string:
 * posixRuleOfZoneFile goes from a path to a finished rule in one call. Bad input has to come back
 * as a failed result with an error text. The file tests need the zone files under
 * /usr/share/zoneinfo.
 */
#include "tools/locations/PosixRule.h"
#include "tools/locations/TzifFile.h"

#include <QFile>
#include "RuleFixtures.h"

#include <gtest/gtest.h>

using namespace hrl;

namespace {

using Status = PosixRuleResult::Status;

} // namespace

// POSIX counts offsets west of Greenwich as positive, so EST5 gives -18000. M3.5.0 is month 3,
// week 5, weekday 0; the record counts weekdays from 1 and stores {.., 1, 5, 3}. A change without
// a time happens at 02:00, or 7200 seconds, and a daylight name without an offset is one hour
// ahead.
TEST(PosixRuleTest, ConvertsToDSTInfo) {
    struct Case {
        const char* tz;
        int32_t gmtDelta;
        DSTInfo dst;
        const char* standard;
        const char* daylight;
        bool normalised;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 3600, test::dstRule({7200, 0, 1, 5, 3}, {10800, 0, 1, 5, 10}, 3600),
         "CET", "CEST", false},
        {"EST5EDT,M3.2.0,M11.1.0", -18000,
         test::dstRule({7200, 0, 1, 2, 3}, {7200, 0, 1, 1, 11}, 3600), "EST", "EDT", false},
        {"<-04>4<-03>,M9.1.6/24,M4.1.6/24", -14400,
         test::dstRule({86400, 0, 7, 1, 9}, {86400, 0, 7, 1, 4}, 3600), "-04", "-03", false},
        {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", -7200,
         test::dstRule({-3600, 0, 1, 5, 3}, {0, 0, 1, 5, 10}, 3600), "-02", "-01", false},
        {"IST-2IDT,M3.4.4/26,M10.5.0", 7200, test::dstRule({93600, 0, 5, 4, 3}, {7200, 0, 1, 5, 10}, 3600),
         "IST", "IDT", false},
        // Daylight time behind standard time: winter is the standard time.
        {"IST-1GMT0,M10.5.0,M3.5.0/1", 0, test::dstRule({3600, 0, 1, 5, 3}, {7200, 0, 1, 5, 10}, 3600),
         "GMT", "IST", true},
        {"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0", 37800,
         test::dstRule({7200, 0, 1, 1, 10}, {7200, 0, 1, 1, 4}, 1800), "+1030", "+11", false},
        {"XXX+3:30:15YYY2:00,M1.1.1/+1:02:03,M12.5.6/-167", -12615,
         test::dstRule({3723, 0, 2, 1, 1}, {-601200, 0, 7, 5, 12}, 5415), "XXX", "YYY", false},
        {"JST-9", 32400, DSTInfo{}, "JST", "", false},
        {"<+0545>-5:45", 20700, DSTInfo{}, "+0545", "", false},
    };
    for (const Case& c : cases) {
        const PosixRuleResult r = parsePosixRule(c.tz);
        ASSERT_TRUE(r.ok()) << c.tz << ": " << r.error.toStdString();
        // Seconds count too: XXX+3:30:15 is 12600 + 15 = 12615 west, so -12615, and YYY2:00 is
        // 7200 west. The daylight shift is the difference, 5415.
        EXPECT_EQ(r.rule.gmtDelta, c.gmtDelta) << c.tz;
        // Change times are not folded into the day: /24 stays 86400, /26 gives 93600, and /-1
        // gives -3600.
        EXPECT_EQ(r.rule.dstInfo, c.dst) << c.tz;
        EXPECT_EQ(r.rule.standardAbbreviation, QLatin1String(c.standard)) << c.tz;
        EXPECT_EQ(r.rule.daylightAbbreviation, QLatin1String(c.daylight)) << c.tz;
        // IST-1GMT0 names the summer time first, with GMT an hour behind it. The converter swaps
        // names and changes so that GMT is the base with a shift of +3600, starting at the March
        // change, and reports that in this flag.
        EXPECT_EQ(r.rule.normalisedNegativeDST, c.normalised) << c.tz;
    }
}

// NotConvertible is for strings that read well but do not fit the record: day-of-year changes such
// as J60 or 300, or a daylight name without change dates. Malformed covers broken syntax and
// values out of range, such as month 13, week 6, weekday 7 or hour 168, where 167 is the last
// allowed.
TEST(PosixRuleTest, RefusesWhatItCannotConvertOrRead) {
    struct Case {
        const char* tz;
        Status status;
    } cases[] = {
        {"EST5EDT,J60,J300", Status::NotConvertible},
        {"EST5EDT,M3.2.0,300/3", Status::NotConvertible},
        {"EST5EDT", Status::NotConvertible},
        {"EST5EDT4", Status::NotConvertible},
        {"", Status::Malformed},
        {"E5", Status::Malformed},
        {"EST", Status::Malformed},
        {"<-04", Status::Malformed},
        {"EST25", Status::Malformed},
        {"EST5:60", Status::Malformed},
        {"EST5EDT,M13.1.0,M11.1.0", Status::Malformed},
        {"EST5EDT,M3.6.0,M11.1.0", Status::Malformed},
        {"EST5EDT,M3.2.7,M11.1.0", Status::Malformed},
        {"EST5EDT,M3.2.0", Status::Malformed},
        {"EST5EDT,M3.2.0/168,M11.1.0", Status::Malformed},
        {"EST5EDT,M3.2.0,M11.1.0 ", Status::Malformed},
        {"EST5EDT;M3.2.0,M11.1.0", Status::Malformed},
    };
    for (const Case& c : cases) {
        const PosixRuleResult r = parsePosixRule(c.tz);
        EXPECT_EQ(int(r.status), int(c.status)) << '"' << c.tz << '"';
        EXPECT_FALSE(r.error.isEmpty()) << c.tz;
    }
}

TEST(TzifFileTest, ReadsAZoneFile) {
    QString error;
    const std::optional<TzifData> paris = readTzifFile("/usr/share/zoneinfo/Europe/Paris", &error);
    ASSERT_TRUE(paris) << error.toStdString();
    // The footer exists from version 2 on, so the next check depends on this one.
    EXPECT_GE(paris->version, 2);
    EXPECT_EQ(paris->footer, "CET-1CEST,M3.5.0,M10.5.0/3");
    ASSERT_FALSE(paris->transitionTimes.empty());
    // The two lists run in parallel: entry i of the types is the index of the local time that
    // begins at time i.
    EXPECT_EQ(paris->transitionTimes.size(), paris->transitionTypes.size());
    // 31 March 2024 01:00 UTC: CET to CEST.
    const auto at = std::find(paris->transitionTimes.begin(), paris->transitionTimes.end(),
                              int64_t(1711846800));
    // Must stop the test on failure, since the position is used as an index right after.
    ASSERT_NE(at, paris->transitionTimes.end());
    const TzifLocalTimeType& cest =
        paris->types[paris->transitionTypes[at - paris->transitionTimes.begin()]];
    // utoff is the whole distance from UTC, 3600 + 3600, not just the daylight shift.
    EXPECT_EQ(cest.utoff, 7200);
    EXPECT_TRUE(cest.isdst);
    EXPECT_EQ(cest.abbreviation, "CEST");

    const PosixRuleResult r = posixRuleOfZoneFile("/usr/share/zoneinfo/Europe/Paris");
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_FALSE(posixRuleOfZoneFile("/usr/share/zoneinfo/No/Such_Zone").ok());
}

TEST(TzifFileTest, DamagedFilesAreErrorsNotCrashes) {
    QFile file("/usr/share/zoneinfo/America/New_York");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // If the untouched file did not parse, the refusals below would prove nothing.
    ASSERT_TRUE(parseTzif(whole));
    // Every shorter prefix is refused: the footer's final newline is the last byte.
    for (qsizetype n = 0; n < whole.size(); ++n)
        ASSERT_FALSE(parseTzif(whole.left(n))) << n;

    // Returns a changed copy, so each damage is tested alone on an otherwise whole file.
    const auto withByte = [&](qsizetype at, char value) {
        QByteArray b = whole;
        b[at] = value;
        return b;
    };
    QString error;
    EXPECT_FALSE(parseTzif(withByte(0, 'X'), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(parseTzif(withByte(4, '9')));           // unknown version
    // The header's counts are four bytes each, highest first. 0x7f in the top byte claims over two
    // billion entries, which the reader has to refuse from the size of the data.
    EXPECT_FALSE(parseTzif(withByte(32, char(0x7f))));   // a huge transition count
    EXPECT_FALSE(parseTzif(withByte(40, char(0x7f))));   // a huge designation count
    EXPECT_FALSE(parseTzif(whole + "x"));                // text after the footer
}
