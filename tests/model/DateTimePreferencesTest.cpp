#include "model/DateTimePreferences.h"

#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"

#include "platform/time/ManualTimeSource.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/TimeZoneWatcher.h"
#include "platform/time/TimerFdClockWatcher.h"
#include "platform/plist/UserDefaults.h"
#include "system/PowerManager.h"
#include "platform/text/IcuText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unicode/gregocal.h>

using namespace hrl;

namespace {

class FakeLocale final : public SystemLocale {
public:
    QString id = QStringLiteral("en_US");
    QString localeIdentifier() const override { return id; }
    using SystemLocale::reportDateFormatsChanged;
    using SystemLocale::reportTimeFormatsChanged;
};

// The host's zone (`host`) becomes the program's (`current`) only when it is reset, as ICU's
// default zone does.
class FakeTimeZone final : public TimeZoneWatcher {
public:
    QString host = QStringLiteral("America/New_York");
    QString current = host;
    std::unique_ptr<icu::TimeZone> systemTimeZone() const override {
        return std::unique_ptr<icu::TimeZone>(
            icu::TimeZone::createTimeZone(icu::UnicodeString(current.utf16())));
    }
    void resetSystemTimeZone() override { current = host; }
    void change(const QString& zone) {
        host = zone;
        reportTimeZoneChange();
    }
};

class FakeClock final : public SystemClockWatcher {
public:
    using SystemClockWatcher::reportClockSet;
};

QString zoneId(const icu::TimeZone& zone) {
    icu::UnicodeString id;
    zone.getID(id);
    return fromIcu(id);
}

Date utc(int y, unsigned mo, unsigned d, int h, int mi, double s = 0) {
    return Date::fromCivilUTC(y, mo, d, h, mi, s);
}

class DateTimePreferencesTest : public ::testing::Test {
protected:
    ScopedManualTime time{utc(2024, 1, 15, 12, 0)};
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences preferences{defaults};
    FakeLocale* locale = nullptr;
    FakeTimeZone* zone = nullptr;
    FakeClock* clock = nullptr;
    std::unique_ptr<VLDateTimePreferences> service;

    struct Posted {
        QString name;
        Date at;
        QString localZone;
    };
    std::vector<Posted> posted;

    DateTimePreferencesTest() {
        for (const QLatin1String name : {msg::DateTimeDidChange, msg::DateTimePreferencesDidChange})
            NotificationCenter::defaultCenter().addObserver(this, name, std::nullopt,
                                                            [this](const Notification& n) {
                posted.push_back({n.name, now(), zoneId(service->localTimeZone())});
            });
    }
    ~DateTimePreferencesTest() override {
        service.reset();
        NotificationCenter::defaultCenter().removeObserver(this);
    }

    // Makes the service at `start` in `zoneName`, with the given clock watcher.
    void make(Date start, const QString& zoneName,
              std::unique_ptr<SystemClockWatcher> clockWatcher = std::make_unique<FakeClock>()) {
        time.source.setNow(start);
        DateTimeSystem system;
        auto l = std::make_unique<FakeLocale>();
        auto z = std::make_unique<FakeTimeZone>();
        z->host = z->current = zoneName;
        locale = l.get();
        zone = z.get();
        clock = dynamic_cast<FakeClock*>(clockWatcher.get());
        system.locale = std::move(l);
        system.timeZone = std::move(z);
        system.clock = std::move(clockWatcher);
        service = std::make_unique<VLDateTimePreferences>(std::move(system), &preferences);
    }
    std::vector<Date> timesOf(QLatin1String name) const {
        std::vector<Date> out;
        for (const Posted& p : posted)
            if (p.name == name)
                out.push_back(p.at);
        return out;
    }
};

} // namespace

