// The DST rule engine against the tz database of this machine: the rule at the end of each
// zone file, converted to a DSTInfo, must reproduce the file's own transitions (written out
// by zic through 2037) in every year that rule is in force.

#include "model/DSTRules.h"
#include "tools/locations/PosixRule.h"
#include "tools/locations/TzifFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

const QString kZoneInfo = QStringLiteral("/usr/share/zoneinfo/");

// The first year in which every rule of a zone's current line (in tzdata.zi, the source of
// the zone files) is in force: the latest "from" year of its open-ended rules, and not
// before the first whole year of that zone line.
int firstYearOfCurrentRules(const QString& zone, QString& error) {
    QFile file(kZoneInfo + QStringLiteral("tzdata.zi"));
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read tzdata.zi");
        return 0;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const QRegularExpression space(QStringLiteral("\\s+"));
    QStringList zoneLines;  // fields of the zone's lines, "Z name" dropped from the first
    bool inZone = false;
    for (const QString& line : lines) {
        QStringList f = line.split(space, Qt::SkipEmptyParts);
        if (f.isEmpty())
            continue;
        if (f[0] == u"Z" || f[0] == u"R" || f[0] == u"L") {
            inZone = f[0] == u"Z" && f.size() > 1 && f[1] == zone;
            if (inZone)
                f = f.mid(2);
            else
                continue;
        }
        if (inZone)
            zoneLines << f.join(u' ');
    }
    if (zoneLines.size() < 2) {
        error = QStringLiteral("zone %1 not found in tzdata.zi").arg(zone);
        return 0;
    }
    const QStringList last = zoneLines.last().split(u' ');
    const QStringList before = zoneLines[zoneLines.size() - 2].split(u' ');
    // stdoff rules format [until year [month [day [time]]]]
    int first = before.value(3).toInt() + (before.size() > 4 ? 1 : 0);
    const QString ruleName = last.value(1);
    for (const QString& line : lines) {
        const QStringList f = line.split(space, Qt::SkipEmptyParts);
        // R name from to - in on at save letter
        if (f.size() > 3 && f[0] == u"R" && f[1] == ruleName && f[3].startsWith(u"ma"))
            first = std::max(first, f[2].toInt());
    }
    return first;
}

struct Disagreements {
    QStringList lines;
    int count = 0;
    void add(const QString& what) {
        if (++count <= 12)
            lines << what;
    }
};

QString iso(int64_t unix) { return Date::fromUnix(double(unix)).toIsoString(); }

class ZoneCheck {
public:
    ZoneCheck(const TzifData& tz, const PosixZoneRule& rule, int firstYear)
        : m_tz(tz), m_rule(rule), m_dstInfo(Value::fromData(dataWithDSTInfo(rule.dstInfo))) {
        const int64_t from = int64_t(Date::fromCivilUTC(firstYear, 1, 1).unixTime());
        const int64_t to = int64_t(Date::fromCivilUTC(2038, 1, 1).unixTime());
        for (size_t i = 0; i < tz.transitionTimes.size(); ++i)
            if (tz.transitionTimes[i] >= from && tz.transitionTimes[i] < to)
                m_window.push_back(tz.transitionTimes[i]);
    }

    const std::vector<int64_t>& transitions() const { return m_window; }

    void run(Disagreements& out) const {
        if (m_window.size() < 2) {
            out.add(QStringLiteral("no transitions to compare with"));
            return;
        }
        // One second either side of every transition: the state, and the transition the
        // engine reports on that side.
        for (int64_t t : m_window) {
            check(t - 1, out, std::nullopt, t);
            check(t + 1, out, t, std::nullopt);
        }
        // Every hour between the first and the last transition (transitions fall on the
        // hour, so this includes their very instants): the state and both surrounding
        // transitions.
        for (int64_t t = m_window.front(); t < m_window.back(); t += 3600) {
            const auto next = std::upper_bound(m_window.begin(), m_window.end(), t);
            check(t, out, *(next - 1), *next);
        }
    }

private:
    const TzifLocalTimeType& typeAt(int64_t t) const {
        const auto& times = m_tz.transitionTimes;
        const auto after = std::upper_bound(times.begin(), times.end(), t);
        if (after == times.begin())
            return m_tz.types[0];
        return m_tz.types[m_tz.transitionTypes[size_t(after - times.begin() - 1)]];
    }

