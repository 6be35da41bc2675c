// The locations database in the bundle: complete records, and for every city the local time
// the program's own DST engine gives from its record equals the tz database's for the city's
// zone, hourly and around every transition, through 2026-2030. The zone list and the list
// of zones the records cannot follow are written by tools/locations beside its sources.
#include "TestEnvironment.h"

#include "model/DSTRules.h"
#include "model/DefaultsKeys.h"
#include "model/ZoneTab.h"
#include "platform/bundles/Bundle.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <vector>

using namespace hrl;

namespace {

// The window is half open: the end is the first instant after 2030, and compareCity stops before
// it.
const Date kStart = Date::fromCivilUTC(2026, 1, 1);
const Date kEnd = Date::fromCivilUTC(2031, 1, 1);
constexpr int64_t kHour = 3600;

// A file that cannot be opened gives an empty list and no error here; for the city list the
// comparison of sizes in the tests then fails. Blank lines are skipped, so a final newline adds no
// row.
QStringList textLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The two city lists belong together by position: row i of cityZones describes cities[i]. A test
// below checks this.
struct ShippedData {
    Array cities;
    Array timeZones;
    Array dstRules;
    std::vector<QStringList> cityZones;  // Index, City, Country, zone
    QHash<QString, QString> exceptions;  // zone → why its cities have no DST
};

// The data is loaded on the first call and shared by the tests from then on, so they must treat it
// as read-only. The reference stays valid until the program ends.
const ShippedData& shipped() {
    static const ShippedData data = [] {
        const Bundle bundle(test::buildBundlePath());
        ShippedData d;
        d.cities = bundle.propertyListResource(QStringLiteral("Cities")).array();
        d.timeZones = bundle.propertyListResource(QStringLiteral("Time Zones")).array();
        d.dstRules = bundle.propertyListResource(QStringLiteral("DSTRules")).array();
        const QString tool = QStringLiteral(HRL_SOURCE_DIR "/tools/locations/");
        for (const QString& line : textLines(tool + QStringLiteral("city-zones.tsv")))
            d.cityZones.push_back(line.split(u'\t'));
        // The first column becomes the key and everything after the first tab the reason, further
        // tabs included.
        for (const QString& line : textLines(tool + QStringLiteral("rule-exceptions.tsv")))
            d.exceptions.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1));
        return d;
    }();
    return data;
}

// The tz database's offset through the C library, which reads the compiled zone files
// itself. Only one zone can be selected at a time (TZ is process-wide).
class LibcZone {
public:
    // Whether TZ was set is saved separately, since qgetenv returns an empty array both for an
    // unset and for an empty variable. The leading colon makes the C library take the name as a
    // zone file. The tzset call makes it read the changed variable.
    explicit LibcZone(const QString& zone) : m_saved(qgetenv("TZ")), m_hadTZ(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":" + zone.toUtf8());
        tzset();
    }
    // An unset TZ must be unset again: setting it to an empty string would select UTC instead of
    // the machine's local zone.
    ~LibcZone() {
        if (m_hadTZ)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    // The result is in seconds east of UTC and includes daylight saving time.
    int32_t offsetAt(int64_t unixTime) const {
        const time_t t = time_t(unixTime);
        tm local{};
        localtime_r(&t, &local);
        return int32_t(local.tm_gmtoff);
    }

private:
    QByteArray m_saved;
    bool m_hadTZ;
};

// A zone's offsets through the window: the offset at the start and each change with the
// first second of its new offset, found hourly and then to the second.
struct ZoneOffsets {
    // The offset in force before the first entry of changes, and throughout if there is none.
    int32_t initial = 0;
    std::vector<std::pair<int64_t, int32_t>> changes;

    // Finds the first change later than the given time; the one before it is in force. At the very
    // second of a change the new offset already counts, one second earlier still the old one. The
    // changes must be in ascending order, and times before the window get the initial offset.
    int32_t at(int64_t unixTime) const {
        auto after = std::upper_bound(changes.begin(), changes.end(), unixTime,
                                      [](int64_t t, const auto& change) { return t < change.first; });
        return after == changes.begin() ? initial : std::prev(after)->second;
    }
};

