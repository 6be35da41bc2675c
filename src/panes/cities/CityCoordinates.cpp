/*
 * Converts between a machine location and a Dict that holds whole degrees, minutes and hours apart
 * from their sign flags. coordinatesAndOffsetWithMachineLocation takes the location apart;
 * angleFract and offsetSeconds put single values back together, reading entries through coordinate
 * and coordinateFlag.
 */
#include "panes/cities/CityCoordinates.h"

#include <QString>
#include <cmath>

namespace hrl {

qint64 coordinate(const Dict& c, const char* key) {
    return c.value(QString::fromLatin1(key)).integerValue();
}

bool coordinateFlag(const Dict& c, const char* key) {
    return c.value(QString::fromLatin1(key)).boolValue();
}

Dict coordinatesAndOffsetWithMachineLocation(const MachineLocation& loc) {
    Dict c;
    auto angle = [&c](int32_t fract, const char* sign, const char* degrees, const char* minutes) {
        const double value = fractToDouble(fract);
        const double a = std::abs(value) * 90;
        // Rounding can give 60 minutes, which must carry: 9.9999 degrees yields d = 9 and m = 60,
        // stored as 10 and 0.
        qint64 d = qint64(std::floor(a)), m = qint64(std::lround((a - double(d)) * 60));
        if (m >= 60) {
            ++d;
            m -= 60;
        }
        c.insert(QString::fromLatin1(sign), value < 0);
        c.insert(QString::fromLatin1(degrees), d);
        c.insert(QString::fromLatin1(minutes), m);
    };
    angle(loc.latitude, "NorthSouth", "LatitudeDegrees", "LatitudeMinutes");
    angle(loc.longitude, "EastWest", "LongitudeDegrees", "LongitudeMinutes");
    const qint64 g = loc.gmtDelta;
    c.insert(QStringLiteral("PlusMinus"), g < 0);
    c.insert(QStringLiteral("UTCOffsetHours"), qAbs(g) / 3600);
    // Leftover seconds are dropped: -12645 is stored as negative, 3 hours, 30 minutes, which
    // offsetSeconds turns into -12600.
    c.insert(QStringLiteral("UTCOffsetMinutes"), (qAbs(g) % 3600) / 60);
    return c;
}

int32_t angleFract(const Dict& c, const char* degrees, const char* minutes, const char* sign) {
    // 22 degrees 30 minutes give 22.5 / 90 = 0.25, and the flag makes it -0.25.
    const double value =
        (double(coordinate(c, degrees)) + double(coordinate(c, minutes)) / 60.0) / 90.0;
    return doubleToFract(coordinateFlag(c, sign) ? -value : value);
}

qint64 offsetSeconds(const Dict& c) {
    const qint64 s =
        coordinate(c, "UTCOffsetHours") * 3600 + coordinate(c, "UTCOffsetMinutes") * 60;
    return coordinateFlag(c, "PlusMinus") ? -s : s;
}

bool sameCoordinates(const Dict& a, const Dict& b, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (coordinate(a, k) != coordinate(b, k))
            return false;
    return true;
}

} // namespace hrl