    // `previous` and `next`, when known, are the zone file's transitions around t.
    void check(int64_t t, Disagreements& out, std::optional<int64_t> previous,
               std::optional<int64_t> next) const {
        Date begin, end;
        const bool inDST = HRLIsDaylightSavingTime(m_dstInfo, {}, {}, Date::fromUnix(double(t)),
                                                   m_rule.gmtDelta, &begin, &end);
        const TzifLocalTimeType& expected = typeAt(t);
        const int32_t offset = m_rule.gmtDelta + (inDST ? m_rule.dstInfo.offset : 0);
        // A normalised negative-DST zone calls its summer time standard time.
        const bool expectedDST = expected.isdst != m_rule.normalisedNegativeDST;
        if (inDST != expectedDST || offset != expected.utoff)
            out.add(QStringLiteral("%1: engine DST %2 offset %3, zone file DST %4 offset %5")
                        .arg(iso(t))
                        .arg(inDST)
                        .arg(offset)
                        .arg(expectedDST)
                        .arg(expected.utoff));
        const int64_t reportedPrevious = int64_t((inDST ? begin : end).unixTime());
        const int64_t reportedNext = int64_t((inDST ? end : begin).unixTime());
        if (previous && reportedPrevious != *previous)
            out.add(QStringLiteral("%1: engine's last transition %2, zone file's %3")
                        .arg(iso(t), iso(reportedPrevious), iso(*previous)));
        if (next && reportedNext != *next)
            out.add(QStringLiteral("%1: engine's next transition %2, zone file's %3")
                        .arg(iso(t), iso(reportedNext), iso(*next)));
    }

    const TzifData& m_tz;
    const PosixZoneRule& m_rule;
    const Value m_dstInfo;
    std::vector<int64_t> m_window;
};

class TzdataDifferentialTest : public testing::TestWithParam<const char*> {};

} // namespace

TEST_P(TzdataDifferentialTest, RuleReproducesTheZoneFile) {
    const QString zone = QString::fromLatin1(GetParam());
    QString error;
    const std::optional<TzifData> tz = readTzifFile(kZoneInfo + zone, &error);
    ASSERT_TRUE(tz) << error.toStdString();
    const PosixRuleResult converted = parsePosixRule(tz->footer);
    ASSERT_TRUE(converted.ok()) << tz->footer.toStdString() << ": " << converted.error.toStdString();
    ASSERT_EQ(converted.rule.dstInfo.observes, 1) << tz->footer.toStdString();
    const int firstYear = firstYearOfCurrentRules(zone, error);
    ASSERT_GT(firstYear, 1900) << error.toStdString();

    const ZoneCheck check(*tz, converted.rule, firstYear);
    // zic writes the transitions out through 2037: two a year.
    EXPECT_EQ(check.transitions().size(), size_t(2 * (2038 - firstYear)))
        << "rules in force since " << firstYear;
    Disagreements found;
    check.run(found);
    EXPECT_EQ(found.count, 0) << zone.toStdString() << " (" << tz->footer.toStdString()
                              << ", since " << firstYear << "):\n"
                              << found.lines.join(u'\n').toStdString();
}

// Northern and southern rules, times of 24 h and more, negative times, a zone whose
// daylight time is behind its standard time, and transitions at local midnight.
INSTANTIATE_TEST_SUITE_P(Zones, TzdataDifferentialTest,
                         testing::Values("Europe/Paris", "Europe/London", "America/New_York",
                                         "America/Santiago", "Australia/Sydney",
                                         "Pacific/Auckland", "America/Havana", "Europe/Dublin",
                                         "America/Nuuk", "Asia/Jerusalem"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '/', '_');
                             return name;
                         });
