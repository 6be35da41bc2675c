/*
 * Fills the zone list, its strings and a per-country reference of offsets and abbreviations from
 * the cities' zone records. addTimeZoneTables() adds two fixed zones, gathers the distinct
 * abbreviations, names them, tells shared names apart and appends a zone for each. `uses` and
 * `zoneNamesOf` run in parallel and are joined by index, so neither may be reordered alone. A
 * zone's stored index is its position in tables.timeZones, which holds only if that list is empty
 * on entry.
 */
#include "LocationsTables.h"

#include "model/DefaultsKeys.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <map>
#include <tuple>

namespace hrl::locations {

namespace {

// The instant whose zone-to-name mapping names the zones.
const Date kNamingDate = Date::fromCivilUTC(2026, 1, 1);

// The values are stored in the zone records and also sort standard before daylight time at the
// same offset.
enum ZoneType { Standard = 0, Daylight = 1 };

// One abbreviation at one offset and of one type. The same letters elsewhere are a separate use:
// "IST" at 7200 and at 19800 seconds stay apart.
struct AbbreviationUse {
    QString abbreviation;
    int32_t offset = 0;
    ZoneType type = Standard;
    std::map<QString, int> zones;  // zone → cities using it
};

// Every abbreviation in use with its offset and type.
std::vector<AbbreviationUse> abbreviationsInUse(const std::vector<CityEntry>& entries) {
    // The key sorts by offset, type and abbreviation, which makes the order of the zone list
    // independent of the order of the cities.
    std::map<std::tuple<int32_t, int, QString>, AbbreviationUse> uses;
    auto note = [&](const QString& abbreviation, int32_t offset, ZoneType type, const QString& zone) {
        // Numeric names such as "+03" arrive here as "" and get no zone of their own.
        if (abbreviation.isEmpty())
            return;
        AbbreviationUse& u = uses[{offset, type, abbreviation}];
        u.abbreviation = abbreviation;
        u.offset = offset;
        u.type = type;
        ++u.zones[zone];
    };
    for (const CityEntry& e : entries) {
        // Each entry must have a record; it is dereferenced without a test here and in
        // addTimeZoneReference().
        const ZoneRecord& r = *e.record;
        note(r.standardAbbreviation, r.gmtDelta, Standard, r.zone);
        if (r.dstInfo.observes)
            note(r.daylightAbbreviation, r.gmtDelta + r.dstInfo.offset, Daylight, r.zone);
    }
    std::vector<AbbreviationUse> result;
    for (auto& [key, use] : uses)
        result.push_back(std::move(use));
    return result;
}

// The long standard or daylight name of the zone that uses the abbreviation most, among
// those ICU can name; the abbreviation itself when none can be named.
Translations zoneNames(const AbbreviationUse& use, const LocalizedNames& names) {
    std::vector<std::pair<QString, int>> zones(use.zones.begin(), use.zones.end());
    // The map delivers zones sorted by name and the stable sort keeps that order among equal city
    // counts, so a tie goes to the first by name.
    std::stable_sort(zones.begin(), zones.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const UTimeZoneNameType type = use.type == Daylight ? UTZNM_LONG_DAYLIGHT : UTZNM_LONG_STANDARD;
    for (const auto& [zone, count] : zones) {
        Translations t;
        for (const QString& language : kLanguages)
            t.insert(language, names.zoneName(zone, type, kNamingDate, language));
        // English alone decides whether a zone counts as named; in the accepted set other
        // languages may be empty.
        if (!t.value(QStringLiteral("en")).isEmpty())
            return t;
    }
    return {{QStringLiteral("en"), use.abbreviation}};
}

// The sign is written apart from the digits, because dividing -1800 by 3600 gives 0 and would lose
// it; the result is "UTC-00:30". Seconds below a full minute are dropped.
QString offsetText(int32_t seconds) {
    const int32_t a = std::abs(seconds);
    return QStringLiteral("UTC%1%2:%3")
        .arg(seconds < 0 ? u'-' : u'+')
        .arg(a / 3600, 2, 10, QChar(u'0'))
        .arg(a / 60 % 60, 2, 10, QChar(u'0'));
}

// The offset and both flags are stored only inside the Info data, while the other values get keys
// of their own.
Dict timeZoneRecord(const QString& name, const QString& abbreviation, int32_t offset, bool beats,
                    bool user, ZoneType type, qint64 index) {
    TimeZoneInfo info;
    info.location.gmtDelta = offset;
    info.beats = beats ? 1 : 0;
    info.user = user ? 1 : 0;
    Dict zone;
    zone.insert(field::TimeZone, name);
    zone.insert(field::Abbreviation, abbreviation);
    zone.insert(field::Info, Value::fromData(dataWithTimeZoneInfo(info)));
    zone.insert(field::Type, int(type));
    zone.insert(field::Index, index);
    return zone;
}

// Per country, the abbreviation most cities use at each offset ("" for numeric ones).
Dict referenceMap(const std::map<QString, std::map<QString, int>>& counts) {
    Dict map;
    for (const auto& [offset, abbreviations] : counts) {
        // At equal counts a real abbreviation beats the empty one: "" with 3 cities and "CET" with
        // 3 give "CET". Between two real ones the first in map order wins, as max_element keeps
        // the earliest maximum. An inner map has at least one element, because counting a city is
        // what creates it.
        const auto best = std::max_element(abbreviations.begin(), abbreviations.end(), [](const auto& a, const auto& b) {
            return a.second < b.second || (a.second == b.second && a.first.isEmpty() && !b.first.isEmpty());
        });
        map.insert(offset, best->first);
    }
    return map;
}

void addTimeZoneReference(LocationsTables& tables, const std::vector<CityEntry>& entries) {
    // The levels are country, offset in seconds as text, abbreviation and number of cities. The
    // offset is text because it becomes a Dict key.
    std::map<QString, std::map<QString, std::map<QString, int>>> standard, daylight;
    for (const CityEntry& e : entries) {
        const ZoneRecord& r = *e.record;
        ++standard[e.countryName][QString::number(r.gmtDelta)][r.standardAbbreviation];
        if (r.dstInfo.observes)
            ++daylight[e.countryName][QString::number(r.gmtDelta + r.dstInfo.offset)][r.daylightAbbreviation];
    }
    for (const auto& [country, counts] : standard) {
        Dict reference;
        reference.insert(field::STZ, referenceMap(counts));
        // A country without daylight time gets no DTZ key at all, rather than an empty map.
        if (const auto d = daylight.find(country); d != daylight.end())
            reference.insert(field::DTZ, referenceMap(d->second));
        tables.timeZoneReference.insert(country, reference);
    }
}

} // namespace

void addTimeZoneTables(LocationsTables& tables, const std::vector<CityEntry>& entries,
                       const LocalizedNames& names) {
    // The two built-in zones, which the editor cannot change or delete.
    Translations utc;
    for (const QString& language : kLanguages)
        utc.insert(language, names.zoneName(QStringLiteral("Etc/UTC"), UTZNM_LONG_STANDARD, kNamingDate, language));
    const Translations internetTime{{QStringLiteral("en"), QStringLiteral("Internet Time")}};
    // The fixed indexes 0 and 1 match the positions in the list; the zones from cities continue
    // from there.
    tables.timeZones.append(timeZoneRecord(utc.value(QStringLiteral("en")), QStringLiteral("UTC"), 0, false,
                                           false, Standard, 0));
    tables.timeZones.append(timeZoneRecord(internetTime.value(QStringLiteral("en")), QStringLiteral("BMT"), 3600,
                                           true, false, Standard, 1));
    addStrings(tables.strings, QStringLiteral("Time Zone"), utc);
    addStrings(tables.strings, QStringLiteral("Time Zone"), internetTime);
    addStrings(tables.strings, QStringLiteral("Abbreviation"), {{QStringLiteral("en"), QStringLiteral("UTC")}});
    addStrings(tables.strings, QStringLiteral("Abbreviation"), {{QStringLiteral("en"), QStringLiteral("BMT")}});

    std::vector<AbbreviationUse> uses = abbreviationsInUse(entries);
    std::vector<Translations> zoneNamesOf;
    for (const AbbreviationUse& use : uses)
        zoneNamesOf.push_back(zoneNames(use, names));
    // Zones are told apart by name and abbreviation; where ICU gives two of them one name
    // (Israel's and India's "IST" are distinct, two zones called "Gulf Standard Time" may
    // not be), the offset goes into the name.
    std::map<QString, int> nameUses;
    // Counting ends before any name is changed, so both of two zones that share a name get their
    // offset, not just the second.
    for (const Translations& t : zoneNamesOf)
        ++nameUses[t.value(QStringLiteral("en"))];
    for (std::size_t i = 0; i < uses.size(); ++i) {
        Translations& t = zoneNamesOf[i];
        if (nameUses[t.value(QStringLiteral("en"))] < 2)
            continue;
        // The note is made before the renaming, while `t` still holds the shared name.
        tables.notes.append(QStringLiteral("zone name \"%1\" is shared; %2 at %3 gets its offset")
                                .arg(t.value(QStringLiteral("en")), uses[i].abbreviation, offsetText(uses[i].offset)));
        // The suffix goes into every language although only English was compared: "Gulf Standard
        // Time" at 14400 becomes "Gulf Standard Time (UTC+04:00)".
        for (QString& text : t)
            text = QStringLiteral("%1 (%2)").arg(text, offsetText(uses[i].offset));
    }
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const AbbreviationUse& use = uses[i];
        // Without this test, cities on UTC would add a second UTC entry. Another abbreviation at
        // offset 0, such as "GMT", still gets its zone.
        if (use.abbreviation == u"UTC" && use.offset == 0)
            continue;  // the built-in zone
        // size() is read before the append and so equals the new zone's position; the first one
        // after the built-in pair gets 2.
        tables.timeZones.append(timeZoneRecord(zoneNamesOf[i].value(QStringLiteral("en")), use.abbreviation,
                                               use.offset, false, true, use.type, tables.timeZones.size()));
        addStrings(tables.strings, QStringLiteral("Time Zone"), zoneNamesOf[i]);
        addStrings(tables.strings, QStringLiteral("Abbreviation"), {{QStringLiteral("en"), use.abbreviation}});
    }
    // This counts from the entries instead of `uses`, since it needs the countries and also the
    // empty abbreviations that `uses` leaves out.
    addTimeZoneReference(tables, entries);
}

} // namespace hrl::locations
