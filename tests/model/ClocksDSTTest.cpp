/*
 * Checks how a ClocksList keeps its daylight saving fields, its change timer and its stored clocks
 * current, and what it announces when they change. Each test builds a list through the fixture,
 * drives it by time, by direct calls or by posted notifications, then compares the list, the
 * stored clocks and the recorded announcements. The observer in ClocksDST gathers the
 * announcements in one list, which tests clear between steps. A message must have arrived when the
 * triggering call returns; an event loop runs just for the test on the real clock. ICU gives an
 * independent answer for the transition dates.
 */
#include "ClocksListFixture.h"

#include "model/MessageNames.h"

#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"
#include "system/PowerManager.h"

#include <QEventLoop>
#include <QTimer>
#include <unicode/basictz.h>
#include <unicode/tztrans.h>

using namespace hrl;
using namespace hrl::test;

namespace {

Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return Date::fromCivilUTC(y, mo, d, h, mi, s);
}

const DSTInfo kNoDST{};

class ClocksDST : public ClocksListFixture {
protected:
    QList<Dict> posted;

    ClocksDST() {
        NotificationCenter::defaultCenter().addObserver(this, msg::ClocksChanged, QString(msg::Object),
                                                        [this](const Notification& n) { posted.append(n.userInfo); });
    }
    // The notification center outlives the fixture and its callback captures this, so the
    // registration has to end here. Otherwise a later test's message would append to a destroyed
    // list.
    ~ClocksDST() override { NotificationCenter::defaultCenter().removeObserver(this); }

    static Dict paris() { return cityClock("Paris", 0, 2.35, 3600, kEURule, "CET", "CEST"); }
    static Dict newYork() { return cityClock("New York", 1, -74, -18000, kUSRule, "EST", "EDT"); }

    // The user info of "Horalith Message Clocks Changed" as each poster sends it.
    static Dict info(bool dateTimePreferences, bool tableDate, std::optional<bool> preview,
                     std::optional<Array> order = std::nullopt) {
        Dict d{{msg::DateTimePreferencesChangedKey, dateTimePreferences},
               {msg::UpdateClocksTableDateKey, tableDate},
               {msg::ClocksOrderChangedKey, order.has_value()},
               {msg::IndexKey, -1}};
        // An absent preview key and a false one are different results. Tests compare whole
        // dictionaries, so a poster that sends false where std::nullopt is passed here fails the
        // comparison.
        if (preview)
            d.insert(msg::UpdateCurrentClockPreviewKey, *preview);
        if (order)
            d.insert(msg::ClocksOrderKey, *order);
        return d;
    }
    static void post(QLatin1String name, const Dict& userInfo = {}) {
        NotificationCenter::defaultCenter().post(name, QString(msg::Object), userInfo);
    }
};

// The caller owns the zone that createTimeZone returns, hence the unique_ptr. The downcast holds
// because the zones ICU builds from an ID derive from BasicTimeZone, the class that offers
// getNextTransition.
std::unique_ptr<icu::BasicTimeZone> icuZone(const char* id) {
    return std::unique_ptr<icu::BasicTimeZone>(
        static_cast<icu::BasicTimeZone*>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id))));
}

std::optional<Date> icuNextTransition(const icu::BasicTimeZone& zone, Date date) {
    icu::TimeZoneTransition t;
    // The false makes the search exclusive: asked at the exact moment of a change, ICU answers
    // with the following one. The sampling loop below needs this to move forward, and
    // dstChangeDate() is held to the same reading.
    if (!zone.getNextTransition(date.toUDate(), false, t))
        return std::nullopt;
    return Date::fromUDate(t.getTime());
}

} // namespace

