/*
 * Turns stored coordinates and place names into display text: a coordinate is first split into
 * degrees and minutes, then put into a localized format.
 */
#include "LocationTexts.h"

#include "model/LocationRecords.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <cmath>

namespace hrl {

DegreesMinutes degreesAndMinutes(int32_t fract) {
    const double degrees = std::fabs(fractToDouble(fract)) * 90.0;
    DegreesMinutes result{int(std::floor(degrees)), int(std::lround((degrees - std::floor(degrees)) * 60.0))};
    // Rounding can give 60: a remainder of 0.995 degrees is 59.7 minutes, which rounds to 60 and
    // becomes one more degree and 0 minutes.
    if (result.minutes >= 60) {
        result.minutes -= 60;
        ++result.degrees;
    }
    return result;
}

QString coordinateText(int32_t fract, bool isLatitude, const Bundle& bundle, const QString& table) {
    const DegreesMinutes dm = degreesAndMinutes(fract);
    // The split drops the sign, so the direction comes from the raw value; zero reads as North or
    // East.
    const bool negative = fract < 0;
    const char* word = isLatitude ? (negative ? "South" : "North") : (negative ? "West" : "East");
    return formatText(bundle.localizedString(QStringLiteral("Coordinates"), table),
                      {dm.degrees, dm.minutes, bundle.localizedString(QString::fromLatin1(word), table)});
}

QString cityCountryText(const QString& city, const QString& country, const Bundle& bundle) {
    if (country.isEmpty())
        return city;
    return formatText(bundle.localizedString(QStringLiteral("CityCountry")), {city, country});
}

} // namespace hrl
