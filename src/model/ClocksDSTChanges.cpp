// Keeping every clock's DST state current: the earliest coming transition of all clocks,
// the one-shot timer that fires at it, the refresh, the list of coming transitions and the
// repair of clocks that have no city.
#include "ClocksList.h"

#include "ClockRecord.h"
#include "DefaultsKeys.h"
#include "SystemLocation.h"

#include "platform/text/FinderCompare.h"
#include "platform/time/TimeSource.h"

#include <algorithm>

namespace hrl {

// Despite its name this also writes: it stores "HasDST" and the matching "Time Zone" abbreviation
// in each clock, then returns the earliest coming transition. The date is read once, so that all
// clocks are judged at the same instant. The result is empty if no clock has a transition ahead.
std::optional<Date> ClocksList::dstChangeDate() {
    const Date date = now();
    std::optional<Date> earliest;
    for (qsizetype i = 0; i < m_clocks.size(); ++i) {
        Dict clock = m_clocks.at(i);
        const ClockDSTState state = HRLClockDSTStateAtDate(clock, date);
        clock.insert(field::HasDST, state.inDST);
        clock.insert(field::TimeZone, clock.value(state.inDST ? field::DTZ : field::STZ).string());
        replaceClockAtIndex(i, clock);
        if (state.nextTransition && (!earliest || *state.nextTransition < *earliest))
            earliest = state.nextTransition;
    }
    return earliest;
}

// Without a date a timer that is already running stays as it is, so a caller that wants it gone
// must call removeDSTChangeTimer() first.
void ClocksList::scheduleDSTChangeTimerAt(std::optional<Date> date) {
    if (!date)
        return;
    // The timer aims at the absolute date, so a transition months away is reached in steps
    // and a date that has passed (the computer slept) fires at once.
    m_dstChangeTimer->startAt(*date, [this] { _dstChangeTimerAction(); });
}

void ClocksList::removeDSTChangeTimer() { m_dstChangeTimer->stop(); }

std::optional<Date> ClocksList::dstChangeTimerDate() const {
    if (!m_dstChangeTimer->isActive())
        return std::nullopt;
    return m_dstChangeTimer->fireDate();
}

void ClocksList::_dstChangeTimerAction() {
    _updateClocksWithFirstDisplayedClockCount(firstDisplayedClockCount(), displayedClocks(), true);
}

void ClocksList::_updateClocksWithFirstDisplayedClockCount(qsizetype firstDisplayedCount,
                                                           qsizetype displayed,
                                                           bool updateCurrentClockPreview) {
    // The DST fields are refreshed before the list is sorted and saved, because the order by
    // offset reads "HasDST". The old timer is then stopped in any case, and a new one starts only
    // if a transition is ahead.
    const std::optional<Date> next = dstChangeDate();
    saveSortedAndPost(firstDisplayedCount, displayed, updateCurrentClockPreview, true);
    removeDSTChangeTimer();
    scheduleDSTChangeTimerAt(next);
}

std::optional<Array> ClocksList::dstTransitionsForDate(std::optional<Date> date) const {
    if (!date)
        return std::nullopt;
    QList<Dict> records;
    QList<qint64> listed;
    for (const Dict& clock : m_clocks) {
        const qint64 index = clock.value(field::Index).integerValue();
        // Clocks of the same city share an "Index", and the first of them stands for all. Zone
        // clocks and clocks without a city are left out.
        if (!HRLClockIsCity(clock) || index == -1 || listed.contains(index))
            continue;
        const ClockDSTState state = HRLClockDSTStateAtDate(clock, *date);
        if (!state.nextTransition)
            continue;
        records.append(Dict{
            {field::City, HRLClockLocalizedCity(clock)},
            {field::TimeZone, clock.value(state.inDST ? field::DTZ : field::STZ).string()},
            {field::HasDST, state.inDST},
            {field::Offset, HRLClockGMTDelta(clock, state.inDST)},
            {field::TransitionDate, *state.nextTransition},
        });
        listed.append(index);
    }
    if (records.isEmpty())
        return std::nullopt;
    // Places that change at the same instant are ordered by offset, then by name: offset 0 comes
    // before 3600.
    std::stable_sort(records.begin(), records.end(), [](const Dict& a, const Dict& b) {
        const Date da = a.value(field::TransitionDate).date(), db = b.value(field::TransitionDate).date();
        if (da != db)
            return da < db;
        const qint64 oa = a.value(field::Offset).integerValue(), ob = b.value(field::Offset).integerValue();
        if (oa != ob)
            return oa < ob;
        return finderCompare(a.value(field::City).string(), b.value(field::City).string()) < 0;
    });
    Array result;
    for (const Dict& r : records)
        result.append(r);
    return result;
}

// Gives clocks without a city the nearest city to `here` that the lookup finds for its offset.
// With `fallback`, if there is none, they take only the location and remain without a city. The
// result tells whether a record changed; saving is left to the caller.
bool ClocksList::attachNaClocks(const MachineLocation& here, bool fallback) {
    bool looked = false, changed = false;
    std::optional<Dict> city;
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_clocks.size(); ++i) {
        const Dict& clock = m_clocks.at(i);
        if (!HRLClockHasNoCity(clock))
            continue;
        // The search runs at most once, and only if some clock needs it. Leaving at this point is
        // sound because no clock has been replaced yet.
        if (!looked) {
            looked = true;
            city = HRLNearestCityWithGMTDelta(here.latitude, here.longitude, here.gmtDelta, &position);
            if (!city && !fallback)
                return false;
        }
        const Dict copy = city ? HRLClockWithCity(clock, *city, position)
                               : withValue(clock, field::Loc, Value::fromData(dataWithMachineLoc(here)));
        // After a fallback the clock still counts as having no city and is met again next time.
        // Comparing first means that an unchanged location is not reported as a change.
        if (copy != clock) {
            replaceClockAtIndex(i, copy);
            changed = true;
        }
    }
    return changed;
}

bool ClocksList::_fixNaClocks() { return attachNaClocks(m_here, false); }

} // namespace hrl