// The program's own rules for the EU and the US against the tz database that ICU carries.
TEST_F(ClocksDST, NextTransitionAgreesWithICU) {
    const struct {
        const char* zone;
        Dict clock;
    } places[] = {{"Europe/Paris", paris()}, {"America/New_York", newYork()}};
    for (const auto& place : places) {
        const auto zone = icuZone(place.zone);
        QList<Date> samples;
        // The step is five days plus 3607 seconds, so each sample falls about an hour later in the
        // day than the one before. Over seven years the samples meet many combinations of date and
        // time of day.
        for (Date d = utc(2024, 1, 1); d < utc(2031, 1, 1); d = d.addingSeconds(5 * 86400 + 3607))
            samples << d;
        // Adds the second before, the moment itself and the second after each change, where an
        // off-by-one would show. The bound is tested before the step, so the last round, entered
        // after the autumn change of 2030, still adds the change of March 2031.
        for (Date t = utc(2024, 1, 1); t < utc(2030, 12, 1);) {
            t = *icuNextTransition(*zone, t);
            samples << t.addingSeconds(-1) << t << t.addingSeconds(1);
        }
        auto list = make({place.clock});
        for (const Date d : samples) {
            // The list is built once per place and the time is then moved under it. No
            // notification is posted in this loop, so the answers must be right for the new time
            // from the queries alone.
            time.source.setNow(d);
            UErrorCode status = U_ZERO_ERROR;
            const bool icuInDST = zone->inDaylightTime(d.toUDate(), status);
            // A fatal assertion, because one wrong rule would otherwise repeat its failure for
            // hundreds of samples.
            ASSERT_EQ(list->dstChangeDate(), icuNextTransition(*zone, d)) << place.zone << " " << d.toIsoString().toStdString();
            const Dict& clock = list->clockAtIndex(0);
            ASSERT_EQ(clock.value(field::HasDST).boolValue(), icuInDST) << d.toIsoString().toStdString();
            // The shown abbreviation must be the clock's own summer or winter one, chosen by ICU's
            // answer and not by the list's flag.
            EXPECT_EQ(clock.value(field::TimeZone), clock.value(icuInDST ? field::DTZ : field::STZ));
        }
    }
}

TEST_F(ClocksDST, EarliestTransitionOfAllClocks) {
    time.source.setNow(utc(2024, 3, 1));
    // Paris would change on 31 March and UTC does not change, so New York's second Sunday in March
    // has to win. 2:00 at five hours behind UTC is 7:00 UTC.
    auto list = make({paris(), newYork(), zoneClock("UTC", 0, 0)});
    EXPECT_EQ(list->dstChangeDate(), utc(2024, 3, 10, 7)); // New York, 2:00 EST
    EXPECT_EQ(list->dstChangeTimerDate(), utc(2024, 3, 10, 7));
}

TEST_F(ClocksDST, ClocksWithoutTransitions) {
    // The first clock starts with a daylight saving flag that its zone has no rule for. The list
    // has to clear it, not keep what it was given.
    auto list = make({withField(zoneClock("UTC", 0, 0), field::HasDST, true), zoneClock("IST", 1, 19800)});
    EXPECT_EQ(list->dstChangeDate(), std::nullopt);
    EXPECT_EQ(list->dstChangeTimerDate(), std::nullopt);
    for (const Dict& clock : list->clocks()) {
        EXPECT_EQ(clock.value(field::HasDST), Value(false));
        EXPECT_EQ(clock.value(field::TimeZone), Value(""));
    }
    // All year round: DST now, and never a change.
    list->addClock(withField(paris(), field::DSTAllYearRound, true));
    EXPECT_EQ(list->dstChangeDate(), std::nullopt);
    EXPECT_EQ(list->clockAtIndex(2).value(field::HasDST), Value(true));
    EXPECT_EQ(list->clockAtIndex(2).value(field::TimeZone), Value("CEST"));
    // An all-year clock is in daylight saving time but has no moment of change to report, and the
    // other two are zone clocks, so there is no result at all.
    EXPECT_EQ(list->dstTransitionsForDate(now()), std::nullopt);
}