// The notices of the midnight/DST timer: each timer fires at the earlier of the next
// transition and the next local midnight, and the notice follows one second later.
TEST_F(DateTimePreferencesTest, LocalTransitionTimer) {
    struct Row {
        const char* what;
        const char* zone;
        Date start;
        Date firstNotice, secondNotice; // "VLDateTimeDidChangeNotification"
    };
    const Row rows[] = {
        // 23:59:59.6 EST: whole seconds give 1 s, so the timer fires at 00:00:00.6.
        {"just before midnight", "America/New_York", utc(2024, 1, 16, 4, 59, 59.6),
         utc(2024, 1, 16, 5, 0, 1.6), utc(2024, 1, 17, 5, 0, 1.6)},
        // 01:30 EST on the spring-forward night: the change at 02:00 (1800 s), then the next
        // midnight, counted from 03:00:01 EDT.
        {"spring forward", "America/New_York", utc(2024, 3, 10, 6, 30), utc(2024, 3, 10, 7, 0, 1),
         utc(2024, 3, 11, 4, 0, 1)},
        // 01:30 EDT on the fall-back night: the change at 02:00 EDT, then midnight EST.
        {"fall back", "America/New_York", utc(2024, 11, 3, 5, 30), utc(2024, 11, 3, 6, 0, 1),
         utc(2024, 11, 4, 5, 0, 1)},
        // No DST: midnight only.
        {"no DST", "Asia/Tokyo", utc(2024, 7, 1, 3, 0), utc(2024, 7, 1, 15, 0, 1),
         utc(2024, 7, 2, 15, 0, 1)},
        {"UTC", "Etc/UTC", utc(2024, 7, 1, 23, 0), utc(2024, 7, 2, 0, 0, 1), utc(2024, 7, 3, 0, 0, 1)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        posted.clear();
        make(r.start, QString::fromLatin1(r.zone));
        time.source.advanceTo(r.firstNotice.addingSeconds(-0.001));
        EXPECT_TRUE(posted.empty());
        time.source.advanceTo(r.secondNotice.addingSeconds(1));
        // The second timer is computed at the first notice, so a second (and any fraction)
        // past the change or midnight; whole seconds bring it back to the next midnight.
        const std::vector<Date> notices = timesOf(msg::DateTimeDidChange);
        ASSERT_EQ(notices.size(), 2u);
        EXPECT_EQ(notices[0], r.firstNotice);
        EXPECT_EQ(notices[1], r.secondNotice);
        EXPECT_TRUE(timesOf(msg::DateTimePreferencesDidChange).empty());
    }
}

TEST_F(DateTimePreferencesTest, ATimeZoneChangeIsRepostedOneSecondLater) {
    const Date start = utc(2024, 7, 1, 12, 0);
    make(start, QStringLiteral("America/New_York"));
    zone->change(QStringLiteral("Asia/Tokyo"));
    time.source.advance(0.999);
    EXPECT_TRUE(posted.empty());
    time.source.advance(0.001);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, msg::DateTimeDidChange);
    EXPECT_EQ(posted[0].localZone, QStringLiteral("Asia/Tokyo")); // replaced before observers run
    EXPECT_EQ(service->secondsFromGMT(), 9 * 3600);

    // The midnight timer now follows the new zone: midnight in Tokyo is 15:00 UTC.
    posted.clear();
    time.source.advanceTo(utc(2024, 7, 1, 15, 0, 0.999));
    EXPECT_TRUE(posted.empty());
    time.source.advanceTo(utc(2024, 7, 1, 15, 0, 1));
    EXPECT_EQ(posted.size(), 1u);

    // Two notices within a second give two re-posts.
    posted.clear();
    zone->change(QStringLiteral("Europe/Paris"));
    time.source.advance(0.5);
    zone->change(QStringLiteral("Europe/Paris"));
    time.source.advance(1.0);
    EXPECT_EQ(timesOf(msg::DateTimeDidChange).size(), 2u);
}

TEST_F(DateTimePreferencesTest, SettingTheClockIsRepostedAndTheTimerFollowsTheNewTime) {
    make(utc(2024, 7, 5, 12, 0), QStringLiteral("Etc/UTC")); // the timer is for 6 July
    time.source.setNow(utc(2024, 7, 1, 20, 0));               // the clock set back
    clock->reportClockSet();
    time.source.advance(1.0);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].at, utc(2024, 7, 1, 20, 0, 1));
    // The timer now aims at the midnight after the new time.
    posted.clear();
    time.source.advanceTo(utc(2024, 7, 2, 0, 0, 1));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].at, utc(2024, 7, 2, 0, 0, 1));
}

