/*
 * Loads two npm packages as JSON and turns them into city records and a map from country code to
 * capital. Each package's version comes from its package.json, the data from one JSON file per
 * package. Missing fields read as empty or zero, so cities are filtered one by one, while an
 * unreadable file or an empty result fails the whole read.
 */
#include "NpmSources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace hrl::locations {

namespace {

std::optional<QJsonDocument> readJson(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // fromJson returns a null document when the text does not parse, and parseError then holds the
    // reason.
    if (doc.isNull()) {
        *error = QStringLiteral("%1: %2").arg(path, parseError.errorString());
        return std::nullopt;
    }
    return doc;
}

// A package.json without a version gives "" and still counts as success. Only an unreadable or
// malformed file fails.
std::optional<QString> packageVersion(const QString& packageDir, QString* error) {
    const auto doc = readJson(packageDir + QStringLiteral("/package.json"), error);
    if (!doc)
        return std::nullopt;
    return doc->object().value(QStringLiteral("version")).toString();
}

} // namespace

std::optional<NpmSources> NpmSources::read(const QString& nodeModulesDir, QString* error) {
    NpmSources s;
    const QString citiesDir = nodeModulesDir + QStringLiteral("/city-timezones");
    const QString countriesDir = nodeModulesDir + QStringLiteral("/countries-list");
    // Each step runs only if the one before it succeeded, so a single test of `countries` covers
    // all four files and `error` keeps the first failure.
    const auto citiesVersion = packageVersion(citiesDir, error);
    const auto countriesVersion = citiesVersion ? packageVersion(countriesDir, error) : std::nullopt;
    const auto cityMap = countriesVersion ? readJson(citiesDir + QStringLiteral("/data/cityMap.json"), error)
                                          : std::nullopt;
    const auto countries = cityMap ? readJson(countriesDir + QStringLiteral("/countries.min.json"), error)
                                   : std::nullopt;
    if (!countries)
        return std::nullopt;
    s.cityTimezonesVersion = *citiesVersion;
    s.countriesListVersion = *countriesVersion;

    // A document that is not an array gives an empty one here, which the check for no cities at
    // the end reports.
    const QJsonArray cities = cityMap->array();
    for (const QJsonValue& v : cities) {
        const QJsonObject o = v.toObject();
        SourceCity c;
        c.name = o.value(QStringLiteral("city")).toString().trimmed();
        c.province = o.value(QStringLiteral("province")).toString().trimmed();
        c.country = o.value(QStringLiteral("country")).toString().trimmed();
        // The package writes -99 or "" where its source had no ISO code.
        const QJsonValue iso2 = o.value(QStringLiteral("iso2"));
        // Both -99 as a number and "-99" as a string fail this test, the first by type and the
        // second by its length of three. A code such as "gb" is stored as "GB", to match the
        // upper-case keys of `capitals`.
        c.iso2 = iso2.isString() && iso2.toString().size() == 2 ? iso2.toString().toUpper() : QString();
        c.point = {o.value(QStringLiteral("lat")).toDouble(), o.value(QStringLiteral("lng")).toDouble()};
        c.population = o.value(QStringLiteral("pop")).toDouble();
        c.zone = o.value(QStringLiteral("timezone")).toString().trimmed();
        if (c.name.isEmpty() || !o.value(QStringLiteral("lat")).isDouble() ||
            !o.value(QStringLiteral("lng")).isDouble() || std::fabs(c.point.latitude) > 90 ||
            std::fabs(c.point.longitude) > 180)
            continue;  // nothing to place on the map
        s.cities.push_back(std::move(c));
    }

    // The file is an object keyed by country code. Countries with no capital get no entry, so a
    // lookup for them finds nothing.
    const QJsonObject byCode = countries->object();
    for (auto it = byCode.begin(); it != byCode.end(); ++it) {
        const QString capital = it.value().toObject().value(QStringLiteral("capital")).toString().trimmed();
        if (!capital.isEmpty())
            s.capitals.insert(it.key().toUpper(), capital);
    }
    // Catches files that parse but have another layout, which would otherwise yield an empty
    // database without any message.
    if (s.cities.empty() || s.capitals.isEmpty()) {
        *error = QStringLiteral("the npm packages under %1 hold no cities or no capitals").arg(nodeModulesDir);
        return std::nullopt;
    }
    return s;
}

} // namespace hrl::locations
