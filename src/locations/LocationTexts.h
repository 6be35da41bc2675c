#pragma once

#include <QString>
#include <cstdint>

// Texts of places shared by the import and the update log.
namespace hrl {

class Bundle;

// A 2.30 fraction of 90 degrees as whole degrees and the nearest whole minute, without its
// sign (60 minutes carry into the degrees: 29.9999° is 30° 0′).
struct DegreesMinutes {
    int degrees = 0;
    int minutes = 0;
};
DegreesMinutes degreesAndMinutes(int32_t fract);

// The "Coordinates" format of `table` with degrees, minutes and "North"/"South" (latitude)
// or "East"/"West" (longitude); the second word of a pair for a negative value.
QString coordinateText(int32_t fract, bool isLatitude, const Bundle& bundle, const QString& table);

// A city alone when the country is empty, else the "CityCountry" format of the default table.
QString cityCountryText(const QString& city, const QString& country, const Bundle& bundle);

} // namespace hrl
