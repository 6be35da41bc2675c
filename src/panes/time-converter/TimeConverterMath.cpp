/*
 * Works out the offset, abbreviation and DST state of each side of the converter, the texts for
 * the difference between them, and the instant meant by a typed time. A city is evaluated through
 * its DST rule at a given instant, while a time zone carries a fixed offset; both end in a
 * ConverterPlace. typedCityInstant runs converterCity again at candidate instants to find which
 * offset a typed time belongs to. Offsets are in seconds east of UTC throughout.
 */
#include "panes/time-converter/TimeConverterMath.h"

#include "model/ClockRecord.h"
#include "model/ClockZone.h"
#include "model/DSTRules.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <cmath>
#include <cstdlib>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

} // namespace

ConverterPlace converterCity(const Dict& city, Date instant) {
    ConverterPlace p;
    const int32_t standard = machineLoc(city.value(field::Loc).data()).gmtDelta;
    const Value& rule = city.value(field::DSTInfo);
    const DSTInfo info = dstInfo(rule.data());
    p.daylight = HRLIsDaylightSavingTime(rule, city.value(field::DSTInfo2),
                                         city.value(field::DSTAllYearRound), instant, standard,
                                         &p.begin, &p.end);
    // Set even while DST is off, because typedCityInstant needs the size of the shift at instants
    // outside the DST period too.
    p.dstOffset = rule.isNull() ? 0 : info.offset;
    p.offset = standard + (p.daylight ? p.dstOffset : 0);
    if (p.daylight) {
        p.abbreviation = HRLLocalizedAbbreviation(city.value(field::DTZ).string());
        p.stateKey = city.value(field::DSTAllYearRound).boolValue()
                         ? QStringLiteral("DSTAllYearRound1")
                         : QStringLiteral("DSTInEffect1");
    } else {
        p.abbreviation = HRLLocalizedAbbreviation(city.value(field::STZ).string());
        p.stateKey = rule.isNull() || info.observes == 0 ? QStringLiteral("DSTNotUsed1")
                                                         : QStringLiteral("DSTNotInEffect1");
    }
    return p;
}

ConverterPlace converterTimeZone(const Dict& zone) {
    ConverterPlace p;
    const TimeZoneInfo info = timeZoneInfo(zone.value(field::Info).data());
    p.offset = info.location.gmtDelta;
    // The type selects the state key and the flag but does not change the offset, which is used as
    // stored.
    p.daylight = zone.value(field::Type).integerValue() == 1;
    p.beats = info.beats != 0;
    p.abbreviation = HRLLocalizedAbbreviation(zone.value(field::Abbreviation).string());
    p.stateKey = p.daylight ? QStringLiteral("DaylightTimeZone1") : QStringLiteral("StandardTimeZone1");
    return p;
}

QString differenceHoursText(qint64 seconds) {
    const qint64 s = std::llabs(seconds);
    const qint64 h = s / 3600, m = (s % 3600) / 60;
    // A remainder under a minute is dropped, so 3630 s gives the whole-hours text, while 20700 s
    // gives 5 and 45.
    if (s >= 3600 && s % 3600 >= 60)
        return formatText(L("Difference1"), {h, m});
    if (s >= 3600)
        return formatText(L("Difference2"), {h});
    return formatText(L("Difference3"), {m});
}

qint64 differenceBeats(qint64 seconds) {
    // A beat lasts 86.4 s: 3600 s is 41.67 beats and gives 42.
    return std::llround(double(std::llabs(seconds)) / 86.4);
}

ConverterDifference converterDifference(std::optional<int32_t> left, std::optional<int32_t> right,
                                        bool leftBeats, bool rightBeats) {
    ConverterDifference d;
    d.shown = left && right;
    if (!d.shown)
        return d;
    d.seconds = *right - *left;
    if (d.seconds == 0) {
        d.left = d.right = QStringLiteral("-");
        return d;
    }
    // Each side's text tells how to get from it to the other. With left 3600 and right 20700 the
    // difference is 17100, so the left gets the add text with 4 and 45, and the right the subtract
    // text with the same amount.
    const bool ahead = d.seconds > 0;
    const auto text = [&](bool beats, bool add) {
        if (beats)
            return formatText(L(add ? "AddBeats" : "SubtractBeats"), {differenceBeats(d.seconds)});
        return formatText(L(add ? "AddHoursMinutes" : "SubtractHoursMinutes"),
                          {differenceHoursText(d.seconds)});
    };
    d.left = text(leftBeats, ahead);
    d.right = text(rightBeats, !ahead);
    return d;
}

Date typedCityInstant(const Dict& city, Date typed, int32_t typedOffset) {
    const int32_t standard = machineLoc(city.value(field::Loc).data()).gmtDelta;
    const int32_t off = converterCity(city, typed).dstOffset;
    // Shifted so that its UTC reading is the typed wall time; taking a candidate offset away then
    // gives the instant under that offset.
    const Date wall = typed.addingSeconds(typedOffset);
    const Date asStandard = wall.addingSeconds(-standard);
    const Date asDaylight = wall.addingSeconds(-(standard + off));
    // A candidate holds when the rule, asked at that very instant, agrees with the offset used to
    // compute it.
    const bool standardHolds = !converterCity(city, asStandard).daylight;
    const bool daylightHolds = converterCity(city, asDaylight).daylight;
    // With offsets of 1 h and 2 h, 02:30 in the repeated hour is 00:30 UTC as daylight time and
    // 01:30 UTC as standard time. Both hold, so typedOffset decides.
    if (standardHolds && daylightHolds)
        return typedOffset == standard ? asStandard : asDaylight;
    // In the skipped hour neither holds and standard time is taken: 02:30 becomes 01:30 UTC, when
    // DST is already on, so it shows as 03:30.
    return daylightHolds ? asDaylight : asStandard;
}

QString converterZoneText(VLDateTimePreferences& service, Date instant, int32_t offset,
                          const QString& abbreviation) {
    const QString utc = service.offsetForDate(instant, HRLFixedOffsetZone(offset), QStringLiteral("'UTC'Z"));
    return abbreviation.isEmpty() ? utc : formatText(QStringLiteral("%@ (%@)"), {utc, abbreviation});
}

} // namespace hrl