TEST_F(DateTimePreferencesTest, TheKernelsClockWatcherDrivesTheSameRepost) {
    auto watcher = std::make_unique<TimerFdClockWatcher>();
    TimerFdClockWatcher* real = watcher.get();
    ASSERT_TRUE(real->isWatching());
    make(utc(2024, 7, 1, 12, 0), QStringLiteral("Etc/UTC"), std::move(watcher));
    real->injectClockSet();
    time.source.advance(1.0);
    EXPECT_EQ(timesOf(msg::DateTimeDidChange).size(), 1u);
}

TEST_F(DateTimePreferencesTest, WakingReschedulesTheTimerWithoutANotice) {
    make(utc(2024, 7, 1, 12, 0), QStringLiteral("Asia/Tokyo")); // the timer is for 15:00 UTC
    // Asleep through that midnight: nothing fired meanwhile.
    time.source.setNow(utc(2024, 7, 2, 9, 17));
    // Other wake observers of this process (the shared service, say) reschedule too, so
    // only this service's notice times are looked for.
    NotificationCenter::defaultCenter().post(msg::PowerManagerDidWake);
    time.source.advance(5);
    EXPECT_TRUE(posted.empty()); // the stale timer did not fire late
    time.source.advanceTo(utc(2024, 7, 2, 15, 0, 1));
    const std::vector<Date> notices = timesOf(msg::DateTimeDidChange);
    EXPECT_NE(std::find(notices.begin(), notices.end(), utc(2024, 7, 2, 15, 0, 1)), notices.end());
}

TEST_F(DateTimePreferencesTest, FormatChangesEmptyTheCachesAndArePostedOneSecondLater) {
    make(utc(2024, 7, 1, 12, 0), QStringLiteral("Etc/UTC"));
    EXPECT_STREQ(service->currentLocale().getName(), "en_US");
    locale->id = QStringLiteral("de_DE");
    EXPECT_STREQ(service->currentLocale().getName(), "en_US"); // cached
    locale->reportDateFormatsChanged();
    EXPECT_STREQ(service->currentLocale().getName(), "de_DE");
    locale->id = QStringLiteral("fr_FR");
    locale->reportTimeFormatsChanged();
    EXPECT_STREQ(service->currentLocale().getName(), "fr_FR");
    time.source.advance(0.999);
    EXPECT_TRUE(posted.empty());
    time.source.advance(0.001);
    EXPECT_EQ(timesOf(msg::DateTimePreferencesDidChange).size(), 2u);
    EXPECT_TRUE(timesOf(msg::DateTimeDidChange).empty());

    // resetCurrentLocale posts before it returns.
    posted.clear();
    locale->id = QStringLiteral("ja_JP");
    service->resetCurrentLocale();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, msg::DateTimePreferencesDidChange);
    EXPECT_STREQ(service->currentLocale().getName(), "ja_JP");
}

TEST_F(DateTimePreferencesTest, LocaleChoiceAndDigits) {
    const QStringList latin = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    auto digitsFrom = [](char16_t zero) {
        QStringList out;
        for (char16_t d = 0; d < 10; ++d)
            out << QString(QChar(zero + d));
        return out;
    };
    struct Row {
        const char* user;
        bool useRTL;
        const char* expected;
        bool other;
        QStringList digits;
    };
    const Row rows[] = {
        {"ar_EG", false, "en_US", true, latin},                       // the bundle's locale
        {"ar_EG", true, "ar_EG", false, digitsFrom(u'\u0660')},       // Arabic-Indic
        {"fa_IR", true, "fa_IR", false, digitsFrom(u'\u06F0')},       // extended Arabic-Indic
        {"he_IL", false, "en_US", true, latin},                       // right-to-left
        {"pa_Arab_PK", false, "en_US", true, latin},                  // Arabic script
        {"pa_Guru_IN", false, "pa_Guru_IN", false, latin},
        {"de_DE", false, "de_DE", false, latin},
        {"en_US_POSIX", true, "en_US_POSIX", false, latin},
    };
    make(utc(2024, 7, 1, 12, 0), QStringLiteral("Etc/UTC"));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.user);
        locale->id = QString::fromLatin1(r.user);
        preferences.setBool(key::UseRTLDateAndTimeFormats, r.useRTL);
        service->resetCurrentLocale();
        EXPECT_STREQ(service->currentLocale().getName(), r.expected);
        EXPECT_EQ(service->useOtherLocale(), r.other);
        EXPECT_EQ(service->digits(), r.digits);
        EXPECT_EQ(service->standardDigits().has_value(), r.digits != latin);
        if (service->standardDigits()) {
            EXPECT_EQ(*service->standardDigits(), latin);
        }
    }
}