TEST_F(ClocksDST, TimerFiresAtTheTransitionAndRearms) {
    auto list = make({paris()});
    ASSERT_EQ(list->dstChangeTimerDate(), utc(2024, 3, 31, 1));
    // One second early nothing may happen. Advancing to the exact second must then fire the timer
    // once, which pins both the date and its rounding.
    time.source.advanceTo(utc(2024, 3, 31, 0, 59, 59));
    EXPECT_TRUE(posted.isEmpty());
    time.source.advanceTo(utc(2024, 3, 31, 1));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], info(false, true, true));
    // Read from the settings, not from the list, to show that the timer's refresh was also saved.
    EXPECT_EQ(storedClocks().at(0)[field::HasDST], Value(true));
    EXPECT_EQ(storedClocks().at(0)[field::TimeZone], Value("CEST"));
    EXPECT_EQ(list->dstChangeTimerDate(), utc(2024, 10, 27, 1));
    // The new timer has to take the place of the fired one. A second active timer would mean that
    // each transition leaves one behind.
    EXPECT_EQ(time.source.activeTimerCount(), 1);
}

TEST_F(ClocksDST, TimerForAPastDateFiresAtOnce) {
    auto list = make({paris()});
    list->removeDSTChangeTimer();
    EXPECT_EQ(list->dstChangeTimerDate(), std::nullopt);
    list->scheduleDSTChangeTimerAt(now().addingSeconds(-3600)); // the computer slept through it
    // Advancing by nothing runs whatever is already due without moving the time. The date is still
    // 15 January afterwards, so the refresh aims the timer at the March change again.
    time.source.advance(0);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(list->dstChangeTimerDate(), utc(2024, 3, 31, 1));
    list->scheduleDSTChangeTimerAt(std::nullopt); // nothing to aim at: the timer stays
    EXPECT_EQ(list->dstChangeTimerDate(), utc(2024, 3, 31, 1));
}

// With the real clock: a transition months ahead is more than a millisecond int can hold,
// and must neither fire at once nor make the list rewrite its clocks in a loop.
TEST_F(ClocksDST, FarTransitionWaitsOnTheRealClock) {
    // Replaces the fixture's manual source with the real one, so the timer set by the list is a
    // real one too.
    setTimeSource(nullptr);
    const Date start = now();
    // Months count from 1, so the sum is taken from 0 and shifted back. In November, three months
    // ahead gives (11 - 1 + 3) % 12 + 1 = 2, February.
    const auto month = [&](unsigned ahead) { return int16_t((start.civilUTC().month - 1 + ahead) % 12 + 1); };
    // Daylight saving time starts on the first of the month three months ahead and ends three
    // months later. Rules relative to today keep the next change far off whenever the test runs.
    const DSTInfo farAhead = dstRule({0, 1, 0, 0, month(3)}, {0, 1, 0, 0, month(6)});
    auto list = make({cityClock("Faraway", 0, 0, 0, farAhead, "FST", "FDT")});
    ASSERT_TRUE(list->dstChangeTimerDate());
    // A signed 32-bit count of milliseconds ends at 2,147,483,647, a little under 25 days. Forty
    // days is 3,456,000,000 and so beyond it, while the first of the third month ahead is later
    // still, even from the last day of a month.
    EXPECT_GT(list->dstChangeTimerDate()->secondsSince(start), 40.0 * 86400);
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    // Real timers fire only while events are processed. A delay that had overflowed to a small or
    // negative number would go off within these 100 milliseconds.
    loop.exec();
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(storedClocks().isEmpty());
}

