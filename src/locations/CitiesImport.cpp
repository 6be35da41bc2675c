#include "CitiesImport.h"

#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/Bundle.h"
#include "platform/FinderCompare.h"
#include "platform/TextFormat.h"

#include "LocationTexts.h"

#include <algorithm>
#include <optional>

namespace hrl {

namespace {

const QString kImport = QStringLiteral("Import");
const QString kCity = QStringLiteral("City");
const QString kCountry = QStringLiteral("Country");
const QString kLoc = QStringLiteral("Loc");

int compareByKey(const Dict& a, const Dict& b, const QString& key) {
    if (key == kImport) {
        const int x = a.value(key).boolValue(), y = b.value(key).boolValue();
        return x == y ? 0 : (x > y ? -1 : 1);
    }
    return finderCompare(a.value(key).string(), b.value(key).string());
}

bool sameNames(const Dict& row, const Dict& city, const Bundle& locations) {
    return HRLPreferences::_localizedStringIsEqual(row.value(kCity).string(), city.value(kCity).string(), kCity,
                                                   locations) &&
           HRLPreferences::_localizedStringIsEqual(row.value(kCountry).string(), city.value(kCountry).string(),
                                                   kCountry, locations);
}

bool samePlace(const Dict& row, const Dict& city) {
    const MachineLocation a = machineLoc(row.value(kLoc).data()), b = machineLoc(city.value(kLoc).data());
    return a.latitude == b.latitude && a.longitude == b.longitude;
}

// The "TimeZoneReference" entry of a country as an old file names it.
std::optional<Dict> referenceForCountry(const QString& country, const Dict& reference, const Bundle& locations) {
    const QString equivalent = locations.localizedString(country, QStringLiteral("EquivalentCountry"));
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        if (locations.localizedString(it.key(), kCountry).compare(equivalent, Qt::CaseInsensitive) == 0)
            return it.value().dict();
    }
    return std::nullopt;
}

QString abbreviation(const std::optional<Dict>& entry, const char* key, qint64 offset) {
    return entry ? entry->value(QString::fromLatin1(key)).value(QString::number(offset)).string() : QString();
}

} // namespace

int HRLCompareImportRowsAscending(const Dict& a, const Dict& b, const QStringList& keys) {
    for (const QString& key : keys) {
        if (const int order = compareByKey(a, b, key))
            return order;
    }
    return 0;
}

int HRLCompareImportRowsDescending(const Dict& a, const Dict& b, const QStringList& keys) {
    return HRLCompareImportRowsAscending(b, a, keys);
}

void sortImportRows(Array& rows, const QStringList& keys, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Value& a, const Value& b) {
        return (ascending ? HRLCompareImportRowsAscending(a.dict(), b.dict(), keys)
                          : HRLCompareImportRowsDescending(a.dict(), b.dict(), keys)) < 0;
    });
}

QString importOffsetText(qint64 seconds, const Bundle& bundle) {
    if (seconds == 0)
        return QStringLiteral("-");
    const QString sign = seconds < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    const qint64 hours = magnitude / 3600, minutes = magnitude % 3600 / 60;
    if (magnitude < 3600)
        return formatText(bundle.localizedString(QStringLiteral("UTCOffset3")), {sign, minutes});
    if (minutes > 0)
        return formatText(bundle.localizedString(QStringLiteral("UTCOffset1")), {sign, hours, minutes});
    return formatText(bundle.localizedString(QStringLiteral("UTCOffset2")), {sign, hours});
}

QList<ImportConflict> findImportConflicts(const Array& rows, const Array& cities, const Bundle& locations) {
    QList<ImportConflict> conflicts;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Dict& row = rows[r].dict();
        if (!row.value(kImport).boolValue())
            continue;
        std::optional<ImportConflict> found;
        bool namesMatch = false;
        for (const Value& city : cities) {
            if (!sameNames(row, city.dict(), locations))
                continue;
            namesMatch = true;
            if (samePlace(row, city.dict())) {
                found = ImportConflict{r, true, QStringLiteral("CityAndCoordinatesExistAlready"), {}};
                break;
            }
        }
        if (!found && namesMatch)
            found = ImportConflict{r, true, QStringLiteral("CityExistsAlready"), {}};
        if (!found) {
            for (const Value& city : cities) {
                if (samePlace(row, city.dict())) {
                    const QString name = locations.localizedString(city[kCity].string(), kCity);
                    const QString country = city[kCountry].string();
                    found = ImportConflict{r, true, QStringLiteral("CoordinatesExistAlready"),
                                           cityCountryText(name, country.isEmpty() ? country
                                                           : locations.localizedString(country, kCountry),
                                                           Bundle::mainBundle())};
                    break;
                }
            }
        }
        if (found)
            conflicts.append(*found);
    }
    return conflicts;
}

Array appendImportedCities(const Array& rows, Array cities, const Bundle& locations, int* appended) {
    int count = 0;
    std::optional<Dict> reference;
    for (const Value& value : rows) {
        Dict row = value.dict();
        if (!row.value(kImport).boolValue())
            continue;
        if (!reference)
            reference = locations.propertyListResource(QStringLiteral("TimeZoneReference")).dict();
        const qint64 offset = machineLoc(row.value(kLoc).data()).gmtDelta;
        const DSTInfo dst = dstInfo(row.value(QStringLiteral("DSTInfo")).data());
        const auto entry = referenceForCountry(row.value(kCountry).string(), *reference, locations);
        row.insert(QStringLiteral("STZ"), abbreviation(entry, "STZ", offset));
        row.insert(QStringLiteral("DTZ"), dst.observes ? abbreviation(entry, "DTZ", offset + dst.offset) : QString());
        row.insert(QStringLiteral("Index"), HRLFirstFreeIndex(cities));
        row.remove(kImport);
        cities.append(row);
        ++count;
    }
    if (appended)
        *appended = count;
    return cities;
}

} // namespace hrl