// Scans in steps of an hour and narrows each difference down to the second. This relies on the
// offset changing at most once within a step. The libc object keeps TZ switched for the whole
// function and restores it on return.
ZoneOffsets tzdataOffsets(const QString& zone) {
    const LibcZone libc(zone);
    const int64_t start = int64_t(kStart.unixTime()), end = int64_t(kEnd.unixTime());
    ZoneOffsets offsets;
    offsets.initial = libc.offsetAt(start);
    int32_t previous = offsets.initial;
    for (int64_t t = start + kHour; t <= end; t += kHour) {
        const int32_t now = libc.offsetAt(t);
        if (now == previous)
            continue;
        // The search keeps the two conditions noted on this line while halving the gap. From 3600
        // seconds it takes twelve halvings to reach 1, and hi is then the first second with the
        // new offset.
        int64_t lo = t - kHour, hi = t;  // offset(lo) = previous, offset(hi) = now
        while (hi - lo > 1) {
            const int64_t mid = lo + (hi - lo) / 2;
            (libc.offsetAt(mid) == previous ? lo : hi) = mid;
        }
        offsets.changes.push_back({hi, now});
        previous = now;
    }
    return offsets;
}

// The offset the engine gives a city's record at an instant.
struct CityRule {
    Value rule, extraRules, allYearRound;
    int32_t gmtDelta = 0;
    int32_t dstOffset = 0;

    // The members are initialized in the order of their declaration, and dstOffset is read from
    // rule, so rule must stay declared before it.
    explicit CityRule(const Value& city)
        : rule(city[field::DSTInfo]), extraRules(city[field::DSTInfo2]), allYearRound(city[field::DSTAllYearRound]),
          gmtDelta(machineLoc(city[field::Loc].data()).gmtDelta), dstOffset(dstInfo(rule.data()).offset) {}

    // The record's gmtDelta is the standard offset, and the DST offset is added on top while the
    // engine reports daylight time. The optional pointers receive the limits of the period the
    // engine found.
    int32_t offsetAt(Date d, Date* begin = nullptr, Date* end = nullptr) const {
        const bool dst = HRLIsDaylightSavingTime(rule, extraRules, allYearRound, d, gmtDelta, begin, end);
        return gmtDelta + (dst ? dstOffset : 0);
    }
};

struct Mismatches {
    int count = 0;
    int64_t compared = 0;
    QString first;

    // Counts every comparison but writes a text just for the first difference, so a wrong rule
    // does not produce thousands of messages.
    void check(int32_t engine, int32_t tzdata, int64_t unixTime) {
        ++compared;
        if (engine == tzdata)
            return;
        if (count++ == 0)
            first = QStringLiteral("%1: engine %2 s, tzdata %3 s")
                        .arg(Date::fromUnix(double(unixTime)).toIsoString()).arg(engine).arg(tzdata);
    }
};

// Compares a city hourly, at every tzdata change and at every change the engine reports
// (each instant and the second before it).
Mismatches compareCity(const CityRule& rule, const ZoneOffsets& tz) {
    // The hourly pass finds wrong periods and also collects the engine's own changes. The second
    // pass looks at the seconds around the changes of both sides, where an error shorter than an
    // hour would otherwise go unnoticed.
    Mismatches m;
    std::set<int64_t> engineChanges;
    const int64_t start = int64_t(kStart.unixTime()), end = int64_t(kEnd.unixTime());
    Date lastBegin, lastEnd;
    for (int64_t t = start; t < end; t += kHour) {
        const Date at = Date::fromUnix(double(t));
        Date begin, finish;
        m.check(rule.offsetAt(at, &begin, &finish), tz.at(t), t);
        // Both are the instant itself for a place without DST changes.
        if ((begin != lastBegin || finish != lastEnd) && !(begin == at && finish == at)) {
            // Rounds down to whole seconds, because the points compared later are integers.
            engineChanges.insert(int64_t(std::floor(begin.unixTime())));
            engineChanges.insert(int64_t(std::floor(finish.unixTime())));
            // Remembers the period, so that the many hours with the same limits do not insert them
            // again.
            lastBegin = begin;
            lastEnd = finish;
        }
    }
    // Taking the changes of both sides finds a transition that exists on one side alone.
    std::set<int64_t> points(engineChanges.begin(), engineChanges.end());
    for (const auto& change : tz.changes)
        points.insert(change.first);
    for (int64_t p : points) {
        // The second before a change must still have the old offset and the change itself the new
        // one, which pins the transition to the second.
        for (int64_t t : {p - 1, p}) {
            // The engine's periods can reach beyond the window, where the tz offsets were not
            // collected and at() would just return the initial or the last known one.
            if (t >= start && t < end)
                m.check(rule.offsetAt(Date::fromUnix(double(t))), tz.at(t), t);
        }
    }
    return m;
}

