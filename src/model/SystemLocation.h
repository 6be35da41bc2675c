#pragma once

#include "LocationRecords.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>

#include <unicode/timezone.h>

// Where this computer is and its standard offset, the city nearest to it, and two small
// helpers over stored records.
namespace hrl {

// The system's "last selected city" on Linux: the row of the local zone in tzdata's
// zone1970.tab (else zone.tab, which also lists zones such as Europe/Vaduz), as the array
// [latitude, longitude, zone] with the degrees written as decimal strings, the shape the
// original preference had. Null when the zone has no row (Etc/UTC, a POSIX TZ string).
Value HRLLastSelectedCity(const QString& zoneId, const QString& zoneinfoDir);
// Looks up, on a thread of the start, the row the start will ask for: the default zone's in the
// installed tzdata. The first call of HRLLastSelectedCity takes it when it asks for the same
// zone and directory; later calls read the tables again.
void HRLLookUpLastSelectedCityAhead();

// Latitude and longitude from a last-selected-city value: an array of at least two
// elements whose first is a string, whose first read as a number is within -90..90 and
// whose second within -180..180 (bounds included). False, and `loc` untouched, otherwise.
bool HRLMachineLocationFromSelectedCity(const Value& city, MachineLocation& loc);

// The zone's offset from UTC at `at` less its daylight-saving offset there: the standard
// offset, also while DST is in effect. ICU reports Irish time as GMT with a summer DST,
// so Europe/Dublin's standard offset is 0.
int32_t HRLStandardOffset(const icu::TimeZone& zone, Date at);

// This computer's location: the coordinates of the last selected city, else those of the
// stored machine location (none on Linux: latitude 0, longitude 0), and the local zone's
// standard offset now.
void HRLGetSystemMachineLocation(MachineLocation& loc);
// The same from given sources: the local zone, the current date and the last selected
// city value (null for none).
void HRLGetSystemMachineLocation(MachineLocation& loc, const icu::TimeZone& zone, Date now,
                                 const Value& lastSelectedCity);

// The city of "Cities" (of the preferences store) nearest to the point whose standard offset
// is gmtDelta, or nothing; `position` (when given) receives its position, or -1. A city that
// keeps DST all year counts with its daylight offset. The first of equally near cities wins.
std::optional<Dict> HRLNearestCityWithGMTDelta(int32_t latitude, int32_t longitude, int32_t gmtDelta,
                                               qsizetype* position);
std::optional<Dict> HRLNearestCityWithGMTDelta(const Array& cities, int32_t latitude, int32_t longitude,
                                               int32_t gmtDelta, qsizetype* position);

// The value's boolValue; NO for null.
bool HRLBoolValue(const Value& value);

// The smallest non-negative "Index" that no record uses (0 for no records).
qint64 HRLFirstFreeIndex(const Array& records);

// The free "Index" values of a table, handed out in turn as records are added: adding many
// records costs one pass over the table, not one per record.
class FreeIndexes {
public:
    explicit FreeIndexes(const Array& records);
    // The smallest free value, then counted as used.
    qint64 take();

private:
    QSet<qint64> m_used;
    qint64 m_next = 0;
};

} // namespace hrl