TEST_F(ClocksDST, ComingTransitionsOfTheCities) {
    // Both change at 10 April 01:00 UTC: one city an hour east, one five hours west.
    const DSTInfo east = dstRule({7200, 10, 0, 0, 4}, {7200, 10, 0, 0, 9});
    // 72000 seconds is 20:00 on 9 April. Five hours behind UTC, that is 1:00 UTC on the 10th. In
    // the east, 7200 seconds is 2:00 on the 10th, one hour ahead, which gives the same moment.
    const DSTInfo west = dstRule({72000, 9, 0, 0, 4}, {72000, 9, 0, 0, 9});
    // Zagreb appears twice with the same index but different rules. The second would change on 31
    // March, so a duplicate that slipped through would show with its own date. The zone clock and
    // the clock with index -1 are no cities and must be left out.
    auto list = make({cityClock("Zagreb", 4, 16, 3600, east, "CET", "CEST"),
                      withField(cityClock("Zagreb", 4, 16, 3600, kEURule), field::AlternateText, "Home"),
                      cityClock("Athens", 2, 23, 3600, east, "EET", "EEST"),
                      cityClock("Lima", 3, -77, -18000, west, "PET", "PEST"),
                      zoneClock("CET", 1, 3600),
                      withField(cityClock("N/A", -1, 0, 3600, east), field::City, "N/A")});
    EXPECT_EQ(list->dstTransitionsForDate(std::nullopt), std::nullopt);
    const auto transitions = list->dstTransitionsForDate(utc(2024, 1, 15));
    ASSERT_TRUE(transitions);
    const Date at = utc(2024, 4, 10, 1);
    // All three change at the same moment, so the order shown is the tie-break. Lima, with the
    // smallest offset, comes first, and Athens precedes Zagreb although the list holds them the
    // other way round.
    EXPECT_EQ(*transitions, (Array{
        Dict{{"City", "Lima"}, {"Time Zone", "PET"}, {"HasDST", false}, {"Offset", -18000}, {"TransitionDate", at}},
        Dict{{"City", "Athens"}, {"Time Zone", "EET"}, {"HasDST", false}, {"Offset", 3600}, {"TransitionDate", at}},
        Dict{{"City", "Zagreb"}, {"Time Zone", "CET"}, {"HasDST", false}, {"Offset", 3600}, {"TransitionDate", at}},
    }));
    // The date passed in decides the season, not the current time, which is still January. Lima's
    // offset becomes -18000 + 3600 = -14400.
    const auto summer = list->dstTransitionsForDate(utc(2024, 6, 1));
    ASSERT_TRUE(summer);
    EXPECT_EQ(summer->at(0)[field::Offset], Value(-14400));
    EXPECT_EQ(summer->at(0)[field::HasDST], Value(true));
    EXPECT_EQ(summer->at(0)[field::TimeZone], Value("PEST"));
}

TEST_F(ClocksDST, DeletedFormatsRenumberTheClocks) {
    const auto clock = [](qint64 timeFormat, qint64 dateFormat) {
        return withField(withField(zoneClock("UTC", 0, 0), field::TimeFormat, timeFormat), field::DateFormat, dateFormat);
    };
    // The poster's order does not matter: positions are applied highest first.
    for (const Array& deleted : {Array{4, 1}, Array{1, 4}, Array{1, 4, 4}}) {
        // A clock stores a format as its position plus one, and 0 for none. With positions 4 and 1
        // deleted, time format 5 becomes 0, 4 becomes 3, 1 stays and 2 becomes 0. Applied lowest
        // first, 5 would drop to 4 and then escape the deletion of position 4.
        auto list = make({clock(5, 5), clock(4, 0), clock(1, 2), clock(2, 3)});
        posted.clear();
        post(msg::TimeFormatsDeleted, Dict{{msg::DeletedFormatsKey, deleted}});
        QList<qint64> formats;
        for (const Value& c : storedClocks())
            formats << c[field::TimeFormat].integerValue();
        EXPECT_EQ(formats, (QList<qint64>{0, 3, 1, 0}));
        EXPECT_EQ(posted, QList<Dict>{info(false, false, false)});

        post(msg::DateFormatsDeleted, Dict{{msg::DeletedFormatsKey, deleted}});
        formats.clear();
        for (const Value& c : storedClocks())
            formats << c[field::DateFormat].integerValue();
        // Same deletions on the date formats 5, 0, 2 and 3: the first and third lose theirs, 0
        // stays 0, and 3 moves down to 2.
        EXPECT_EQ(formats, (QList<qint64>{0, 0, 0, 2}));
        EXPECT_EQ(posted.size(), 2);
    }
}

