#include "CitySelection.h"

#include "MetarStations.h"

#include <QSet>
#include <algorithm>
#include <map>

namespace hrl::locations {

namespace {

constexpr double kSamePlaceKilometres = 50;  // two entries of one name this close are one city
constexpr double kOnePlaceKilometres = 1.5;  // two entries of any names this close are one place
constexpr double kZoneCityKilometres = 100;  // how far a zone's point may lie from its named city
constexpr double kZonePointKilometres = 10;  // a zone's point this close to a listed city is it

// Names under which the city list keeps a city that its tz zone and ICU call otherwise.
const QHash<QString, QString> kCurrentNames{
    {QStringLiteral("Ujungpandang"), QStringLiteral("Makassar")},
    {QStringLiteral("Oostanay"), QStringLiteral("Kostanay")},
    {QStringLiteral("Al Khalil"), QStringLiteral("Hebron")},
};

struct Candidate {
    SelectedCity city;
    QString key;         // placeKey of the English name
    QSet<QString> aliases;  // keys of list entries found to be the same place
    QString province;
    QString sourceZone;  // the zone as the list names it (a link such as Europe/Vaduz stays)
    bool listed = false;  // from the city list (not only a zone's point)
};

QString englishName(const Candidate& c) {
    return c.city.names.value(QStringLiteral("en"));
}

// The zones of zone.tab that serve a country, canonical names, without repeats.
QStringList zonesOfCountry(const TzTables& tz, const QString& code) {
    QStringList zones;
    for (const TabZone& row : tz.zonesByCountry()) {
        const QString canonical = tz.canonicalZone(row.zone);
        if (row.countries.contains(code) && !zones.contains(canonical))
            zones.append(canonical);
    }
    return zones;
}

QString countryCodeOf(const SourceCity& c, const TzTables& tz, const LocalizedNames& names) {
    if (!c.iso2.isEmpty() && !names.countryName(c.iso2, QStringLiteral("en")).isEmpty())
        return c.iso2;
    if (const QString byName = names.countryCodeForEnglishName(c.country); !byName.isEmpty())
        return byName;
    // A region the list has no code for (Somaliland): the country its zone serves, when
    // that zone serves only one.
    QSet<QString> countries;
    const QString zone = tz.canonicalZone(c.zone);
    for (const TabZone& row : tz.zonesByCountry()) {
        if (!zone.isEmpty() && tz.canonicalZone(row.zone) == zone)
            countries.unite(QSet<QString>(row.countries.begin(), row.countries.end()));
    }
    return countries.size() == 1 ? *countries.begin() : QString();
}

QString zoneOf(const SourceCity& c, const QString& code, const TzTables& tz) {
    if (const QString canonical = tz.canonicalZone(c.zone); !canonical.isEmpty())
        return canonical;
    const QStringList zones = zonesOfCountry(tz, code);  // no zone given: a one-zone country's
    return zones.size() == 1 ? zones.first() : QString();
}

std::vector<Candidate> listedCities(const TzTables& tz, const NpmSources& sources,
                                    const LocalizedNames& names) {
    std::vector<Candidate> all;
    for (const SourceCity& c : sources.cities) {
        Candidate k;
        k.city.names.insert(QStringLiteral("en"), kCurrentNames.value(c.name, c.name));
        k.city.countryCode = countryCodeOf(c, tz, names);
        k.city.point = c.point;
        k.city.population = c.population;
        k.city.zone = zoneOf(c, k.city.countryCode, tz);
        k.key = placeKey(englishName(k));
        k.province = c.province;
        k.sourceZone = c.zone.isEmpty() ? k.city.zone : c.zone;
        k.listed = true;
        all.push_back(std::move(k));
    }
    return all;
}

// Marks the capitals of the countries of iso3166.tab that the list has under the same name
// (the most populous of that name in the country); returns the codes of the countries whose
// capital it lacks.
QStringList markListedCapitals(std::vector<Candidate>& all, const NpmSources& sources, const TzTables& tz) {
    QStringList codes = sources.capitals.keys();
    codes.sort();
    QStringList missing;
    for (const QString& code : codes) {
        if (!tz.isCountry(code))
            continue;  // a part of another country in the capitals list (Ascension, Kosovo)
        const QString key = placeKey(sources.capitals.value(code));
        Candidate* best = nullptr;
        for (Candidate& c : all) {
            if (c.city.countryCode == code && c.key == key && (!best || c.city.population > best->city.population))
                best = &c;
        }
        if (best)
            best->city.capital = true;
        else
            missing.append(code);
    }
    return missing;
}

// The cities kept from the list, each place once (the more populous entry wins).
std::vector<Candidate> keptCities(std::vector<Candidate> all, SelectionNotes& notes) {
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) {
        return a.city.population > b.city.population;
    });
    std::vector<Candidate> kept;
    for (Candidate& c : all) {
        if (c.city.population < kMinimumPopulation && !c.city.capital)
            continue;
        if (c.city.countryCode.isEmpty() || c.city.zone.isEmpty()) {
            notes.skipped.append(englishName(c) + (c.city.countryCode.isEmpty() ? QStringLiteral(": no country code")
                                                                               : QStringLiteral(": no zone")));
            continue;
        }
        auto same = std::find_if(kept.begin(), kept.end(), [&](const Candidate& k) {
            if (k.city.countryCode != c.city.countryCode)
                return false;
            const double d = distanceKilometres(k.city.point, c.city.point);
            return d < kOnePlaceKilometres || (k.key == c.key && d < kSamePlaceKilometres);
        });
        if (same != kept.end()) {
            notes.merged.append(QStringLiteral("%1 (%2) is %3").arg(englishName(c), c.city.countryCode, englishName(*same)));
            same->city.capital = same->city.capital || c.city.capital;
            same->aliases.insert(c.key);
            continue;
        }
        kept.push_back(std::move(c));
    }
    return kept;
}

