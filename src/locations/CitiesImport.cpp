/*
 * Takes rows of cities on their way into the stored list: sorts them by several keys, finds those
 * that clash with stored cities and appends the chosen ones. Rows and cities are dictionaries
 * sharing the same keys, and a row's "Import" flag decides whether the conflict search and the
 * appending consider it. The search only reports, and the appending does not look for conflicts,
 * so flags of unwanted rows must be cleared before appendImportedCities is called.
 */
#include "CitiesImport.h"

#include "model/LocalizedNameIndex.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"
#include "platform/text/TextFormat.h"

#include "LocationTexts.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <utility>

namespace hrl {

namespace {

const QString kImport = QStringLiteral("Import");
const QString kCity = QStringLiteral("City");
const QString kCountry = QStringLiteral("Country");
const QString kLoc = QStringLiteral("Loc");

int compareByKey(const Dict& a, const Dict& b, const QString& key) {
    // Flagged rows count as the smaller ones, so an ascending sort puts them first.
    if (key == kImport) {
        const int x = a.value(key).boolValue(), y = b.value(key).boolValue();
        return x == y ? 0 : (x > y ? -1 : 1);
    }
    return finderCompare(a.value(key).string(), b.value(key).string());
}

using Place = std::pair<int32_t, int32_t>;

// Places are compared as raw integers, so two cities share one only when both coordinates are
// exactly equal.
Place placeOf(const Dict& record) {
    const MachineLocation loc = machineLoc(record.value(kLoc).data());
    return {loc.latitude, loc.longitude};
}

// The "TimeZoneReference" entry of a country as an old file names it.
std::optional<Dict> referenceForCountry(const QString& country, const Dict& reference, const Bundle& locations) {
    // The name goes through the "EquivalentCountry" table first; the result is then compared,
    // ignoring case, with the localized name of each reference key.
    const QString equivalent = locations.localizedString(country, QStringLiteral("EquivalentCountry"));
    for (auto it = reference.begin(); it != reference.end(); ++it) {
        if (locations.localizedString(it.key(), kCountry).compare(equivalent, Qt::CaseInsensitive) == 0)
            return it.value().dict();
    }
    return std::nullopt;
}

// The inner table is keyed by the offset written as decimal digits, so 3600 looks up "3600".
// Without a country entry the result is a null string.
QString abbreviation(const std::optional<Dict>& entry, const char* key, qint64 offset) {
    return entry ? entry->value(QString::fromLatin1(key)).value(QString::number(offset)).string() : QString();
}

} // namespace

int HRLCompareImportRowsAscending(const Dict& a, const Dict& b, const QStringList& keys) {
    // A later key is consulted only when the earlier ones compare equal.
    for (const QString& key : keys) {
        if (const int order = compareByKey(a, b, key))
            return order;
    }
    return 0;
}

int HRLCompareImportRowsDescending(const Dict& a, const Dict& b, const QStringList& keys) {
    // Swapping the rows reverses the order but leaves equal rows equal, so the stable sort keeps
    // their sequence in both directions.
    return HRLCompareImportRowsAscending(b, a, keys);
}

void sortImportRows(Array& rows, const QStringList& keys, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const Value& a, const Value& b) {
        return (ascending ? HRLCompareImportRowsAscending(a.dict(), b.dict(), keys)
                          : HRLCompareImportRowsDescending(a.dict(), b.dict(), keys)) < 0;
    });
}

// Picks the format by which parts are present: 19,800 gives +, 5 and 30; 7,200 gives + and 2;
// -1,800 gives - and 30 alone. Seconds beyond a whole minute are dropped.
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
    // The stored cities by name and by place, so that each row is one look-up: a file of the
    // format's 32,767 cities against every stored one would take minutes.
    const LocalizedNameIndex names(cities, kCity, locations);
    // Where several stored cities share a place, the first in list order is kept and named in the
    // conflict.
    QHash<Place, qsizetype> firstAtPlace;
    for (qsizetype i = 0; i < cities.size(); ++i) {
        const Place place = placeOf(cities[i].dict());
        if (!firstAtPlace.contains(place))
            firstAtPlace.insert(place, i);
    }
    QList<ImportConflict> conflicts;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const Dict& row = rows[r].dict();
        // Skipped rows still count in r, so a conflict's index is the position in the whole array.
        if (!row.value(kImport).boolValue())
            continue;
        const Place place = placeOf(row);
        bool namesMatch = false, placeMatches = false;
        for (const qsizetype i : names.matches(row.value(kCity).string())) {
            const Dict& city = cities[i].dict();
            // The same city name in another country is no match.
            if (!HRLPreferences::_localizedStringIsEqual(row.value(kCountry).string(), city.value(kCountry).string(),
                                                         kCountry, locations))
                continue;
            // The search goes on after a match of names alone, since a later city of that name may
            // also lie at the same place, which is reported differently.
            namesMatch = true;
            if (placeOf(city) == place) {
                placeMatches = true;
                break;
            }
        }
        // A row gets at most one conflict, and the tests run from the closest match to the
        // loosest.
        if (placeMatches) {
            conflicts.append({r, true, QStringLiteral("CityAndCoordinatesExistAlready"), {}});
        } else if (namesMatch) {
            conflicts.append({r, true, QStringLiteral("CityExistsAlready"), {}});
        } else if (const auto at = firstAtPlace.constFind(place); at != firstAtPlace.cend()) {
            const Dict& city = cities[*at].dict();
            const QString name = locations.localizedString(city[kCity].string(), kCity);
            const QString country = city[kCountry].string();
            conflicts.append({r, true, QStringLiteral("CoordinatesExistAlready"),
                              cityCountryText(name, country.isEmpty() ? country
                                                                      : locations.localizedString(country, kCountry),
                                              Bundle::mainBundle())});
        }
    }
    return conflicts;
}

// The city list is taken by value, so the caller's own array stays as it was and the result has to
// be stored.
Array appendImportedCities(const Array& rows, Array cities, const Bundle& locations, int* appended) {
    int count = 0;
    std::optional<Dict> reference;
    // Rows of one country share its entry; the search goes through every country once.
    QHash<QString, std::optional<Dict>> entries;
    FreeIndexes indexes(cities);
    for (const Value& value : rows) {
        Dict row = value.dict();
        if (!row.value(kImport).boolValue())
            continue;
        // Loaded at the first flagged row, so an import without any never reads the resource.
        if (!reference)
            reference = locations.propertyListResource(QStringLiteral("TimeZoneReference")).dict();
        const qint64 offset = machineLoc(row.value(kLoc).data()).gmtDelta;
        const DSTInfo dst = dstInfo(row.value(QStringLiteral("DSTInfo")).data());
        const QString country = row.value(kCountry).string();
        auto entry = entries.constFind(country);
        // A country that was not found is kept too, as an empty optional, so it is not searched
        // for again.
        if (entry == entries.cend())
            entry = entries.insert(country, referenceForCountry(country, *reference, locations));
        // Both abbreviations replace whatever the row held, even with an empty text when the
        // country or offset is unknown.
        row.insert(QStringLiteral("STZ"), abbreviation(*entry, "STZ", offset));
        // Summer time is looked up under the full offset: 3600 plus a shift of 3600 looks for
        // "7200".
        row.insert(QStringLiteral("DTZ"), dst.observes ? abbreviation(*entry, "DTZ", offset + dst.offset) : QString());
        row.insert(QStringLiteral("Index"), indexes.take());
        // The flag belongs to the import rows and must not reach the stored city.
        row.remove(kImport);
        cities.append(row);
        ++count;
    }
    if (appended)
        *appended = count;
    return cities;
}

} // namespace hrl
