#pragma once

#include "model/LocationRecords.h"
#include "platform/plist/Value.h"

#include <initializer_list>

// The numeric part of the city and time-zone sheets between opening and OK: degrees and
// minutes of latitude and longitude, the standard offset's hours and minutes, and their
// signs ("NorthSouth", "EastWest", "PlusMinus": YES = south, west, negative).
namespace hrl {

Dict coordinatesAndOffsetWithMachineLocation(const MachineLocation& loc);

qint64 coordinate(const Dict& coordinates, const char* key);
bool coordinateFlag(const Dict& coordinates, const char* key);

// The fraction of 90 degrees of an angle of the dictionary, negated by its sign key.
int32_t angleFract(const Dict& coordinates, const char* degrees, const char* minutes,
                   const char* sign);
// The offset in seconds, negative when "PlusMinus".
qint64 offsetSeconds(const Dict& coordinates);

// Whether the integer (or flag) values of those keys are the same in both.
bool sameCoordinates(const Dict& a, const Dict& b, std::initializer_list<const char*> keys);

} // namespace hrl
