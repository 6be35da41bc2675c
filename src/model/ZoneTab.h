#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

// tzdata's zone tables (zone1970.tab, zone.tab): which zones serve which countries, and the
// coordinates of each zone's own city.
namespace hrl {

struct ZoneTabEntry {
    QStringList countries;  // ISO 3166 codes; the first is that of the zone's own city
    double latitude = 0;    // degrees, north positive
    double longitude = 0;   // degrees, east positive
    QString zone;           // e.g. "Europe/Zurich"
};

// The directory of the installed tz database.
QString zoneinfoDirectory();

// ISO 6709 "+DDMM+DDDMM" or "+DDMMSS+DDDMMSS" as the tables write coordinates, in degrees
// (latitude, longitude); nothing when malformed or out of range.
std::optional<std::pair<double, double>> parseIso6709(const QString& text);

// The rows of a zone table; nothing (and `error` says why) when the file cannot be read or
// a row is malformed.
std::optional<std::vector<ZoneTabEntry>> readZoneTab(const QString& path, QString* error = nullptr);

} // namespace hrl
