/*
 * Builds the inputs the meeting planner's tests share, and the reference values they compare with.
 * City records come from the machine's zone files while expected local fields come from ICU, so
 * the two sides are worked out separately. One fixture has just a date and time service and a
 * planner record for the grid calculation; the other keeps cities and the record in settings and
 * opens a whole pane in a window. A pane test stores its settings first and then calls make(),
 * which builds the pane over them.
 */
#pragma once

// Cities made from this machine's tz database (the rule at the end of each zone file), a
// date and time service for en_US in a chosen local zone, and the planner's record.
#include "../../model/ClockFixtures.h"
#include "../../model/DateTimeServiceFixture.h"
#include "PaneWindowOrder.h"

#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/RegisteredDefaults.h"
#include "panes/meeting-planner/MeetingPlannerGrid.h"
#include "tools/locations/PosixRule.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace hrl::test {

// A city record whose rules are the zone's current ones; its name is the zone's last part.
inline Dict tzCity(const QString& zone, qint64 index = 0) {
    const PosixRuleResult r = posixRuleOfZoneFile(QStringLiteral("/usr/share/zoneinfo/") + zone);
    // A failed read is reported with EXPECT, not ASSERT, because ASSERT can't be used in a
    // function that returns a value.
    EXPECT_TRUE(r.ok()) << zone.toStdString() << ": " << r.error.toStdString();
    Dict city{{field::City, zone.section(u'/', -1).replace(u'_', u' ')},
              {field::Country, QString()},
              {field::Index, index},
              {field::Loc, locData(0, 0, r.rule.gmtDelta)},
              {field::STZ, r.rule.standardAbbreviation},
              {field::DTZ, r.rule.daylightAbbreviation},
              {field::Station, QString()}};
    // A zone without daylight time, such as Asia/Kolkata, gets no DSTInfo key at all rather than
    // an empty one.
    if (r.rule.dstInfo.observes)
        city.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(r.rule.dstInfo)));
    return city;
}

// For an unknown id ICU returns a zone that behaves as GMT, not null, so a misspelt name shows up
// as wrong hours.
inline std::unique_ptr<icu::TimeZone> icuZone(const QString& id) {
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id.toStdString())));
}

// ICU's local fields of an instant in a named zone.
struct IcuLocal {
    int year, month, day, hour, minute, weekday;
    bool dst;
    // Reads the local date as if it were a UTC date, so subtracting two day numbers gives the
    // difference in calendar dates, whatever the hours and offsets are.
    qint64 dayNumber() const { return qint64(Date::fromCivilUTC(year, unsigned(month), unsigned(day)).unixTime() / 86400); }
};
inline IcuLocal icuLocal(Date at, const icu::TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar cal(zone, icu::Locale::getUS(), status);
    cal.setTime(at.toUDate(), status);
    // ICU counts months from 0, hence the 1 added; its weekdays run from 1 for Sunday to 7 for
    // Saturday.
    return {cal.get(UCAL_YEAR, status), cal.get(UCAL_MONTH, status) + 1, cal.get(UCAL_DATE, status),
            cal.get(UCAL_HOUR_OF_DAY, status), cal.get(UCAL_MINUTE, status), cal.get(UCAL_DAY_OF_WEEK, status),
            bool(cal.inDaylightTime(status))};
}
// ICU's first instant of a local day in a named zone.
inline Date icuStartOfDay(int y, int m, int d, const icu::TimeZone& zone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar cal(zone, icu::Locale::getUS(), status);
    // A new calendar holds the present time; without clear() its milliseconds would stay, since
    // set() doesn't touch them.
    cal.clear();
    cal.set(y, m - 1, d, 0, 0, 0);
    return Date::fromUDate(cal.getTime(status));
}

