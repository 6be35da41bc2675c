/*
 * Builds the record of one zone and tests it against the transitions in the zone's own file.
 * buildZoneRecord() takes the offset and names from the footer's rule and keeps a DST rule only if
 * reproducesFile() finds equal offsets throughout the window. The two sides of that comparison
 * come from fileOffsetAt(), which searches the parsed file, and engineOffsetAt(), which asks the
 * DST engine. A zone that fails is still returned, without DST and with the reason in `exception`.
 */
#include "ZoneRecord.h"

#include "PosixRule.h"
#include "TzifFile.h"
#include "model/DSTRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace hrl::locations {

namespace {

// tzdata's offset at a Unix time, from the file's explicit transitions (type 0 before the
// first one, as RFC 8536 says).
int32_t fileOffsetAt(const TzifData& data, int64_t unixTime) {
    // upper_bound finds the first transition later than unixTime, so one at exactly that instant
    // already counts. With transitions at 100 and 200, both 100 and 150 select index 0, while 99
    // falls back to types[0].
    const auto after = std::upper_bound(data.transitionTimes.begin(), data.transitionTimes.end(), unixTime);
    if (after == data.transitionTimes.begin())
        return data.types.empty() ? 0 : data.types[0].utoff;
    const std::size_t i = std::size_t(after - data.transitionTimes.begin()) - 1;
    return data.types[data.transitionTypes[i]].utoff;
}

// The standard-time type in effect at a Unix time: the latest non-DST type at or before it.
const TzifLocalTimeType* standardTypeAt(const TzifData& data, int64_t unixTime) {
    auto after = std::upper_bound(data.transitionTimes.begin(), data.transitionTimes.end(), unixTime);
    // Walks back from the last transition at or before unixTime. i is lowered in the test, so the
    // body sees a valid index and the loop is skipped when there is no such transition.
    for (std::size_t i = std::size_t(after - data.transitionTimes.begin()); i-- > 0;) {
        const TzifLocalTimeType& t = data.types[data.transitionTypes[i]];
        if (!t.isdst)
            return &t;
    }
    return data.types.empty() ? nullptr : &data.types[0];
}

// The rule holds only the DST difference, so it is added to the standard offset: 3600 with a
// difference of 3600 gives 7200 in daylight time.
int32_t engineOffsetAt(const Value& rule, const ZoneRecord& record, Date at) {
    const bool dst = HRLIsDaylightSavingTime(rule, Value(), Value(), at, record.gmtDelta);
    return record.gmtDelta + (dst ? record.dstInfo.offset : 0);
}

// Whether the record gives the file's offset everywhere in the window. Both sides are step
// functions that change only at their own transitions, so comparing at the window's start
// and at every transition of either side inside it compares them at every instant.
bool reproducesFile(const ZoneRecord& record, const TzifData& data, const CheckWindow& window) {
    // The start is always a point, so a zone without transitions in the window is still compared
    // once.
    std::vector<Date> points{window.start};
    for (int64_t t : data.transitionTimes) {
        const Date d = Date::fromUnix(double(t));
        if (d > window.start && d < window.end)
            points.push_back(d);
    }
    const DSTInfo& r = record.dstInfo;
    if (r.observes) {
        // A local date near New Year can fall in a different UTC year. The extra year on each side
        // catches such transitions, and the window test below drops those outside.
        const int firstYear = int(window.start.civilUTC().year) - 1;
        const int lastYear = int(window.end.civilUTC().year) + 1;
        for (int year = firstYear; year <= lastYear; ++year) {
            // Each half is converted with the offset in effect before it. For gmtDelta 3600 and a
            // DST offset of 3600, an end at 03:00 local time is 01:00 UTC.
            for (const auto& [half, zoneOffset] : {std::pair{r.begin, record.gmtDelta},
                                                   std::pair{r.end, record.gmtDelta + r.offset}}) {
                const Date d = HRLDSTTransitionDate(half.seconds, half.day, half.weekday, half.week,
                                                    half.month, year, 1, zoneOffset);
                if (d > window.start && d < window.end)
                    points.push_back(d);
            }
        }
    }
    const Value rule = Value::fromData(dataWithDSTInfo(r));
    return std::all_of(points.begin(), points.end(), [&](Date d) {
        // floor() rounds towards the past before 1970 too: -0.5 becomes -1, whereas a plain cast
        // would give 0 and could reach a transition too early.
        return engineOffsetAt(rule, record, d) == fileOffsetAt(data, int64_t(std::floor(d.unixTime())));
    });
}

// A tz abbreviation as the tables keep it: "" for numeric ones ("+03", "-0330").
QString lettersOnlyAbbreviation(const QString& abbreviation) {
    const bool letters = !abbreviation.isEmpty() &&
        std::all_of(abbreviation.begin(), abbreviation.end(), [](QChar c) { return c.isLetter(); });
    return letters ? abbreviation : QString();
}

DSTInfo noDST() {
    DSTInfo info;
    HRLDSTInfoInit(info);
    return info;
}

} // namespace

