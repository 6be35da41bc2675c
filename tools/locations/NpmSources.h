#pragma once

#include "TzTables.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The two npm packages the generator reads as plain data (nothing in them is run):
// "city-timezones" (cities with coordinates, population and IANA zone) and "countries-list"
// (each country's capital).
namespace hrl::locations {

struct SourceCity {
    QString name;      // as the package spells it, e.g. "São Paulo"
    QString province;
    QString country;   // the package's English country name
    QString iso2;      // "" when the package has no ISO code for it (it writes -99)
    GeoPoint point;
    double population = 0;
    QString zone;      // "" when the package gives none
};

struct NpmSources {
    std::vector<SourceCity> cities;
    QHash<QString, QString> capitals;  // ISO code → the capital's English name
    QString cityTimezonesVersion;
    QString countriesListVersion;

    // Reads both packages from a node_modules directory.
    static std::optional<NpmSources> read(const QString& nodeModulesDir, QString* error);
};

} // namespace hrl::locations
