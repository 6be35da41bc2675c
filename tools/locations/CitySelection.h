#pragma once

#include "LocalizedNames.h"
#include "NpmSources.h"
#include "TzTables.h"

#include <QString>
#include <QStringList>
#include <vector>

// Which cities the shipped database holds: every city of at least 100 000 people and every
// capital of the city list, and every zone's own city of zone1970.tab, each place once.
namespace hrl::locations {

inline constexpr double kMinimumPopulation = 100000;

struct SelectedCity {
    Translations names;   // "en" is the city's name in the table
    QString countryCode;  // ISO 3166 (or CLDR's XK)
    GeoPoint point;
    QString zone;         // the canonical tz zone whose rule the city follows
    double population = 0;
    bool capital = false;
    bool zoneCity = false;  // the own city of a zone1970.tab row
};

struct SelectionNotes {
    QStringList skipped;         // source cities left out, and why
    QStringList merged;          // list entries found to be a place already kept
    QStringList capitalsAtZone;  // capitals the list lacks, found through zone.tab
    QStringList capitalsNotFound;
    QStringList renamed;         // cities whose names were made unique
};

std::vector<SelectedCity> selectCities(const TzTables& tz, const NpmSources& sources,
                                       const LocalizedNames& names, SelectionNotes& notes);

// The form under which two spellings of a place name compare equal: accents, case,
// punctuation, "Saint"/"St." and a leading "City of" or trailing "City" do not count.
QString placeKey(const QString& name);

} // namespace hrl::locations
