// How the clock list follows the rest of the program: the notifications it observes, the
// handlers that edit the clocks, and "Horalith Message Clocks Changed".
#include "ClocksList.h"

#include "ClockRecord.h"
#include "DefaultsKeys.h"
#include "MessageNames.h"
#include "Preferences.h"

#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"
#include "system/PowerManager.h"

#include <algorithm>
#include <functional>

namespace hrl {

namespace {

// Every Clocks Changed user info carries these; the poster adds what else it has.
Dict clocksChangedInfo(bool dateTimePreferencesChanged, bool updateClocksTableDate) {
    // Index -1 names no single clock. A later insert() under the order key replaces the false
    // given here.
    return Dict{{msg::DateTimePreferencesChangedKey, dateTimePreferencesChanged},
                {msg::UpdateClocksTableDateKey, updateClocksTableDate},
                {msg::ClocksOrderChangedKey, false},
                {msg::IndexKey, -1}};
}

// The positions listed under `key`, each once, highest first.
QList<qint64> positionsInDescendingOrder(const Notification& n, QLatin1String key) {
    QList<qint64> positions;
    for (const Value& v : n.userInfo.value(key).array())
        if (v.isNumber())
            positions.append(v.integerValue());
    // Sorting comes first because unique() drops only neighbouring duplicates: 2, 5, 2 becomes 5,
    // 2, 2 and then 5, 2.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

} // namespace

void ClocksList::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Whatever the notice, texts kept for the current tick are made afresh.
    const auto on = [this](void (ClocksList::*handler)(const Notification&)) {
        // The list pointer and the handler are captured by value, so the observer does not depend
        // on this function's locals.
        return [this, handler](const Notification& n) {
            // Moved on before the handler runs, so texts asked for during its work already belong
            // to the new generation. Some handlers, such as the one for an edited format, change
            // no clock and so never reach clocksChanged().
            ++m_textsGeneration;
            (this->*handler)(n);
        };
    };
    center.addObserver(this, msg::DateTimePreferencesDidChange, std::nullopt, on(&ClocksList::onDateTimePreferencesChanged));
    center.addObserver(this, msg::DateTimeDidChange, std::nullopt, on(&ClocksList::onDateTimeChanged));
    // These are observed with the same object that postClocksChanged() posts with; the two date
    // and time notices above are registered without one.
    const std::pair<QLatin1String, void (ClocksList::*)(const Notification&)> own[] = {
        {msg::CityAdded, &ClocksList::onCitiesAdded},
        {msg::CitiesImported, &ClocksList::onCitiesAdded},
        {msg::CityEdited, &ClocksList::onCityEdited},
        {msg::CitiesDeleted, &ClocksList::onCitiesDeleted},
        {msg::TimeZoneEdited, &ClocksList::onTimeZoneEdited},
        {msg::TimeZonesDeleted, &ClocksList::onTimeZonesDeleted},
        {msg::DateFormatEdited, &ClocksList::onDateFormatEdited},
        {msg::DateFormatsDeleted, &ClocksList::onDateFormatsDeleted},
        {msg::TimeFormatEdited, &ClocksList::onTimeFormatEdited},
        {msg::TimeFormatsDeleted, &ClocksList::onTimeFormatsDeleted},
        {msg::LabelColorChanged, &ClocksList::onLabelColorChanged},
        {msg::LabelStyleChanged, &ClocksList::onLabelStyleChanged},
    };
    for (const auto& [name, handler] : own)
        center.addObserver(this, name, QString(msg::Object), on(handler));
    VLPowerManager::registerForWake(this, on(&ClocksList::onWake));
}

ClocksList::~ClocksList() {
    // The registered handlers hold a plain pointer to this list, so both registrations must end
    // before its members are destroyed. Wake notices have their own registration and need their
    // own removal.
    VLPowerManager::unregisterForWake(this);
    NotificationCenter::defaultCenter().removeObserver(this);
    removeDSTChangeTimer();
}

void ClocksList::postClocksChanged(const Dict& userInfo) {
    NotificationCenter::defaultCenter().post(msg::ClocksChanged, QString(msg::Object), userInfo);
}

// The two window values must be measured before the call, while the stored positions still match
// the order of the clocks. Without a value for updateCurrentClockPreview its key is left out of
// the user info, which differs from sending false.
void ClocksList::saveSortedAndPost(qsizetype firstDisplayedCount, qsizetype displayed,
                                   std::optional<bool> updateCurrentClockPreview, bool sortAllowed) {
    Dict info = clocksChangedInfo(false, true);
    if (updateCurrentClockPreview)
        info.insert(msg::UpdateCurrentClockPreviewKey, *updateCurrentClockPreview);
    if (sortAllowed && m_prefs.boolForKey(key::KeepClocksArranged) && !clocksAreSorted()) {
        Array order;
        // Tells listeners where each clock came from: if A, B, C becomes C, A, B, the order is 2,
        // 0, 1.
        for (const qsizetype old : sortClocks())
            order.append(qint64(old));
        saveClocks();
        // Follows the sort, since it places the window anew from the counts taken in the old
        // order.
        updateDisplayedClocksOnClocksRearranged(firstDisplayedCount, displayed);
        info.insert(msg::ClocksOrderChangedKey, true);
        info.insert(msg::ClocksOrderKey, order);
    } else {
        saveClocks();
    }
    postClocksChanged(info);
}

void ClocksList::postIfAnyClock(const std::function<bool(const Dict&)>& affected, bool withPreviewKey) {
    // An empty list also ends here, as none_of() is true for it. Nothing is saved, because the
    // clocks only refer to the changed format or label and their records stay the same.
    if (std::none_of(m_clocks.begin(), m_clocks.end(), affected))
        return;
    Dict info = clocksChangedInfo(false, false);
    if (withPreviewKey)
        info.insert(msg::UpdateCurrentClockPreviewKey, false);
    postClocksChanged(info);
}

void ClocksList::onDateTimePreferencesChanged(const Notification&) {
    postClocksChanged(clocksChangedInfo(true, false));
}

void ClocksList::onDateTimeChanged(const Notification&) {
    // Both values are read before attachNaClocks() can edit the clocks.
    const qsizetype firstCount = firstDisplayedClockCount();
    const qsizetype displayed = displayedClocks();
    const MachineLocation here = m_location();
    const bool moved = here.latitude != m_here.latitude || here.longitude != m_here.longitude;
    // Stored even when the coordinates are equal, so the rest of the location record is renewed
    // too.
    m_here = here;
    if (moved)
        attachNaClocks(m_here, true);
    _updateClocksWithFirstDisplayedClockCount(firstCount, displayed, true);
}

void ClocksList::onWake(const Notification&) {
    // A DST transition may have passed during sleep, so the clocks are updated as after a change
    // of date, but this handler does not read the computer's location again.
    _updateClocksWithFirstDisplayedClockCount(firstDisplayedClockCount(), displayedClocks(), true);
}

void ClocksList::onCitiesAdded(const Notification&) {
    // Only clocks still without a city are concerned; when none of them finds one, nothing is
    // updated or announced.
    if (_fixNaClocks())
        _updateClocksWithFirstDisplayedClockCount(firstDisplayedClockCount(), displayedClocks(), false);
}

void ClocksList::onCityEdited(const Notification& n) {
    const qint64 edited = n.userInfo.value(msg::EditedLocationKey).integerValue();
    const Array cities = m_prefs.locationsForKey(key::Cities);
    bool matched = false;
    // A position outside the stored cities matches no clock, but the search for clocks without a
    // city below still takes place.
    if (edited >= 0 && edited < cities.size()) {
        const Dict city = cities.at(edited).dict();
        for (qsizetype i = 0; i < m_clocks.size(); ++i) {
            const Dict& clock = m_clocks.at(i);
            if (!HRLClockIsCity(clock) || clock.value(field::Index).integerValue() != edited)
                continue;
            // The new record is complete before the old one is replaced. Replacing can move the
            // list's storage, so the reference to the old clock must not be used after this call.
            replaceClockAtIndex(i, HRLClockWithCity(clock, city, std::nullopt));
            matched = true;
        }
    }
    // The search runs only when no clock uses the edited city; the edit may have made that city
    // the nearest one for a clock without any.
    if (matched || _fixNaClocks())
        _updateClocksWithFirstDisplayedClockCount(firstDisplayedClockCount(), displayedClocks(), true);
}

void ClocksList::renumberAfterDeletedLocations(const Notification& n, bool cityClocks) {
    const QList<qint64> deleted = positionsInDescendingOrder(n, msg::DeletedLocationsKey);
    for (qsizetype i = 0; i < m_clocks.size(); ++i) {
        Dict clock = m_clocks.at(i);
        // City and zone clocks count their index in separate lists, so a deletion in one must not
        // shift clocks of the other.
        if (HRLClockIsCity(clock) != cityClocks)
            continue;
        const qint64 index = clock.value(field::Index).integerValue();
        // Each deleted position below the clock's own moves it down by one: index 5 with 1, 3 and
        // 7 deleted has two below and becomes 3. A duplicate would be counted twice, hence the
        // cleaned list. A clock without a city, at -1, has none below and stays.
        const qint64 below = std::count_if(deleted.begin(), deleted.end(), [&](qint64 d) { return d < index; });
        if (below == 0)
            continue;
        clock.insert(field::Index, index - below);
        replaceClockAtIndex(i, clock);
    }
    // Saved without an announcement, since only the index changed and the location data shown is
    // the clock's own copy.
    saveClocks();
}

void ClocksList::onCitiesDeleted(const Notification& n) { renumberAfterDeletedLocations(n, true); }

void ClocksList::onTimeZonesDeleted(const Notification& n) { renumberAfterDeletedLocations(n, false); }

void ClocksList::onTimeZoneEdited(const Notification& n) {
    const qint64 edited = n.userInfo.value(msg::EditedLocationKey).integerValue();
    const Array zones = m_prefs.locationsForKey(key::TimeZones);
    if (edited < 0 || edited >= zones.size())
        return;
    const Dict zone = zones.at(edited).dict();
    // Worked out once before the loop, as every clock of this zone receives the same location.
    const Value loc = Value::fromData(dataWithMachineLoc(timeZoneInfo(zone.value(field::Info).data()).location));
    bool matched = false;
    for (qsizetype i = 0; i < m_clocks.size(); ++i) {
        Dict clock = m_clocks.at(i);
        if (HRLClockIsCity(clock) || clock.value(field::Index).integerValue() != edited)
            continue;
        // A zone clock keeps the zone's abbreviation where a city clock has its city name.
        clock.insert(field::City, zone.value(field::Abbreviation).string());
        clock.insert(field::Loc, loc);
        replaceClockAtIndex(i, clock);
        matched = true;
    }
    if (!matched)
        return;
    // Zones have no DST, so the timer stays; only orders that a zone's name, offset or
    // longitude can change are re-checked.
    const bool byZoneData = clocksAreSortedBy(0) || clocksAreSortedBy(1) || clocksAreSortedBy(2) ||
                            clocksAreSortedBy(3);
    // The loop changed neither positions nor visibility flags, so the window can still be measured
    // here, before any sorting.
    saveSortedAndPost(firstDisplayedClockCount(), displayedClocks(), std::nullopt, byZoneData);
}

void ClocksList::renumberAfterDeletedFormats(const Notification& n, QLatin1String formatKey) {
    // Applied highest first, whatever order the poster used: each step then leaves the
    // positions still to come untouched.
    const QList<qint64> deleted = positionsInDescendingOrder(n, msg::DeletedFormatsKey);
    for (qsizetype i = 0; i < m_clocks.size(); ++i) {
        Dict clock = m_clocks.at(i);
        // Formats are numbered from 1 in a clock but from 0 in the notice. With 3 and 1 deleted,
        // format 5 becomes 4 and then 3, while format 4 was position 3 itself and becomes 0. From
        // there it stays 0, because -1 neither equals nor exceeds a deleted position.
        qint64 format = clock.value(formatKey).integerValue();
        for (const qint64 d : deleted) {
            if (format - 1 == d)
                format = 0;
            else if (d < format - 1)
                --format;
        }
        if (format == clock.value(formatKey).integerValue())
            continue;
        clock.insert(formatKey, format);
        replaceClockAtIndex(i, clock);
    }
    saveClocks();
    // Announced even when no clock was renumbered, unlike the edits that go through
    // postIfAnyClock().
    Dict info = clocksChangedInfo(false, false);
    info.insert(msg::UpdateCurrentClockPreviewKey, false);
    postClocksChanged(info);
}

void ClocksList::onTimeFormatEdited(const Notification& n) {
    const qint64 edited = n.userInfo.value(msg::EditedFormatKey).integerValue();
    // The notice gives a position from 0: editing position 2 concerns the clocks with format 3.
    postIfAnyClock([&](const Dict& c) { return c.value(field::TimeFormat).integerValue() == edited + 1; }, true);
}

void ClocksList::onTimeFormatsDeleted(const Notification& n) { renumberAfterDeletedFormats(n, field::TimeFormat); }

void ClocksList::onDateFormatEdited(const Notification& n) {
    const qint64 edited = n.userInfo.value(msg::EditedFormatKey).integerValue();
    postIfAnyClock(
        [&](const Dict& c) {
            // A clock that hides its date shows nothing of the format, so it alone causes no
            // announcement.
            return c.value(field::DateFormat).integerValue() == edited + 1 && c.value(field::ShowDate).boolValue();
        },
        true);
}

void ClocksList::onDateFormatsDeleted(const Notification& n) { renumberAfterDeletedFormats(n, field::DateFormat); }

void ClocksList::onLabelColorChanged(const Notification& n) {
    const qint64 label = n.userInfo.value(msg::IndexKey).integerValue();
    // Compared without adding 1, unlike the formats: the index in this notice already counts as
    // the clock's label does.
    postIfAnyClock([&](const Dict& c) { return c.value(field::Label).integerValue() == label; }, false);
}

void ClocksList::onLabelStyleChanged(const Notification&) {
    // The style concerns every labelled clock, whichever label it has; 0 means no label.
    postIfAnyClock([](const Dict& c) { return c.value(field::Label).integerValue() != 0; }, false);
}

} // namespace hrl