class MeetingPlannerServiceTest : public DateTimeServiceTest {
protected:
    MeetingPlannerServiceTest() { make("en_US"); }
    // The registered record for a planned day (12:00 UTC) and cities.
    static Dict plannerRecord(int y, unsigned m, unsigned d, const QList<qint64>& cities) {
        Dict r = HRLDefaultMeetingPlanner();
        // Noon UTC only names the calendar date: the grid starts at that date's first instant in
        // the first city.
        r.insert(planner::Date, Value(Date::fromCivilUTC(y, m, d, 12)));
        Array indexes;
        for (qint64 c : cities)
            indexes << Value(c);
        r.insert(field::CityIndexes, indexes);
        return r;
    }
};

} // namespace hrl::test

#include "QuietPaneShell.h"
#include "RecordingAlerts.h"

#include "model/ClocksList.h"
#include "model/LocationsBundle.h"
#include "panes/meeting-planner/MeetingPlanner.h"
#include "panes/meeting-planner/MeetingPlannerTableView.h"

#include <QMainWindow>

namespace hrl::test {

// The pane over private settings, a manual clock and an en_US service in a local zone.
class PlannerPaneTest : public ::testing::Test {
protected:
    explicit PlannerPaneTest(const char* localZone = nullptr) {
        gPreferences = &prefs;
        useLocalZone(localZone);
    }
    // Window and pane end while the globals still point at live objects; the pointers are cleared
    // only afterwards.
    ~PlannerPaneTest() override {
        test::endWindowThenPane(ownedWindow, pane);
        gClocksList = nullptr;
        gPreferences = nullptr;
    }
    // make() hands the pane a raw pointer to this service, so a test that changes the zone builds
    // a new pane afterwards.
    void useLocalZone(const char* zone, const char* locale = "en_US") {
        DateTimeSystem system;
        auto l = std::make_unique<FixedLocale>();
        l->id = QString::fromLatin1(locale);
        system.locale = std::move(l);
        system.timeZone = std::make_unique<FixedZone>(zone);
        system.clock = std::make_unique<ClockSetter>();
        service = std::make_unique<VLDateTimePreferences>(std::move(system), &prefs);
    }
    // "Cities" made from tz zones, in this order.
    void cities(const QStringList& zones) {
        Array all;
        for (int i = 0; i < zones.size(); ++i)
            all << Value(tzCity(zones[i], i));
        prefs.setArray(key::Cities, all);
    }
    // Replaces the whole list with one record built from the registered defaults, so changes from
    // an earlier call don't carry over.
    void plannerWith(const Dict& changes) {
        Dict r = HRLDefaultMeetingPlanner();
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            r.insert(it.key(), it.value());
        prefs.setArray(key::MeetingPlanners, Array{Value(r)});
    }
    Dict stored() const { return prefs.arrayForKey(key::MeetingPlanners).value(0).dict(); }
    QList<qint64> storedIndexes() const {
        QList<qint64> out;
        for (const Value& v : stored().value(field::CityIndexes).array())
            out << v.integerValue();
        return out;
    }
    QList<qint64> storedFavorites() const {
        QList<qint64> out;
        for (const Value& v : prefs.arrayForKey(key::FavoriteCities))
            out << v.integerValue();
        return out;
    }
    // The view is in a shown window of real size before initPane runs, because the columns are
    // spread over the grid's width. On a second call the new pane is constructed before the old
    // one is destroyed.
    MeetingPlanner& make() {
        pane = std::make_unique<MeetingPlanner>(shell, service.get());
        window.setCentralWidget(pane->view());
        window.resize(1000, 600);
        window.show();
        pane->initPane();
        return *pane;
    }
    QStringList columnIds() const { return pane->meetingPlannerTable().gridModel().identifiers(); }

    // Members are destroyed in reverse order, so the clock outlives the service and the pane, and
    // the settings outlive whatever was built on them.
    ScopedManualTime time{Date::fromCivilUTC(2024, 10, 27, 9, 30)};
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    std::unique_ptr<VLDateTimePreferences> service;
    RecordingAlerts alerts;
    QuietPaneShell shell;
    std::unique_ptr<QMainWindow> ownedWindow = std::make_unique<QMainWindow>();
    QMainWindow& window = *ownedWindow;
    std::unique_ptr<MeetingPlanner> pane;
};

} // namespace hrl::test