// Adds each zone's own city: the listed city of one of the zone's names near its point,
// else a listed city at the point (Praia for Atlantic/Cape_Verde, which keeps its name; one
// of another country only when it lies right there), else a city made from the zone's row.
void addZoneCities(std::vector<Candidate>& kept, const TzTables& tz, const LocalizedNames& names,
                   SelectionNotes& notes) {
    for (const TabZone& row : tz.zones1970()) {
        const Translations cityNames = names.exemplarCity(row.zone);
        QSet<QString> keys{placeKey(LocalizedNames::cityOfZoneName(row.zone))};
        for (const QString& n : cityNames)
            keys.insert(placeKey(n));
        const QString code = row.countries.first();
        const QString zone = tz.canonicalZone(row.zone);
        Candidate *named = nullptr, *atPoint = nullptr;
        double nearestNamed = kZoneCityKilometres, nearestAtPoint = kZonePointKilometres;
        for (Candidate& c : kept) {
            if (c.city.zoneCity)
                continue;
            const bool sameCountry = c.city.countryCode == code;
            const double d = distanceKilometres(c.city.point, row.point);
            if (sameCountry && (keys.contains(c.key) || keys.intersects(c.aliases)) && d <= nearestNamed) {
                named = &c;
                nearestNamed = d;
            } else if ((sameCountry || d < kOnePlaceKilometres) && d <= nearestAtPoint) {
                atPoint = &c;
                nearestAtPoint = d;
            }
        }
        Candidate* match = named ? named : atPoint;
        if (!match) {
            kept.push_back({});
            match = &kept.back();
            match->city.countryCode = code;
            match->city.point = row.point;
        }
        if (match == atPoint)
            notes.merged.append(QStringLiteral("%1 (%2) is the city at the point of %3").arg(englishName(*match), code, row.zone));
        if (match != atPoint) {
            match->city.names = cityNames;
            match->key = placeKey(cityNames.value(QStringLiteral("en")));
        }
        match->city.zone = zone;
        match->city.zoneCity = true;
        match->sourceZone = row.zone;
    }
}