TEST_F(ClocksDST, DeletedLocationsRenumberTheClocks) {
    auto list = make({cityClock("A", 7), cityClock("B", 3), cityClock("C", 1), zoneClock("Z", 7, 0),
                      withField(cityClock("N/A", -1), field::City, "N/A")});
    // Indexes of places are positions without the plus one of the formats. City 7 has two deleted
    // entries below it and becomes 5, city 3 becomes 2, and city 1 has none below. The zone clock,
    // also at 7, and the clock at -1 must not move.
    post(msg::CitiesDeleted, Dict{{msg::DeletedLocationsKey, Array{5, 2}}});
    QList<qint64> indexes;
    for (const Value& c : storedClocks())
        indexes << c[field::Index].integerValue();
    EXPECT_EQ(indexes, (QList<qint64>{5, 2, 1, 7, -1}));
    post(msg::TimeZonesDeleted, Dict{{msg::DeletedLocationsKey, Array{0}}});
    EXPECT_EQ(storedClocks().at(3)[field::Index], Value(6));
    EXPECT_EQ(storedClocks().at(0)[field::Index], Value(5));
    // Renumbering changes what the clocks refer to but nothing they show, so it is saved silently.
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ClocksDST, FormatAndLabelEditsAnnounceOnlyWhatIsShown) {
    Dict clock = zoneClock("UTC", 0, 0);
    clock.insert(field::TimeFormat, 3);
    clock.insert(field::DateFormat, 2);
    clock.insert(field::Label, 2);
    auto list = make({clock});
    // An edited format is given by position, so 2 matches the clock's time format 3 and 1 its date
    // format 2. A label is given by the number the clock itself stores, so 2 matches label 2.
    const struct {
        QLatin1String name;
        Dict userInfo;
        bool posts;
    } cases[] = {
        {msg::TimeFormatEdited, {{msg::EditedFormatKey, 2}}, true},
        {msg::TimeFormatEdited, {{msg::EditedFormatKey, 0}}, false},
        {msg::DateFormatEdited, {{msg::EditedFormatKey, 1}}, false}, // its date is not shown
        {msg::LabelColorChanged, {{msg::IndexKey, 3}}, false},
        {msg::LabelColorChanged, {{msg::IndexKey, 2}}, true},
        {msg::LabelStyleChanged, {}, true},
    };
    for (const auto& c : cases) {
        posted.clear();
        post(c.name, c.userInfo);
        EXPECT_EQ(posted.size(), c.posts ? 1 : 0) << c.name.data() << c.userInfo.first().integerValue();
    }
    // With the date shown, the same date format edit is now announced. It carries a preview key
    // set to false, while the label colour message carries none.
    list->replaceClockAtIndex(0, withField(clock, field::ShowDate, true));
    posted.clear();
    post(msg::DateFormatEdited, {{msg::EditedFormatKey, 1}});
    post(msg::LabelColorChanged, {{msg::IndexKey, 2}});
    EXPECT_EQ(posted, (QList<Dict>{info(false, false, false), info(false, false, std::nullopt)}));

    list->replaceClockAtIndex(0, withField(clock, field::Label, 0));
    posted.clear();
    post(msg::LabelStyleChanged);
    EXPECT_TRUE(posted.isEmpty());

    NotificationCenter::defaultCenter().post(msg::DateTimePreferencesDidChange);
    EXPECT_EQ(posted, QList<Dict>{info(true, false, std::nullopt)});
}

