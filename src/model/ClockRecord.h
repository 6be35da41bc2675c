#pragma once

#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QString>
#include <cstdint>
#include <optional>

// Values derived from one clock record ("Clocks" element): where it is, its DST state and
// the names it shows. Shared by the clock list, its ordering and its texts.
namespace hrl {

class Bundle;

// The DST state of a clock's place at a date, from its own rules.
struct ClockDSTState {
    bool inDST = false;
    // The first transition strictly after the date; none when the place keeps DST all year
    // or has no DST.
    std::optional<Date> nextTransition;
};
ClockDSTState HRLClockDSTStateAtDate(const Dict& clock, Date date);

// Seconds east of UTC: the standard offset of "Loc", plus the DST offset of "DSTInfo" when
// `inDST` (nothing when the clock has no "DSTInfo", as zone clocks do).
int32_t HRLClockGMTDelta(const Dict& clock, bool inDST);
// The same with the clock's stored "HasDST".
inline int32_t HRLClockCurrentGMTDelta(const Dict& clock) {
    return HRLClockGMTDelta(clock, clock.value(QStringLiteral("HasDST")).boolValue());
}

bool HRLClockIsCity(const Dict& clock);
// A city clock that has no city ("Index" -1, shown as "N/A").
bool HRLClockHasNoCity(const Dict& clock);

// The bundle that names locations: the installed locations data, else the application's.
const Bundle& HRLLocationsNamesBundle();
// "City" localized: table "City" for a city clock, "Abbreviation" for a zone clock.
QString HRLClockLocalizedCity(const Dict& clock);
// An abbreviation key ("Time Zone", "STZ", "DTZ") localized through table "Abbreviation".
QString HRLLocalizedAbbreviation(const QString& key);
// The zone abbreviation the clock shows on its own: its "Time Zone" when "ShowTimeZone" is
// set, "ShowCity" is not and the abbreviation is not empty.
bool HRLClockShowsOnlyTimeZone(const Dict& clock);

// The copy of `clock` that takes its location from a city record: "City", "Loc", the DST
// rules ("DSTInfo2" and "DSTAllYearRound" dropped when the city lacks them), "STZ", "DTZ",
// and "Index" when `position` is given.
Dict HRLClockWithCity(Dict clock, const Dict& city, std::optional<qsizetype> position);

} // namespace hrl