// A capital the list lacks: a kept city of the country known under the capital's name in
// some language (Ulan Bator), else the city of the country's zone.tab row named after the
// capital, or of its only row. A zone's city that is only the zone's point takes the
// capital's name (Norfolk Island's is Kingston); without one, the capital is made at the
// row's point.
void addMissingCapitals(std::vector<Candidate>& kept, const QStringList& codes, const TzTables& tz,
                        const NpmSources& sources, SelectionNotes& notes) {
    for (const QString& code : codes) {
        const QString capital = sources.capitals.value(code);
        const QString key = placeKey(capital);
        auto byName = std::find_if(kept.begin(), kept.end(), [&](const Candidate& c) {
            if (c.city.countryCode != code)
                return false;
            return std::any_of(c.city.names.begin(), c.city.names.end(), [&](const QString& n) { return placeKey(n) == key; });
        });
        if (byName != kept.end()) {
            byName->city.capital = true;
            continue;
        }
        const TabZone* row = nullptr;
        const TabZone* only = nullptr;
        int rows = 0;
        for (const TabZone& r : tz.zonesByCountry()) {
            if (!r.countries.contains(code))
                continue;
            ++rows;
            only = &r;
            const QString zoneKey = placeKey(LocalizedNames::cityOfZoneName(r.zone));
            if (key.contains(zoneKey) || zoneKey.contains(key))
                row = &r;
        }
        if (!row && rows == 1)
            row = only;
        if (!row) {
            notes.capitalsNotFound.append(QStringLiteral("%1 (%2)").arg(capital, code));
            continue;
        }
        auto zoneCity = std::find_if(kept.begin(), kept.end(), [&](const Candidate& c) {
            return c.city.zoneCity && c.sourceZone == row->zone;
        });
        if (zoneCity == kept.end()) {
            kept.push_back({});
            zoneCity = kept.end() - 1;
            zoneCity->city.countryCode = code;
            zoneCity->city.point = row->point;
            zoneCity->city.zone = tz.canonicalZone(row->zone);
            zoneCity->sourceZone = row->zone;
        } else if (zoneCity->listed) {
            zoneCity->city.capital = true;
            notes.capitalsAtZone.append(QStringLiteral("%1 (%2) is %3").arg(capital, code, englishName(*zoneCity)));
            continue;
        }
        zoneCity->city.names = {{QStringLiteral("en"), capital}};
        zoneCity->key = key;
        zoneCity->city.capital = true;
        notes.capitalsAtZone.append(QStringLiteral("%1 (%2) at the point of %3").arg(capital, code, row->zone));
    }
}

// A listed city named like its zone's exemplar city (Vaduz in Europe/Vaduz, København as
// Copenhagen) takes its names.
void translateZoneNamedCities(std::vector<Candidate>& kept, const LocalizedNames& names) {
    for (Candidate& c : kept) {
        if (c.city.zoneCity || c.sourceZone.isEmpty())
            continue;
        const Translations exemplar = names.exemplarCity(c.sourceZone);
        const QString key = placeKey(exemplar.value(QStringLiteral("en")));
        if (key == c.key || c.aliases.contains(key)) {
            c.city.names = exemplar;
            c.key = key;
        }
    }
}

// Different places of one name in one country are told apart by their province.
void makeNamesUnique(std::vector<Candidate>& kept, SelectionNotes& notes) {
    std::map<std::pair<QString, QString>, std::vector<Candidate*>> byName;
    for (Candidate& c : kept)
        byName[{englishName(c), c.city.countryCode}].push_back(&c);
    for (auto& [name, group] : byName) {
        if (group.size() < 2)
            continue;
        for (Candidate* c : group) {
            if (c->province.isEmpty() || c->city.zoneCity)
                continue;
            const QString unique = QStringLiteral("%1 (%2)").arg(name.first, c->province);
            c->city.names = {{QStringLiteral("en"), unique}};
            notes.renamed.append(QStringLiteral("%1 (%2) → %3").arg(name.first, name.second, unique));
        }
    }
}

} // namespace

QString placeKey(const QString& name) {
    QString letters;
    for (QChar c : name.normalized(QString::NormalizationForm_KD)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        letters += c.isLetterOrNumber() ? c.toLower() : QChar(u' ');
    }
    QStringList words = letters.split(u' ', Qt::SkipEmptyParts);
    for (QString& w : words) {
        if (w == u"saint")
            w = QStringLiteral("st");
        else if (w == u"sainte")
            w = QStringLiteral("ste");
    }
    if (words.size() > 2 && words[0] == u"city" && words[1] == u"of")
        words.remove(0, 2);
    if (words.size() > 1 && words.last() == u"city")
        words.removeLast();
    return words.join(QString());
}

std::vector<SelectedCity> selectCities(const TzTables& tz, const NpmSources& sources,
                                       const LocalizedNames& names, SelectionNotes& notes) {
    std::vector<Candidate> all = listedCities(tz, sources, names);
    const QStringList capitalsMissing = markListedCapitals(all, sources, tz);
    std::vector<Candidate> kept = keptCities(std::move(all), notes);
    addZoneCities(kept, tz, names, notes);
    addMissingCapitals(kept, capitalsMissing, tz, sources, notes);
    translateZoneNamedCities(kept, names);
    makeNamesUnique(kept, notes);
    std::vector<SelectedCity> result;
    for (Candidate& c : kept)
        result.push_back(std::move(c.city));
    return result;
}

} // namespace hrl::locations