// `error` must not be null here, although readTzifFile() accepts that: the check for missing
// transitions writes to it directly.
std::optional<ZoneRecord> buildZoneRecord(const QString& zoneinfoDir, const QString& zone,
                                          const CheckWindow& window, QString* error) {
    const QString path = zoneinfoDir + u'/' + zone;
    const std::optional<TzifData> data = readTzifFile(path, error);
    if (!data)
        return std::nullopt;
    const PosixRuleResult posix = parsePosixRule(data->footer);

    ZoneRecord record;
    record.zone = zone;
    record.dstInfo = noDST();
    // Without a usable footer rule, offset and name come from the standard time in effect when the
    // window starts.
    if (posix.ok()) {
        record.gmtDelta = posix.rule.gmtDelta;
        record.standardAbbreviation = lettersOnlyAbbreviation(posix.rule.standardAbbreviation);
    } else if (const TzifLocalTimeType* standard = standardTypeAt(*data, int64_t(window.start.unixTime()))) {
        record.gmtDelta = standard->utoff;
        record.standardAbbreviation = lettersOnlyAbbreviation(standard->abbreviation);
    }

    if (posix.ok() && posix.rule.dstInfo.observes) {
        // After its last transition fileOffsetAt() repeats one offset for ever, so a correct DST
        // rule would seem to differ from the file. The transitions must therefore reach the end of
        // the window.
        const bool explicitThroughWindow = !data->transitionTimes.empty() &&
            Date::fromUnix(double(data->transitionTimes.back())) >= window.end;
        if (!explicitThroughWindow) {
            *error = QStringLiteral("%1 holds no transitions through the checked years (a slim zone file?)").arg(path);
            return std::nullopt;
        }
        // `record` stays as it is, so that the fallback after a failed comparison still has the
        // standard offset and no DST.
        ZoneRecord candidate = record;
        candidate.daylightAbbreviation = lettersOnlyAbbreviation(posix.rule.daylightAbbreviation);
        candidate.dstInfo = posix.rule.dstInfo;
        if (reproducesFile(candidate, *data, window))
            return candidate;
        // The window's end is exclusive, so the text names the year before it: an end at the start
        // of 2038 reads "2037".
        record.exception = QStringLiteral("its rule \"%1\" does not give the zone's transitions between %2 and %3")
                               .arg(QString::fromLatin1(data->footer))
                               .arg(window.start.civilUTC().year)
                               .arg(window.end.civilUTC().year - 1);
    } else if (!posix.ok()) {
        // No comparison is made in this case: a zone without a converted rule is an exception even
        // if its offset is constant.
        record.exception = QStringLiteral("its rule \"%1\" has no DST rule form: %2")
                               .arg(QString::fromLatin1(data->footer), posix.error);
    } else if (!reproducesFile(record, *data, window)) {
        // The rule has no DST, yet the file has another offset somewhere in the window, for
        // example because the zone changed its standard time.
        record.exception = QStringLiteral("its offset changes between %1 and %2 on dates no yearly rule gives")
                               .arg(window.start.civilUTC().year)
                               .arg(window.end.civilUTC().year - 1);
    }
    return record;
}

} // namespace hrl::locations