TEST_F(ClocksDST, EditedPlacesAreCopiedAndResorted) {
    prefs.setBool(key::KeepClocksArranged, true);
    // The results show the smaller offset sorted first. The edits below use that to force a move
    // each time.
    prefs.setArray(key::SortClocksBy, Array{Dict{{field::SortIndex, 1}, {field::Ascending, true}}});
    Dict lisbon = cityClock("Lisbon", 0, -9, 0, kEURule, "WET", "WEST");
    const Dict moved{{field::City, "Lisbon"}, {field::Loc, locData(38.7, -9.1, 7200)},
                     {field::DSTInfo, Value::fromData(dataWithDSTInfo(kNoDST))}, {field::STZ, "EET"}, {field::DTZ, "EEST"}};
    prefs.setArray(key::Cities, Array{moved});
    // The empty entry only fills position 0, so that the edited zone sits at position 1, the index
    // of the zone clock.
    prefs.setArray(key::TimeZones, Array{Dict{}, Dict{{field::Abbreviation, "NPT"},
                                                      {field::Info, Value::fromData(dataWithTimeZoneInfo({{0, 0, 20700}, 0, 1}))}}});
    auto list = make({withField(lisbon, field::DSTInfo2, Array{}), zoneClock("CET", 1, 3600)});
    posted.clear();
    post(msg::CityEdited, {{msg::EditedLocationKey, 0}});
    ASSERT_EQ(posted.size(), 1);
    // Lisbon's offset goes from 0 to 7200 and passes CET at 3600, so the two clocks swap. The
    // order goes out with the message.
    EXPECT_EQ(posted[0], info(false, true, true, Array{1, 0}));
    const Dict& city = list->clockAtIndex(1);
    EXPECT_EQ(city.value(field::Loc), moved.value(field::Loc));
    EXPECT_EQ(city.value(field::STZ), Value("EET"));
    EXPECT_EQ(city.value(field::TimeZone), Value("EET"));
    EXPECT_FALSE(city.contains(field::DSTInfo2)); // the city has none
    EXPECT_EQ(city.value(field::Index), Value(0));

    // A zone edit moves the zone clock past the city; the DST timer is not touched.
    const auto timer = list->dstChangeTimerDate();
    posted.clear();
    post(msg::TimeZoneEdited, {{msg::EditedLocationKey, 1}});
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], info(false, true, std::nullopt, Array{1, 0}));
    EXPECT_EQ(list->clockAtIndex(1).value(field::City), Value("NPT"));
    // 20700 is more than Lisbon's 7200, so the zone clock, first until now, has to move behind it.
    EXPECT_EQ(list->gmtDeltaAtIndex(1), 20700);
    EXPECT_EQ(list->dstChangeTimerDate(), timer);

    posted.clear();
    // The Lisbon clock has index 0 too, but among the cities. A match on the number alone would
    // wrongly pick it.
    post(msg::TimeZoneEdited, {{msg::EditedLocationKey, 0}}); // no clock shows zone 0
    post(msg::CityEdited, {{msg::EditedLocationKey, 9}});     // nor city 9, and no clock lacks a city
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(ClocksDST, WakeAndDateTimeChangesRefresh) {
    auto list = make({paris()});
    time.source.setNow(utc(2024, 7, 1)); // the clock was set forward: no timer fired
    NotificationCenter::defaultCenter().post(msg::PowerManagerDidWake);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], info(false, true, true));
    EXPECT_EQ(list->clockAtIndex(0).value(field::HasDST), Value(true));
    EXPECT_EQ(list->dstChangeTimerDate(), utc(2024, 10, 27, 1));

    // Moved to another place with no city for it: the location-less clock follows.
    list->addClock(withField(withField(cityClock("N/A", -1, 0, 0), field::City, "N/A"), field::Loc, locData(0, 0, 0)));
    // The list got a function that reads this member, not a copy of it, so the new place is seen
    // the next time the list asks.
    here = MachineLocation{doubleToFract(0.5), doubleToFract(-0.5), -3600};
    time.source.setNow(utc(2024, 12, 1));
    NotificationCenter::defaultCenter().post(msg::DateTimeDidChange);
    // One message from the wake and one from the date change: adding the clock in between posted
    // nothing.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1], info(false, true, true));
    EXPECT_EQ(list->clockAtIndex(1).value(field::Loc), Value::fromData(dataWithMachineLoc(here)));
    EXPECT_EQ(list->clockAtIndex(0).value(field::HasDST), Value(false));
    EXPECT_EQ(list->machineLocation().gmtDelta, -3600);
}

