/*
 * Derives a clock's DST state, offset and shown names from the raw fields of its record. The
 * functions keep no state of their own: they decode the location and rule data at each call, and
 * names go through the bundle chosen by HRLLocationsNamesBundle. Changing a clock's city yields a
 * new record and leaves the caller's untouched.
 */
#include "ClockRecord.h"

#include "DSTRules.h"
#include "DefaultsKeys.h"
#include "LocationRecords.h"
#include "LocationsBundle.h"

#include "platform/bundles/Bundle.h"

namespace hrl {

ClockDSTState HRLClockDSTStateAtDate(const Dict& clock, Date date) {
    const Value rule = clock.value(field::DSTInfo);
    const Value extraRules = clock.value(field::DSTInfo2);
    const Value allYear = clock.value(field::DSTAllYearRound);
    const int32_t standard = machineLoc(clock.value(field::Loc).data()).gmtDelta;
    Date begin, end;
    ClockDSTState state;
    state.inDST = HRLIsDaylightSavingTime(rule, extraRules, allYear, date, standard, &begin, &end);
    // Equal bounds mean that there is no transition to report, so nextTransition stays empty.
    if (begin == end)
        return state;
    Date next = std::max(begin, end);
    if (next <= date) {
        // The date is a transition instant itself: the next one is the one that follows it.
        // (Taking the date would re-arm a timer for the very moment it fired at.)
        const Date after = date.addingSeconds(1);
        // With bounds 100 and 200 and a date of 200, the later bound is not after the date, so the
        // rules are asked again for 201. Only the bounds are taken from this second call; inDST
        // remains the answer for the original date.
        HRLIsDaylightSavingTime(rule, extraRules, allYear, after, standard, &begin, &end);
        next = std::max(begin, end);
    }
    state.nextTransition = next;
    return state;
}

int32_t HRLClockGMTDelta(const Dict& clock, bool inDST) {
    const int32_t standard = machineLoc(clock.value(field::Loc).data()).gmtDelta;
    const Value rule = clock.value(field::DSTInfo);
    if (!inDST || !rule.isData())
        return standard;
    return standard + dstInfo(rule.data()).offset;
}

bool HRLClockIsCity(const Dict& clock) { return clock.value(field::IsCityIndex).boolValue(); }

bool HRLClockHasNoCity(const Dict& clock) {
    return HRLClockIsCity(clock) && clock.value(field::Index).integerValue() == -1;
}

const Bundle& HRLLocationsNamesBundle() {
    return gLocationsBundle ? *gLocationsBundle : Bundle::mainBundle();
}

QString HRLClockLocalizedCity(const Dict& clock) {
    const QString table = HRLClockIsCity(clock) ? QString(field::City) : QString(field::Abbreviation);
    return HRLLocationsNamesBundle().localizedString(clock.value(field::City).string(), table);
}

QString HRLLocalizedAbbreviation(const QString& key) {
    return HRLLocationsNamesBundle().localizedString(key, field::Abbreviation);
}

bool HRLClockShowsOnlyTimeZone(const Dict& clock) {
    return clock.value(field::ShowTimeZone).boolValue() && !clock.value(field::ShowCity).boolValue() &&
           !clock.value(field::TimeZone).string().isEmpty();
}

Dict HRLClockWithCity(Dict clock, const Dict& city, std::optional<qsizetype> position) {
    for (const QLatin1String key : {field::City, field::Loc, field::DSTInfo, field::DSTInfo2,
                                    field::DSTAllYearRound, field::STZ, field::DTZ}) {
        const auto it = city.constFind(key);
        // A key the city lacks is removed, otherwise the former city's DST rules would go on
        // applying to the new place. "HasDST" and "Time Zone" are not touched here and keep their
        // old values until ClocksList::dstChangeDate() recomputes them.
        if (it == city.constEnd())
            clock.remove(key);
        else
            clock.insert(key, *it);
    }
    if (position)
        clock.insert(field::Index, qint64(*position));
    return clock;
}

} // namespace hrl
