/*
 * Checks the weather pane through its widgets, the stored preferences and the notifications it
 * posts. The pane is built over a date and time service that gets its own locale, zone and clock
 * objects, so the sample line does not follow the host's settings. The first test reads only that
 * sample; the others change a control, call the matching handler themselves and look at what was
 * stored and how often it was announced.
 */
#include "PaneFixture.h"

#include "model/MessageNames.h"
#include "preferences/WeatherPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

using namespace hrl;
using namespace hrl::test;

namespace {

class WeatherPreferencesTest : public PaneFixture {
protected:
    // A service in `zoneId` with report times and offsets (style 1).
    std::unique_ptr<WeatherPreferences> pane(const char* zoneId) {
        // Stored before the service and the pane are built, so both find it from the start.
        preferences.setInteger(key::ReportDateAndTimeStyle, 1);
        DateTimeSystem system;
        auto l = std::make_unique<FixedLocale>();
        l->id = QStringLiteral("en_GB");
        system.locale = std::move(l);
        system.timeZone = std::make_unique<FixedZone>(zoneId);
        system.clock = std::make_unique<ClockSetter>();
        // Replaces the service of an earlier call, to which the earlier pane was given a raw
        // pointer, so that pane must be gone by then. In the loop over zones it is a temporary
        // that ends with its statement.
        service = std::make_unique<VLDateTimePreferences>(std::move(system), &preferences);
        return std::make_unique<WeatherPreferences>(service.get());
    }
};

} // namespace

// Each case names the same moment, noon UTC: 15:00 at +03:00 and 09:00 at -03:00. New York lies
// west of UTC and gets the eastern offset; Kolkata lies east and gets the western one, as does UTC
// itself.
TEST_F(WeatherPreferencesTest, SampleIsShownThreeHoursOnTheOtherSideOfUTC) {
    struct Case {
        const char* zone;
        const char* time;
        const char* offset;
    };
    for (const Case& c :
         {Case{"America/New_York", "15:00", "+03:00"}, Case{"UTC", "09:00", "-03:00"},
          Case{"Asia/Kolkata", "09:00", "-03:00"}}) {
        SCOPED_TRACE(c.zone);
        const QString sample = pane(c.zone)->sample()->text();
        EXPECT_TRUE(sample.contains(QLatin1String(c.time))) << sample.toStdString();
        // The offset may be written with or without its colon, "+03:00" or "+0300".
        EXPECT_TRUE(sample.contains(QLatin1String(c.offset)) ||
                    sample.contains(QString::fromLatin1(c.offset).remove(QLatin1Char(':'))))
            << sample.toStdString();
    }
}

TEST_F(WeatherPreferencesTest, OneUnitPopUpStoresAllFourAndPostsOnce) {
    auto weather = pane("UTC");
    PostedNotifications posted;
    // Only the wind speed is changed, yet the handler writes the whole dictionary, so the
    // temperature must be stored with the index its own pop-up shows.
    weather->unit(3)->setCurrentIndex(2);
    weather->onUnit();
    const Dict units = preferences.dictForKey(key::Units);
    EXPECT_EQ(units.size(), 4);
    EXPECT_EQ(units.value(field::WindSpeed).integerValue(), 2);
    EXPECT_EQ(units.value(field::Temperature).integerValue(), weather->unit(0)->currentIndex());
    EXPECT_EQ(posted.all.size(), 1);
    EXPECT_EQ(posted.all.front().name, QString(msg::UnitsChanged));
}

TEST_F(WeatherPreferencesTest, RecentOnlyAndDayCount) {
    auto weather = pane("UTC");
    PostedNotifications posted;
    weather->onMaxRecentDays(); // the item already chosen
    EXPECT_TRUE(posted.all.isEmpty());

    weather->showRecentOnly()->setChecked(false);
    weather->onShowRecentOnly();
    EXPECT_FALSE(weather->maxRecentDays()->isEnabled());
    EXPECT_FALSE(weather->maxRecentDaysLabel(0)->isEnabled());
    EXPECT_FALSE(weather->maxRecentDaysLabel(1)->isEnabled());
    EXPECT_FALSE(preferences.boolForKey(key::ShowRecentOnly));
    // Greying the day count does not clear it: the 7 stays stored for when the option is switched
    // on again.
    EXPECT_EQ(preferences.integerForKey(key::MaxRecentDays), 7);
    EXPECT_EQ(posted.named(msg::ShowRecentChanged).size(), 1);

    // Looked up by its value, so the test does not depend on the position of the 14-day item.
    weather->maxRecentDays()->setCurrentIndex(weather->maxRecentDays()->findData(14));
    weather->onMaxRecentDays();
    EXPECT_EQ(preferences.integerForKey(key::MaxRecentDays), 14);
    EXPECT_EQ(posted.named(msg::ShowRecentChanged).size(), 2);
}

TEST_F(WeatherPreferencesTest, DateStylesRebuildTheSample) {
    auto weather = pane("UTC");
    PostedNotifications posted;
    const QString before = weather->sample()->text();
    weather->dateStyle()->setCurrentIndex(weather->dateStyle()->findData(4));
    weather->onDateStyle();
    EXPECT_EQ(preferences.integerForKey(key::ReportDateStyle), 4);
    EXPECT_NE(weather->sample()->text(), before);
    // The style is already stored, so the second call must not post again and the count stays at
    // 1.
    weather->onDateStyle();
    EXPECT_EQ(posted.named(msg::DateStyleChanged).size(), 1);
}
