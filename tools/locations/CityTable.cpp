/*
 * Turns the selected cities into the rows of the city table. orderCities joins each city with its
 * zone record, English country name and station, then sorts the result; addCityTable writes the
 * entries out in that order, so the sort decides every row's index. Along the way addStrings
 * collects the translations of city and country names, keyed by the English name.
 */
#include "LocationsTables.h"

#include "model/DefaultsKeys.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace hrl::locations {

namespace {

constexpr double kStationKilometres = 30;

} // namespace

void addStrings(StringsTables& strings, const QString& table, const Translations& names) {
    const QString key = names.value(QStringLiteral("en"));
    if (key.isEmpty())
        return;
    auto& byLanguage = strings[table];
    for (const QString& language : kLanguages) {
        const QString text = names.value(language);
        // English gets a row mapping the key to itself; another language gets one only when its
        // text differs, so a missing row means untranslated or spelled as in English.
        if (language == u"en" || (!text.isEmpty() && text != key))
            byLanguage[language].insert(key, language == u"en" ? key : text);
    }
}

std::vector<CityEntry> orderCities(const std::vector<SelectedCity>& cities,
                                   const QHash<QString, ZoneRecord>& records,
                                   const MetarStations& stations, const LocalizedNames& names) {
    std::vector<CityEntry> entries;
    for (const SelectedCity& c : cities) {
        CityEntry e;
        e.city = &c;
        // Entries point into cities and records, so both must outlive them unchanged, and records
        // must hold every city's zone.
        e.record = &records.find(c.zone).value();
        e.countryName = names.countryName(c.countryCode, QStringLiteral("en"));
        e.station = stations.nearest(c.point, kStationKilometres);
        entries.push_back(e);
    }
    QCollator collator{QLocale(QLocale::English)};
    std::stable_sort(entries.begin(), entries.end(), [&](const CityEntry& a, const CityEntry& b) {
        const int byName = collator.compare(a.city->names.value(QStringLiteral("en")),
                                            b.city->names.value(QStringLiteral("en")));
        // Cities of one name are ordered by country.
        return byName != 0 ? byName < 0 : collator.compare(a.countryName, b.countryName) < 0;
    });
    return entries;
}

void addCityTable(LocationsTables& tables, const std::vector<CityEntry>& entries,
                  const LocalizedNames& names) {
    for (const CityEntry& e : entries) {
        // Taken before the append, so it equals the row's position, from 0.
        const qint64 index = tables.cities.size();
        const QString name = e.city->names.value(QStringLiteral("en"));
        MachineLocation loc;
        loc.latitude = doubleToFract(e.city->point.latitude / 90.0);
        // Also divided by 90, not 180: 135° east becomes 1.5.
        loc.longitude = doubleToFract(e.city->point.longitude / 90.0);
        loc.gmtDelta = e.record->gmtDelta;
        Dict city;
        city.insert(field::City, name);
        city.insert(field::Country, e.countryName);
        city.insert(field::Station, e.station);
        city.insert(field::Loc, Value::fromData(dataWithMachineLoc(loc)));
        city.insert(field::STZ, e.record->standardAbbreviation);
        city.insert(field::DTZ, e.record->daylightAbbreviation);
        city.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(e.record->dstInfo)));
        city.insert(field::Index, index);
        tables.cities.append(city);
        addStrings(tables.strings, QStringLiteral("City"), e.city->names);
        addStrings(tables.strings, QStringLiteral("Country"), names.countryNames(e.city->countryCode));
        tables.cityZoneLines.append(
            QStringLiteral("%1\t%2\t%3\t%4").arg(index).arg(name, e.countryName, e.record->zone));
    }
}

} // namespace hrl::locations