TEST_F(ClocksDST, ClocksWithoutACityFindTheNearestOne) {
    // The fractions are of 90 degrees, so this is 48 degrees north and 2 degrees east, one hour
    // ahead of UTC.
    here = MachineLocation{doubleToFract(48.0 / 90), doubleToFract(2.0 / 90), 3600};
    const Dict naClock = withField(withField(cityClock("N/A", -1, 2, 3600), field::City, "N/A"), field::Loc,
                                   Value::fromData(dataWithMachineLoc(here)));
    const Dict farCity{{field::City, "Algiers"}, {field::Loc, locData(36.7, 3.0, 3600)},
                       {field::DSTInfo, Value::fromData(dataWithDSTInfo(kNoDST))}, {field::STZ, "CET"}, {field::DTZ, "CEST"}};
    const Dict nearCity{{field::City, "Paris"}, {field::Loc, locData(48.86, 2.35, 3600)},
                        {field::DSTInfo, Value::fromData(dataWithDSTInfo(kEURule))},
                        {field::DSTInfo2, Array{}}, {field::STZ, "CET"}, {field::DTZ, "CEST"}};
    // London is closer to this place than Algiers is, but its offset of 0 differs from 3600. It
    // must be passed over before distances count.
    const Dict otherOffset{{field::City, "London"}, {field::Loc, locData(51.5, 0, 0)}};

    prefs.setArray(key::Cities, Array{otherOffset});
    auto list = make({naClock, paris()});
    post(msg::CityAdded);
    EXPECT_TRUE(posted.isEmpty()); // no city with this offset: the clock keeps its place
    EXPECT_EQ(list->clockAtIndex(0), naClock);

    // Algiers and Paris both have the right offset, and Paris, at index 2, is nearer. The repaired
    // clock must point to 2 and take over that city's data.
    prefs.setArray(key::Cities, Array{otherOffset, farCity, nearCity});
    post(msg::CitiesImported);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], info(false, true, false));
    const Dict& fixed = list->clockAtIndex(0);
    EXPECT_EQ(fixed.value(field::Index), Value(2));
    EXPECT_EQ(fixed.value(field::City), Value("Paris"));
    EXPECT_EQ(fixed.value(field::DSTInfo2), Value(Array{}));
    EXPECT_EQ(fixed.value(field::TimeZone), Value("CET"));
    EXPECT_EQ(storedClocks().at(0)[field::Index], Value(2));

    // At a launch that updated the locations, the repair happens at creation and is saved.
    defaults.removeObject(key::Clocks);
    auto repaired = make({naClock}, true);
    EXPECT_EQ(repaired->clockAtIndex(0).value(field::Index), Value(2));
    EXPECT_EQ(storedClocks().size(), 1);
}

TEST_F(ClocksDST, CreationSortsAndMovesTheWindow) {
    auto unsorted = QList<Dict>{withField(zoneClock("B", 0, 0), field::AlternateText, "B"),
                                withField(zoneClock("C", 0, 0), field::AlternateText, "C"),
                                withField(zoneClock("A", 0, 0), field::AlternateText, "A")};
    make(unsorted);
    EXPECT_TRUE(storedClocks().isEmpty()); // nothing changed: nothing saved

    prefs.setBool(key::KeepClocksArranged, true);
    setWindow(1, 2);
    // Hides B, so that the window has to be recomputed in visible clocks and not in plain
    // positions.
    unsorted[0].insert(field::Visible, false);
    auto list = make(unsorted);
    QStringList names;
    for (const Value& c : storedClocks())
        names << c[field::AlternateText].string();
    EXPECT_EQ(names, (QStringList{"A", "B", "C"}));
    // Before: first displayed is the first visible clock, two shown; after: A and C.
    EXPECT_EQ(window(), std::pair(qint64(0), qint64(2)));
}
