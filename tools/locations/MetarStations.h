#pragma once

#include "TzTables.h"

#include <QString>
#include <optional>
#include <vector>

// METAR weather stations with coordinates, from Debian's weather-util-data ("stations.gz",
// an INI-like list: "[icao]" sections with "location = (lat, lon)" in radians).
namespace hrl::locations {

struct MetarStation {
    QString code;  // four characters, A-Z and 0-9, upper case
    GeoPoint point;
};

class MetarStations {
public:
    // Reads the gzip-compressed list. Stations without a location or with a malformed code
    // are left out.
    static std::optional<MetarStations> read(const QString& stationsPath, QString* error);
    // The Debian package version from a gzip-compressed changelog, e.g. "2.4.4-2"; "" when
    // it cannot be read.
    static QString packageVersion(const QString& changelogPath);

    const std::vector<MetarStation>& stations() const { return m_stations; }
    // The code of the nearest station no further than `maxKilometres`, else "".
    QString nearest(const GeoPoint& p, double maxKilometres) const;

private:
    std::vector<MetarStation> m_stations;
};

// Great-circle distance on a sphere of the Earth's mean radius.
double distanceKilometres(const GeoPoint& a, const GeoPoint& b);

} // namespace hrl::locations