// The type is checked first, so the size is read from real data alone.
bool isData(const Value& v, qsizetype size) {
    return v.isData() && v.data().size() == size;
}

} // namespace

TEST(ShippedLocations, EveryCityIsComplete) {
    const Array& cities = shipped().cities;
    // Without a lower limit an empty or truncated list would pass, as the loop would have little
    // or nothing to check.
    ASSERT_GT(cities.size(), 1000);
    // Four capitals or digits, or nothing at all: a city may have no station, but the field must
    // still be there as a string.
    static const QRegularExpression station(QStringLiteral("^([A-Z0-9]{4})?$"));
    QSet<qint64> indexes;
    for (const Value& city : cities) {
        const QString name = city[field::City].string();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(city[field::Country].string().isEmpty()) << name.toStdString();
        EXPECT_TRUE(isData(city[field::Loc], kMachineLocationSize)) << name.toStdString();
        EXPECT_TRUE(isData(city[field::DSTInfo], kDSTInfoSize)) << name.toStdString();
        EXPECT_TRUE(city[field::Station].isString() && station.match(city[field::Station].string()).hasMatch())
            << name.toStdString();
        EXPECT_TRUE(city[field::STZ].isString() && city[field::DTZ].isString()) << name.toStdString();
        EXPECT_TRUE(city[field::Index].isInteger()) << name.toStdString();
        // Has to come before the insertion below, or every index would count as a duplicate.
        EXPECT_FALSE(indexes.contains(city[field::Index].integerValue())) << "duplicate Index " << name.toStdString();
        indexes.insert(city[field::Index].integerValue());
        // The size check above does not stop the test, so this decodes whatever data the record
        // has. The additional rules are validated against the main one, which makes sense only for
        // a city that observes DST.
        const DSTInfo rule = dstInfo(city[field::DSTInfo].data());
        if (rule.observes) {
            QString message;
            EXPECT_TRUE(HRLValidateDSTInfo(city[field::DSTInfo2], &message, rule)) << name.toStdString();
        }
    }
}

TEST(ShippedLocations, ZonesAndRulesHaveUniqueIndexesAndTheBuiltInZones) {
    for (const Array* table : {&shipped().timeZones, &shipped().dstRules}) {
        ASSERT_FALSE(table->isEmpty());
        QSet<qint64> indexes;
        QSet<QString> names;
        for (const Value& record : *table) {
            EXPECT_FALSE(indexes.contains(record[field::Index].integerValue()));
            indexes.insert(record[field::Index].integerValue());
            // Both tables run through the same loop, so the key joins the name fields of both
            // kinds of record. Equal names are allowed as long as the abbreviations differ.
            const QString name = record[field::TimeZone].string() + record[field::Name].string() + u'/' +
                                 record[field::Abbreviation].string();
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
        }
    }
    // UTC and the Internet-time zone are built in (not editable); the rest are the editor's.
    const Array& zones = shipped().timeZones;
    // The two built-in zones are recognized by position, so they must stay first in the list, in
    // this order.
    const TimeZoneInfo utc = timeZoneInfo(zones.at(0)[field::Info].data());
    const TimeZoneInfo bmt = timeZoneInfo(zones.at(1)[field::Info].data());
    EXPECT_EQ(zones.at(0)[field::Abbreviation].string(), QStringLiteral("UTC"));
    EXPECT_EQ(utc.location.gmtDelta, 0);
    EXPECT_EQ(utc.beats, 0);
    EXPECT_EQ(utc.user, 0);
    EXPECT_EQ(zones.at(1)[field::Abbreviation].string(), QStringLiteral("BMT"));
    EXPECT_EQ(bmt.location.gmtDelta, 3600);
    EXPECT_EQ(bmt.beats, 1);
    EXPECT_EQ(bmt.user, 0);
    // Starts behind the two built-in zones; from here on each record must carry the user mark they
    // lack.
    for (qsizetype i = 2; i < zones.size(); ++i) {
        EXPECT_EQ(timeZoneInfo(zones.at(i)[field::Info].data()).user, 1);
        EXPECT_TRUE(zones.at(i)[field::Type].integerValue() == 0 || zones.at(i)[field::Type].integerValue() == 1);
    }
}

