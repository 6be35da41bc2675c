/*
 * Checks the English sentence that infoForSeconds builds for one half of a daylight saving rule.
 * The fixture supplies the en_US time format, and the bundle supplies the phrases and the order of
 * day and month. A week from 1 to 5 gives a weekday of the month; week 0 gives a fixed date, or
 * the first weekday on or after it when a weekday is set. Values outside the ranges give an empty
 * string.
 */
#include "DateTimeServiceFixture.h"

#include "model/DaylightSavingTimeInfo.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"
#include "TestEnvironment.h"

#include <QDir>

using namespace hrl;
using hrl::test::fixedZone;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

class DaylightSavingTimeInfoTest : public hrl::test::DateTimeServiceTest {
protected:
    // The offset is in seconds east of UTC, so 3600 prints as +0100 when the offset is shown.
    const icu::SimpleTimeZone cet = fixedZone(3600);
    // The space before AM is the narrow no-break space U+202F; an ordinary space here would make
    // the comparisons fail.
    const QString twoAM = u("2:00\u202FAM"); // en_US system time format, no seconds

    // A copy of the application bundle's English strings with "DateOrder" replaced.
    std::unique_ptr<Bundle> bundleWithDateOrder(const QString& order) {
        const QString strings = QStringLiteral("/Contents/Resources/en.lproj/Localizable.strings");
        std::optional<Value> table = plist::readFile(hrl::test::buildBundlePath() + strings);
        EXPECT_TRUE(table && table->isDict());
        const QString path = dir.path() + QStringLiteral("/Strings.app");
        QDir().mkpath(path + QStringLiteral("/Contents/Resources/en.lproj"));
        // One entry changes and the rest stay as in the application, so a sentence built from this
        // copy can differ only through the order of day and month.
        EXPECT_TRUE(plist::writeFile(path + strings, Value(withValue(table->dict(), QStringLiteral("DateOrder"), order))));
        auto bundle = std::make_unique<Bundle>(path);
        bundle->setPreferredLanguages({QStringLiteral("en")});
        return bundle;
    }
};

} // namespace

TEST_F(DaylightSavingTimeInfoTest, WeekdayOfTheMonth) {
    VLDaylightSavingTimeInfo info(make("en_US"), Bundle::mainBundle());
    // 7200 seconds is 2:00, weekday 1 is Sunday, week 5 is the last one and month 3 is March. Day
    // is 0 because weekday and week pick the date.
    EXPECT_EQ(info.infoForSeconds(7200, 0, 1, 5, 3, cet, u("CET")), u("the last Sunday of March at ") + twoAM + u(" CET"));
    // Every weekday and week names its own phrase (weekday 7, week 2 is "second Saturday").
    const char* weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char* weeks[] = {"first", "second", "third", "fourth", "last"};
    for (int weekday = 1; weekday <= 7; ++weekday) {
        for (int week = 1; week <= 5; ++week) {
            const QString expected = u("the %1 %2 of October at ").arg(u(weeks[week - 1]), u(weekdays[weekday - 1])) + twoAM;
            EXPECT_EQ(info.infoForSeconds(7200, 0, weekday, week, 10, cet, std::nullopt), expected);
        }
    }
}

TEST_F(DaylightSavingTimeInfoTest, FixedDateAndFirstWeekdayOnOrAfter) {
    VLDaylightSavingTimeInfo info(make("en_US"), Bundle::mainBundle());
    // English puts the month first ("DateOrder" is "md").
    EXPECT_EQ(info.infoForSeconds(7200, 25, 0, 0, 10, cet, std::nullopt), u("October 25th at ") + twoAM);
    EXPECT_EQ(info.infoForSeconds(0, 1, 0, 0, 1, cet, std::nullopt), u("January 1st at 12:00\u202FAM"));
    // With week 0 the day is the earliest date allowed: weekday 1 from March 8th on.
    EXPECT_EQ(info.infoForSeconds(7200, 8, 1, 0, 3, cet, u("CET")),
              u("the first Sunday on or after March 8th at ") + twoAM + u(" CET"));
    EXPECT_EQ(info.infoForSeconds(3600, 22, 7, 0, 11, cet, std::nullopt),
              u("the first Saturday on or after November 22nd at 1:00\u202FAM"));

    const std::unique_ptr<Bundle> dayFirst = bundleWithDateOrder(u("dm"));
    VLDaylightSavingTimeInfo other(*service, *dayFirst);
    EXPECT_EQ(other.infoForSeconds(7200, 25, 0, 0, 10, cet, std::nullopt), u("25th October at ") + twoAM);
    // 13 takes "th" although it ends in 3.
    EXPECT_EQ(other.infoForSeconds(7200, 13, 1, 0, 3, cet, std::nullopt),
              u("the first Sunday on or after 13th March at ") + twoAM);
}

TEST_F(DaylightSavingTimeInfoTest, AbbreviationOrOffset) {
    VLDaylightSavingTimeInfo info(make("en_US"), Bundle::mainBundle());
    // An empty abbreviation shows the zone's offset; none shows the time alone.
    EXPECT_EQ(info.infoForSeconds(7200, 0, 1, 5, 3, cet, u("")), u("the last Sunday of March at ") + twoAM + u(" +0100"));
    EXPECT_EQ(info.infoForSeconds(10800, 0, 1, 5, 10, fixedZone(7200), u("")),
              u("the last Sunday of October at 3:00\u202FAM +0200"));
    // The time is not moved into the zone: 7200 still reads 2:00 at five hours west of UTC.
    EXPECT_EQ(info.infoForSeconds(7200, 0, 1, 5, 3, fixedZone(-18000), std::nullopt),
              u("the last Sunday of March at ") + twoAM);
    // Times of 24 hours and more read as a time of day.
    EXPECT_EQ(info.infoForSeconds(25 * 3600, 0, 1, 1, 4, cet, std::nullopt), u("the first Sunday of April at 1:00\u202FAM"));
}

TEST_F(DaylightSavingTimeInfoTest, HalvesOutsideTheRangesHaveNoSentence) {
    VLDaylightSavingTimeInfo info(make("en_US"), Bundle::mainBundle());
    // The fields follow the argument order of infoForSeconds. Week 0 is valid with a fixed day,
    // but {0, 1, 0, 3} has neither week nor day and so names no date.
    struct Case {
        int day, weekday, week, month;
    } cases[] = {{0, 0, 1, 3}, {0, 1, 5, 13}, {0, 1, 5, 0}, {0, 8, 1, 3}, {0, 1, 6, 3},
                 {0, 1, 0, 3}, {32, 0, 0, 3}, {-1, 1, 1, 3}, {0, -1, 1, 3}};
    for (const Case& c : cases)
        EXPECT_TRUE(info.infoForSeconds(7200, c.day, c.weekday, c.week, c.month, cet, u("CET")).isEmpty())
            << c.day << " " << c.weekday << " " << c.week << " " << c.month;
}
