/*
 * Keeps the user's clocks as dictionaries in display order, builds the list from the stored
 * settings and offers the basic edits and per-clock questions. An edit changes the array and then
 * calls clocksChanged(), which recounts the visible clocks and moves m_textsGeneration on, so that
 * counts and kept texts follow the records. Edits stay in memory until saveClocks() writes the
 * whole list back. Show settings are answered through keptFields(), whereas visibility flags,
 * label and offset are taken from the dictionary at the moment of asking.
 */
#include "ClocksList.h"
#include "ClockFields.h"

#include "ClockRecord.h"
#include "DefaultsKeys.h"
#include "Preferences.h"
#include "SystemLocation.h"

#include "platform/time/TimeSource.h"

namespace hrl {

ClocksList* gClocksList = nullptr;

MachineLocation ClocksList::systemMachineLocation() {
    MachineLocation here;
    HRLGetSystemMachineLocation(here);
    return here;
}

// The steps depend on each other: the clocks are counted before the stored window is checked
// against them, a missing city is found before the DST state is refreshed, and that state is
// current before the order is tested. Notifications are observed last, so no handler meets a
// half-built list.
ClocksList::ClocksList(const Array& clocks, bool locationsUpdated, HRLPreferences& prefs,
                       LocationSource location, VLDateTimePreferences* dateTime)
    : m_prefs(prefs), m_dstChangeTimer(makeTimer()), m_location(std::move(location)), m_dateTime(dateTime) {
    m_separator = m_prefs.stringForKey(key::ClockSeparator);
    m_clocks.reserve(clocks.size());
    for (const Value& clock : clocks)
        m_clocks.append(clock.dict());
    clocksChanged();

    // A window left from another list of clocks (or from a hand-edited file) is dropped.
    const qsizetype first = m_prefs.integerForKey(key::FirstDisplayedClock);
    const qsizetype last = m_prefs.integerForKey(key::LastDisplayedClock);
    // Example: with visible clocks at 1 to 4, a stored window of 2 to 6 fails because 6 > 4, and
    // both keys go together. The pair -1, -1 means no window and is left as it is.
    if (!rotatingInPalette() && !(first == -1 && last == -1) &&
        (first < firstVisibleClock() || last > lastVisibleClock())) {
        m_prefs.removeObjectForKey(key::FirstDisplayedClock);
        m_prefs.removeObjectForKey(key::LastDisplayedClock);
    }
    // Taken before sorting, because the window is stored as positions and sorting puts other
    // clocks there.
    const qsizetype firstCount = firstDisplayedClockCount();
    const qsizetype displayed = displayedClocks();

    m_here = m_location();
    const bool repaired = locationsUpdated && _fixNaClocks();
    const std::optional<Date> next = dstChangeDate();
    // The sorting branch saves as well, so cities found by _fixNaClocks() are stored on either
    // path.
    if (m_prefs.boolForKey(key::KeepClocksArranged) && !clocksAreSorted()) {
        sortClocks();
        saveClocks();
        updateDisplayedClocksOnClocksRearranged(firstCount, displayed);
    } else if (repaired) {
        saveClocks();
    }
    scheduleDSTChangeTimerAt(next);
    observeNotifications();
}

void ClocksList::saveClocks() {
    Array stored;
    stored.reserve(m_clocks.size());
    for (const Dict& clock : m_clocks)
        stored.append(clock);
    m_prefs.setArray(key::Clocks, stored);
}

void ClocksList::addClock(const Dict& clock) {
    m_clocks.append(clock);
    clocksChanged();
}

void ClocksList::insertClock(const Dict& clock, qsizetype index) {
    m_clocks.insert(index, clock);
    clocksChanged();
}

void ClocksList::replaceClockAtIndex(qsizetype index, const Dict& clock) {
    m_clocks.replace(index, clock);
    clocksChanged();
}

void ClocksList::removeClockAtIndex(qsizetype index) {
    m_clocks.removeAt(index);
    clocksChanged();
}

void ClocksList::clocksChanged() {
    ++m_textsGeneration;
    m_visibleClocks = m_visibleClocksInDock = m_visibleClocksInMenuBar = 0;
    for (const Dict& clock : m_clocks) {
        m_visibleClocks += clock.value(field::Visible).boolValue();
        m_visibleClocksInDock += clock.value(field::VisibleInDock).boolValue();
        m_visibleClocksInMenuBar += clock.value(field::VisibleInMenuBar).boolValue();
    }
}

bool ClocksList::flagAt(qsizetype index, QLatin1String key) const {
    return m_clocks.at(index).value(key).boolValue();
}

int32_t ClocksList::gmtDeltaAtIndex(qsizetype index) const {
    return HRLClockCurrentGMTDelta(m_clocks.at(index));
}

std::optional<RGBA> ClocksList::labelColorAtIndex(qsizetype index) const {
    // Labels are numbered from 1, with 0 for none: label 3 reads element 2, and with only two
    // labels stored it yields no colour.
    const qint64 label = m_clocks.at(index).value(field::Label).integerValue();
    if (label < 1)
        return std::nullopt;
    const Array labels = m_prefs.arrayForKey(key::Labels);
    if (label > labels.size())
        return std::nullopt;
    return decodeColor(labels.at(label - 1)[field::Color].data());
}

bool ClocksList::showSecondsAtIndex(qsizetype index) const { return keptFields(index).showSeconds; }
bool ClocksList::showDateChangeAtIndex(qsizetype index) const { return keptFields(index).showDateChange; }
bool ClocksList::showOffsetAtIndex(qsizetype index) const { return keptFields(index).showOffset; }
bool ClocksList::showUTCOffsetAtIndex(qsizetype index) const { return keptFields(index).showUTCOffset; }
bool ClocksList::useBeatsAtIndex(qsizetype index) const { return keptFields(index).useBeats; }
bool ClocksList::isVisibleAtIndex(qsizetype index) const { return flagAt(index, field::Visible); }
bool ClocksList::isVisibleInDockAtIndex(qsizetype index) const { return flagAt(index, field::VisibleInDock); }
bool ClocksList::isVisibleInMenuBarAtIndex(qsizetype index) const {
    return flagAt(index, field::VisibleInMenuBar);
}

qint64 ClocksList::timeFormatAtIndex(qsizetype index) const { return keptFields(index).timeFormat; }

bool ClocksList::showDateOrWeekdayAtIndex(qsizetype index) const {
    const Fields& f = keptFields(index);
    return f.showDate || f.showWeekday;
}

bool ClocksList::showDateOrWeekdayOrOffsetAtIndex(qsizetype index) const {
    return showDateOrWeekdayAtIndex(index) || showOffsetAtIndex(index);
}

bool ClocksList::showDateOrWeekdayOrDateChangeAtIndex(qsizetype index) const {
    return showDateOrWeekdayAtIndex(index) || showDateChangeAtIndex(index);
}

bool ClocksList::showDateOrWeekdayOrDateChangeOrOffsetAtIndex(qsizetype index) const {
    return showDateOrWeekdayOrDateChangeAtIndex(index) || showOffsetAtIndex(index);
}

void ClocksList::setIsVisible(bool visible, qsizetype index, const QString& key) {
    // Works on a copy and stores it through replaceClockAtIndex(), so the visible counts are right
    // again on return.
    Dict clock = m_clocks.at(index);
    clock.insert(key, visible);
    replaceClockAtIndex(index, clock);
}

void ClocksList::setStatusItemGeometry(double width, int slot) {
    // Slots outside 0 to 3 are ignored here, whereas statusItemGeometry() throws for them.
    if (slot >= 0 && slot < int(m_statusItemGeometry.size()))
        m_statusItemGeometry[slot] = width;
}

} // namespace hrl