TEST(ShippedLocations, CityZoneListNamesEveryCity) {
    const ShippedData& d = shipped();
    // The loop indexes both lists with the same position, so different lengths must end the test
    // here.
    ASSERT_EQ(qsizetype(d.cityZones.size()), d.cities.size());
    for (qsizetype i = 0; i < d.cities.size(); ++i) {
        const QStringList& line = d.cityZones[std::size_t(i)];
        // Stops before the columns are read if a row does not have exactly four.
        ASSERT_EQ(line.size(), 4);
        EXPECT_EQ(line[0].toLongLong(), d.cities.at(i)[field::Index].integerValue());
        EXPECT_EQ(line[1], d.cities.at(i)[field::City].string());
        EXPECT_EQ(line[2], d.cities.at(i)[field::Country].string());
        EXPECT_TRUE(QFile::exists(zoneinfoDirectory() + u'/' + line[3])) << line[3].toStdString();
    }
}

TEST(ShippedLocations, EngineGivesTzdataLocalTimeForEveryCity) {
    const ShippedData& d = shipped();
    ASSERT_EQ(qsizetype(d.cityZones.size()), d.cities.size());
    // Grouping by zone means that the scan of some 43,800 hours, and the switch of TZ it needs, is
    // done once per zone and not once per city.
    std::map<QString, std::vector<qsizetype>> byZone;
    for (qsizetype i = 0; i < d.cities.size(); ++i)
        byZone[d.cityZones[std::size_t(i)].value(3)].push_back(i);

    int checked = 0, exceptions = 0;
    int64_t instants = 0;
    for (const auto& [zone, positions] : byZone) {
        // The C library falls back to UTC for a zone it cannot find, and the cities would then be
        // compared with wrong offsets.
        ASSERT_TRUE(QFile::exists(zoneinfoDirectory() + u'/' + zone)) << zone.toStdString();
        const ZoneOffsets tz = tzdataOffsets(zone);
        for (qsizetype i : positions) {
            const Value& city = d.cities.at(i);
            const std::string name = (city[field::City].string() + QStringLiteral(" (") + zone + u')').toStdString();
            const CityRule rule(city);
            if (d.exceptions.contains(zone)) {
                // A zone the records cannot follow: its cities keep a standard offset, no DST.
                EXPECT_EQ(dstInfo(rule.rule.data()).observes, 0) << name;
                // Neither additional rules nor the all-year flag may bring DST back in by another
                // way.
                EXPECT_TRUE(rule.extraRules.isNull() && rule.allYearRound.isNull()) << name;
                ++exceptions;
                continue;
            }
            const Mismatches m = compareCity(rule, tz);
            EXPECT_EQ(m.count, 0) << name << " differs first at " << m.first.toStdString()
                                  << " (after a tzdata update, regenerate the data: tools/locations/README.md)";
            ++checked;
            instants += m.compared;
        }
    }
    // Shows that no city was passed over: each was either compared or excepted.
    EXPECT_EQ(checked + exceptions, d.cities.size());
    RecordProperty("cities_compared", checked);
    RecordProperty("cities_excepted", exceptions);
    // Recorded as text, so the 64-bit total is not narrowed.
    RecordProperty("instants_compared", std::to_string(instants));
}
