#pragma once

#include "LocationsTables.h"

#include <QString>
#include <vector>

namespace hrl::locations {

// Writes the tables as the bundle's resources: "Cities", "Time Zones", "DSTRules" and
// "TimeZoneReference" property lists in `resourcesDir`, and the strings tables "City",
// "Country", "Time Zone", "Abbreviation" and "DSTRule" in its <language>.lproj folders.
bool writeResources(const LocationsTables& tables, const QString& resourcesDir, QString* error);

// One line per city, "Index<TAB>City<TAB>Country<TAB>zone", for checking the data against
// the tz database.
bool writeCityZones(const LocationsTables& tables, const QString& path, QString* error);

// One line per zone whose rule the records could not reproduce, "zone<TAB>reason".
bool writeRuleExceptions(const std::vector<const ZoneRecord*>& exceptions, const QString& path, QString* error);

} // namespace hrl::locations
