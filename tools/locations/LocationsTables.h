#pragma once

#include "CitySelection.h"
#include "LocalizedNames.h"
#include "MetarStations.h"
#include "ZoneRecord.h"
#include "platform/plist/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// The shipped locations tables built from the selected cities and their zones' records.
namespace hrl::locations {

// Strings tables: table name → language → key (the English text) → text.
using StringsTables = std::map<QString, std::map<QString, Dict>>;

// Records `names` under their English text in `table`: every key in English, and in another
// language only where its text differs from the English one.
void addStrings(StringsTables& strings, const QString& table, const Translations& names);

struct CityEntry {
    const SelectedCity* city = nullptr;
    const ZoneRecord* record = nullptr;
    QString countryName;  // English
    QString station;
};

struct LocationsTables {
    Array cities;
    Array timeZones;
    Array dstRules;
    Dict timeZoneReference;
    StringsTables strings;
    QStringList cityZoneLines;  // "Index<TAB>City<TAB>Country<TAB>zone"
    QStringList notes;          // naming decisions worth a look
};

// The cities in table order (by name, then country), each with its zone's record and its
// nearest weather station.
std::vector<CityEntry> orderCities(const std::vector<SelectedCity>& cities,
                                   const QHash<QString, ZoneRecord>& records,
                                   const MetarStations& stations, const LocalizedNames& names);

void addCityTable(LocationsTables& tables, const std::vector<CityEntry>& entries,
                  const LocalizedNames& names);
// "Time Zones" (UTC, the Internet-time zone, and one zone per abbreviation and offset in
// use) and "TimeZoneReference".
void addTimeZoneTables(LocationsTables& tables, const std::vector<CityEntry>& entries,
                       const LocalizedNames& names);
// "DSTRules": one named rule for each distinct rule in use.
void addDSTRuleTable(LocationsTables& tables, const std::vector<CityEntry>& entries,
                     const LocalizedNames& names);

} // namespace hrl::locations