TEST_F(DateTimePreferencesTest, LocalZoneAnswers) {
    make(utc(2024, 7, 1, 12, 0), QStringLiteral("America/New_York"));
    EXPECT_EQ(service->secondsFromGMT(), -4 * 3600);
    EXPECT_TRUE(service->isDaylightSavingTime());
    EXPECT_FALSE(service->isDaylightSavingTimeForDate(utc(2024, 1, 15, 12, 0)));
    EXPECT_TRUE(service->isDaylightSavingTimeForDate(utc(2024, 3, 10, 7, 0)));  // 03:00 EDT
    EXPECT_FALSE(service->isDaylightSavingTimeForDate(utc(2024, 3, 10, 6, 59, 59)));
}

TEST_F(DateTimePreferencesTest, MinimumDateOfTheCurrentCalendar) {
    make(utc(2024, 7, 1, 12, 0), QStringLiteral("Etc/UTC"));
    const std::unique_ptr<icu::TimeZone> paris(icu::TimeZone::createTimeZone(u"Europe/Paris"));
    const Date date = utc(2024, 7, 1, 12, 34, 56); // 14:34:56 in Paris

    for (const char* gregorianLike : {"en_US", "en_US@calendar=iso8601", "ar_EG@calendar=coptic"}) {
        locale->id = QString::fromLatin1(gregorianLike);
        EXPECT_FALSE(service->minimumDateForDate(date, *paris)) << gregorianLike;
    }

    // The first day of the Buddhist era is 1 January 543 BC and of the Japanese calendar's
    // first era (Taika) 1 January 645, both Julian, at the given date's time of day in Paris.
    struct Row {
        const char* locale;
        int era, year;
    };
    for (const Row r : {Row{"th_TH", icu::GregorianCalendar::BC, 543},
                        Row{"ja_JP@calendar=japanese", icu::GregorianCalendar::AD, 645}}) {
        locale->id = QString::fromLatin1(r.locale);
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar expected(*paris, status);
        expected.clear();
        expected.set(UCAL_ERA, r.era);
        expected.set(r.year, UCAL_JANUARY, 1, 14, 34, 56);
        const std::optional<Date> minimum = service->minimumDateForDate(date, *paris);
        ASSERT_TRUE(minimum) << r.locale;
        EXPECT_EQ(*minimum, Date::fromUDate(expected.getTime(status))) << r.locale;
    }
}

TEST_F(DateTimePreferencesTest, CalendarsAndTheStoredSpacesSetting) {
    preferences.setBool(key::AllowExtraSpacesInFormats, true);
    make(utc(2024, 7, 1, 12, 0), QStringLiteral("Europe/Paris"));
    preferences.setBool(key::AllowExtraSpacesInFormats, false);
    EXPECT_TRUE(service->allowExtraSpacesInFormats()); // read once, when made

    locale->id = QStringLiteral("th_TH");
    const std::unique_ptr<icu::Calendar> calendar = service->currentCalendar();
    EXPECT_STREQ(calendar->getType(), "buddhist");
    icu::UnicodeString id;
    EXPECT_EQ(calendar->getTimeZone().getID(id), icu::UnicodeString(u"Europe/Paris"));
    EXPECT_NE(service->currentCalendar().get(), calendar.get()); // a new one on each call

    EXPECT_STREQ(service->gregorianCalendar().getType(), "gregorian");
    EXPECT_EQ(&service->gregorianCalendar(), &service->gregorianCalendar());
}
