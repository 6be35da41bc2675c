// Start-up repair of the locations tables: cities, time zones and DST rules.
#include "Preferences.h"

#include "DSTRules.h"
#include "DefaultsKeys.h"
#include "LocationRecords.h"
#include "LocationsBundle.h"
#include "LocalizedNameIndex.h"

#include "platform/bundles/Bundle.h"

#include <QRegularExpression>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace hrl {

Bundle* gLocationsBundle = nullptr;

namespace {

// The fields of a city as QString once: the repair reads them in each of thousands of records.
struct CityKeys {
    const QString city{field::City}, country{field::Country}, station{field::Station}, loc{field::Loc},
        stz{field::STZ}, dtz{field::DTZ}, dstInfo{field::DSTInfo}, dstInfo2{field::DSTInfo2},
        allYear{field::DSTAllYearRound};
};
const CityKeys& cityKeys() {
    static const CityKeys keys;
    return keys;
}

// A stored record's data value re-encoded at its exact size; nothing when it is not data.
std::optional<Value> exactData(const Value& v, QByteArray (*encode)(const QByteArray&)) {
    if (!v.isData())
        return std::nullopt;
    return Value::fromData(encode(v.data()));
}
QByteArray exactLoc(const QByteArray& d) { return dataWithMachineLoc(machineLoc(d)); }
QByteArray exactRule(const QByteArray& d) { return dataWithDSTInfo(dstInfo(d)); }
QByteArray exactZone(const QByteArray& d) { return dataWithTimeZoneInfo(timeZoneInfo(d)); }

// Sets `key` to `v` unless it holds it already: a record that needs no repair is not copied.
void keep(Dict& d, const QString& key, const Value& v) {
    const auto it = std::as_const(d).find(key);
    if (it == d.cend() || !(*it == v))
        d.insert(key, v);
}

// The DST fields a city and a named rule share: a rule, extra rules, the all-year flag.
void sanitizeRuleFields(Dict& r) {
    const CityKeys& k = cityKeys();
    if (r.contains(k.dstInfo)) {
        if (const auto rule = exactData(r.value(k.dstInfo), exactRule))
            keep(r, k.dstInfo, *rule);
        else
            r.remove(k.dstInfo);
    }
    if (r.contains(k.dstInfo2)) {
        Array extra;
        for (const Value& e : r.value(k.dstInfo2).array())
            if (const auto rule = exactData(e, exactRule))
                extra.append(*rule);
        if (r.value(k.dstInfo2).isArray() && !extra.isEmpty())
            keep(r, k.dstInfo2, extra);
        else
            r.remove(k.dstInfo2);
    }
    if (r.contains(k.allYear) && !r.value(k.allYear).isNumber())
        r.remove(k.allYear);
}

bool nonEmptyString(const Value& v) { return v.isString() && !v.string().isEmpty(); }

// A weather station's code: four capitals or digits. The common case is told without running
// the pattern, which decides the rest. Cities are checked on several threads: each has its own.
bool isStationCode(const QString& code) {
    thread_local const QRegularExpression station(QStringLiteral("^[A-Z0-9]{4}$"));
    const auto plain = [](QChar ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'); };
    if (code.size() == 4 && std::all_of(code.cbegin(), code.cend(), plain))
        return true;
    return station.match(code).hasMatch();
}

// A city as the program may use it, or nothing when it cannot be one. The tables may come
// from a hand-edited file or a downloaded update: every field is checked.
std::optional<Dict> sanitizedCity(const Value& v) {
    const CityKeys& k = cityKeys();
    Dict c = v.dict();
    if (!nonEmptyString(c.value(k.city)))
        return std::nullopt;
    const auto loc = exactData(c.value(k.loc), exactLoc);
    if (!loc)
        return std::nullopt;
    keep(c, k.loc, *loc);
    if (!c.value(k.country).isString())
        c.insert(k.country, "");
    const Value code = c.value(k.station);
    if (!(code.isString() && code.string().isEmpty()) && !isStationCode(code.string()))
        c.insert(k.station, "");
    for (const QString* zone : {&k.stz, &k.dtz})
        if (c.contains(*zone) && !c.value(*zone).isString())
            c.remove(*zone);
    sanitizeRuleFields(c);
    return c;
}

std::optional<Dict> sanitizedZone(const Value& v) {
    Dict z = v.dict();
    if (!nonEmptyString(z.value(field::TimeZone)))
        return std::nullopt;
    const auto info = exactData(z.value(field::Info), exactZone);
    if (!info)
        return std::nullopt;
    keep(z, field::Info, *info);
    if (!z.value(field::Abbreviation).isString())
        z.insert(field::Abbreviation, "");
    if (z.contains(field::Type) && !z.value(field::Type).isNumber())
        z.remove(field::Type);
    return z;
}

std::optional<Dict> sanitizedRule(const Value& v) {
    Dict r = v.dict();
    if (!nonEmptyString(r.value(field::Name)) || !r.value(field::DSTInfo).isData())
        return std::nullopt;
    sanitizeRuleFields(r);
    return r;
}

Array sanitized(std::span<const Value> records, std::optional<Dict> (*check)(const Value&)) {
    Array out;
    out.reserve(records.size());
    // A record the check left as it was stays the very value it was, so that the table
    // compares equal to the stored one at once and nothing is copied or freed.
    for (const Value& r : records)
        if (const auto d = check(r))
            out.append(r.isDict() && d->isSharedWith(r.dict()) ? r : Value(*d));
    return out;
}

// The bundle's table under `key`, each record checked; nothing when the bundle has none.
std::optional<Array> resourceTable(const Bundle& bundle, const QString& key, std::optional<Dict> (*check)(const Value&)) {
    const Value v = bundle.propertyListResource(key);
    if (!v.isArray())
        return std::nullopt;
    return sanitized(v.array(), check);
}

Value orNull(const std::optional<Array>& table) { return table ? Value(*table) : Value(); }

bool observes(const Dict& record) {
    return dstInfo(record.value(cityKeys().dstInfo).data()).observes != 0;
}

// Extra rules that disagree with the main one (observance, offset) or that do not give
// alternating transitions with it are dropped.
void checkExtraRules(const Dict& asRead, Dict& repaired) {
    const CityKeys& k = cityKeys();
    const Value extra = asRead.value(k.dstInfo2);
    if (extra.array().isEmpty())
        return;
    const DSTInfo main = dstInfo(asRead.value(k.dstInfo).data());
    const DSTInfo first = dstInfo(extra.at(0).data());
    if (main.observes != first.observes || main.offset != first.offset)
        repaired.remove(k.dstInfo2);
    else if (main.observes != 0 && !HRLValidateDSTInfo(extra, nullptr, main))
        repaired.remove(k.dstInfo2);
}

// The repairs of a city that look at nothing but the city itself, so that they can run ahead
// of the start with the check of the stored records: a year-round flag on a city that
// observes daylight saving time goes, and so do extra rules that disagree with the main one.
Value repairedAlone(const Value& entry) {
    const CityKeys& keys = cityKeys();
    const Dict& asRead = entry.dict();
    Dict c = asRead;
    if (asRead.contains(keys.allYear) && observes(asRead))
        c.remove(keys.allYear);
    checkExtraRules(asRead, c);
    return c.isSharedWith(asRead) ? entry : Value(c);
}

// Stored cities checked and repaired as far as they can be without the bundle.
void checkCities(std::span<const Value> stored, HRLPreferences::CheckedCities& out) {
    const CityKeys& keys = cityKeys();
    out.checked = sanitized(stored, sanitizedCity);
    for (qsizetype i = 0; i < out.checked.size(); ++i) {
        Value& entry = out.checked[i];
        entry = repairedAlone(entry);
        if (!entry.dict().contains(keys.stz) || !entry.dict().contains(keys.dtz))
            out.withoutZoneNames << i;
    }
}

// The start waits for the check of the thousands of stored cities: a long list is checked in
// parts at once, one each on a few threads.
HRLPreferences::CheckedCities checkedCities(const Array& stored) {
    constexpr size_t kPartSize = 750, kMostParts = 4;
    const std::span<const Value> all(stored.constData(), size_t(stored.size()));
    const size_t count = std::clamp<size_t>(all.size() / kPartSize, 1, kMostParts);
    std::vector<HRLPreferences::CheckedCities> parts(count);
    const auto checkPart = [&](size_t i) {
        const size_t from = all.size() * i / count, to = all.size() * (i + 1) / count;
        checkCities(all.subspan(from, to - from), parts[i]);
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back(checkPart, i);
        } catch (const std::system_error&) {
            checkPart(i);
        }
    }
    checkPart(0);
    for (std::thread& t : threads)
        t.join();
    HRLPreferences::CheckedCities out{stored, std::move(parts[0].checked), std::move(parts[0].withoutZoneNames)};
    for (size_t i = 1; i < count; ++i) {
        for (const qsizetype at : std::as_const(parts[i].withoutZoneNames))
            out.withoutZoneNames << out.checked.size() + at;
        out.checked.append(std::move(parts[i].checked));
    }
    return out;
}

// The bundle's cities, looked up by name, country and coordinates.
class ResourceCities {
public:
    ResourceCities(Array cities, const Bundle& bundle)
        : m_cities(std::move(cities)), m_names(m_cities, field::City, bundle),
          m_bundle(bundle) {}

    // The first city, in the bundle's order, whose name and country match by the localized
    // name comparison and whose latitude and longitude are those of `here`.
    const Value* find(const QString& name, const QString& country, const MachineLocation& here) const {
        for (const qsizetype i : m_names.matches(name)) {
            const Value& r = m_cities.at(i);
            const MachineLocation there = machineLoc(r.value(field::Loc).data());
            if (there.latitude == here.latitude && there.longitude == here.longitude &&
                HRLPreferences::_localizedStringIsEqual(country, r.value(field::Country).string(),
                                                        QStringLiteral("Country"), m_bundle))
                return &r;
        }
        return nullptr;
    }

private:
    Array m_cities;
    LocalizedNameIndex m_names;
    const Bundle& m_bundle;
};

// The bundle's "TimeZoneReference": per country, the zone abbreviations of its offsets.
class CountryReference {
public:
    explicit CountryReference(const Bundle& bundle) : m_bundle(bundle) {
        // The reference is a sorted map: of the keys naming one country, the first in key
        // order is taken.
        const Dict reference = bundle.propertyListResource(QStringLiteral("TimeZoneReference")).dict();
        for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
            const QString country = bundle.localizedString(it.key(), QStringLiteral("Country")).toCaseFolded();
            if (!m_byCountry.contains(country))
                m_byCountry.insert(country, it.value().dict());
        }
    }

    // The entry of a country given by its stored name.
    const Dict* find(const QString& country) const {
        const auto it = m_byCountry.constFind(m_bundle.localizedString(country, QStringLiteral("Country")).toCaseFolded());
        return it == m_byCountry.cend() ? nullptr : &it.value();
    }

private:
    const Bundle& m_bundle;
    QHash<QString, Dict> m_byCountry;
};

Bundle& locationsBundle() { return gLocationsBundle ? *gLocationsBundle : Bundle::mainBundle(); }

} // namespace

bool HRLPreferences::_updateLocations() {
    if (m_locationsEngine)
        return m_locationsEngine->updateLocations(*this);
    gLocationsBundle = &Bundle::mainBundle();
    return false;
}

void HRLPreferences::_loadDefaultValuesForKey(const QString& key, const Bundle& bundle) {
    const Value v = bundle.propertyListResource(key);
    setObject(key, v.isArray() ? v : Value());
}

namespace {
struct CitiesAhead {
    std::mutex mutex;
    std::condition_variable done;
    bool pending = false;
    std::optional<HRLPreferences::CheckedCities> result;
};
CitiesAhead& citiesAhead() {
    static CitiesAhead ahead;
    return ahead;
}

// Hands the result over unless the wait has ended already.
void finishCitiesAhead(std::optional<HRLPreferences::CheckedCities> result) {
    CitiesAhead& ahead = citiesAhead();
    {
        const std::lock_guard lock(ahead.mutex);
        if (!ahead.pending)
            return;
        ahead.result = std::move(result);
        ahead.pending = false;
    }
    ahead.done.notify_all();
}

} // namespace

std::function<void(const Dict&)> HRLPreferences::checkStoredCitiesAhead() {
    {
        CitiesAhead& ahead = citiesAhead();
        const std::lock_guard lock(ahead.mutex);
        ahead.pending = true;
        ahead.result.reset();
    }
    // Dropped without having run (no file was read ahead), the check ends the repair's wait.
    const std::shared_ptr<void> unblock(nullptr, [](void*) { finishCitiesAhead(std::nullopt); });
    return [unblock](const Dict& values) {
        const Value stored = values.value(QString(key::Cities));
        if (stored.isArray())
            finishCitiesAhead(checkedCities(stored.array()));
        else
            finishCitiesAhead(std::nullopt);
    };
}

std::optional<HRLPreferences::CheckedCities> HRLPreferences::takeStoredCitiesCheckedAhead() {
    CitiesAhead& ahead = citiesAhead();
    std::unique_lock lock(ahead.mutex);
    ahead.done.wait(lock, [&ahead] { return !ahead.pending; });
    return std::exchange(ahead.result, std::nullopt);
}

std::optional<Array> HRLPreferences::_validateCities() {
    const std::optional<CheckedCities> ahead = std::exchange(m_citiesCheckedAhead, std::nullopt);
    Bundle& bundle = locationsBundle();
    const Value stored = objectForKey(key::Cities);
    if (!stored.isArray()) {
        setObject(key::Cities, orNull(resourceTable(bundle, key::Cities, sanitizedCity)));
        return std::nullopt;
    }
    const Array original = stored.array();
    CheckedCities checked = ahead && ahead->stored.isSharedWith(original) ? *ahead : checkedCities(original);
    Array& cities = checked.checked;

    std::optional<ResourceCities> resource;
    std::optional<CountryReference> reference;
    // What is left needs the bundle: the zone names of cities stored without them.
    for (const qsizetype i : std::as_const(checked.withoutZoneNames)) {
        Value& entry = cities[i];
        const Dict asRead = entry.dict();
        Dict c = asRead;
        if (!resource)
            resource.emplace(resourceTable(bundle, key::Cities, sanitizedCity).value_or(Array()), bundle);
        const MachineLocation here = machineLoc(c.value(field::Loc).data());
        if (const Value* match = resource->find(c.value(field::City).string(), c.value(field::Country).string(), here)) {
            for (const QLatin1String k : {field::STZ, field::DTZ})
                if (!c.contains(k) && match->value(k).isString())
                    c.insert(k, match->value(k));
        } else {
            if (!reference)
                reference.emplace(bundle);
            if (const Dict* entryRef = reference->find(c.value(field::Country).string())) {
                const qint64 gmtDelta = here.gmtDelta;
                const Value stz = entryRef->value(field::STZ).value(QString::number(gmtDelta));
                if (!c.contains(field::STZ) && stz.isString())
                    c.insert(field::STZ, stz);
                const bool dst = observes(asRead) || asRead.value(field::DSTAllYearRound).boolValue();
                const qint64 daylight = gmtDelta + dstInfo(asRead.value(field::DSTInfo).data()).offset;
                const Value dtz = entryRef->value(field::DTZ).value(QString::number(daylight));
                if (dst && !c.contains(field::DTZ) && dtz.isString())
                    c.insert(field::DTZ, dtz);
            }
        }
        for (const QLatin1String k : {field::STZ, field::DTZ})
            if (!c.contains(k))
                c.insert(k, "");
        entry = c;
    }
    if (cities != original)
        setArray(key::Cities, cities);
    return cities;
}

std::optional<Array> HRLPreferences::_validateTimeZones() {
    Bundle& bundle = locationsBundle();
    const Value stored = objectForKey(key::TimeZones);
    if (!stored.isArray()) {
        setObject(key::TimeZones, orNull(resourceTable(bundle, key::TimeZones, sanitizedZone)));
        return std::nullopt;
    }
    const Array original = stored.array();
    Array zones = sanitized(original, sanitizedZone);
    std::optional<Array> resourceZones;
    std::optional<LocalizedNameIndex> resourceNames;
    std::optional<Array> daylightWords;
    for (Value& entry : zones) {
        if (entry.dict().contains(field::Type))
            continue;
        Dict z = entry.dict();
        if (!resourceZones) {
            resourceZones = resourceTable(bundle, key::TimeZones, sanitizedZone).value_or(Array());
            resourceNames.emplace(*resourceZones, field::TimeZone, bundle);
        }
        const Value* match = nullptr;
        for (const qsizetype i : resourceNames->matches(z.value(field::TimeZone).string())) {
            const Value& r = resourceZones->at(i);
            if (_localizedStringIsEqual(z.value(field::Abbreviation).string(), r.value(field::Abbreviation).string(),
                                        field::Abbreviation, bundle)) {
                match = &r;
                break;
            }
        }
        if (match && match->value(field::Type).isNumber()) {
            z.insert(field::Type, match->value(field::Type));
        } else {
            if (!daylightWords)
                daylightWords = Bundle::mainBundle().propertyListResource(QStringLiteral("DaylightTimeZone")).array();
            const QString name = bundle.localizedString(z.value(field::TimeZone).string(), field::TimeZone);
            const bool daylight = std::any_of(daylightWords->cbegin(), daylightWords->cend(), [&](const Value& w) {
                return w.isString() && !w.string().isEmpty() && name.contains(w.string(), Qt::CaseInsensitive);
            });
            z.insert(field::Type, daylight ? 1 : 0);
        }
        if (!z.isSharedWith(entry.dict()))
            entry = z;
    }
    if (zones != original)
        setArray(key::TimeZones, zones);
    return zones;
}

void HRLPreferences::_validateDSTRules() {
    const std::optional<Array> rules = dstRules();
    if (!rules) {
        if (const auto resource = resourceTable(locationsBundle(), key::DSTRules, sanitizedRule))
            saveDSTRules(*resource);
        return;
    }
    // Numbered in the order they are stored in, so that the next start finds the same numbers.
    Array repaired = dstRulesInStoredOrder(sanitized(*rules, sanitizedRule));
    for (qsizetype i = 0; i < repaired.size(); ++i) {
        const Dict asRead = repaired[i].dict();
        Dict r = asRead;
        keep(r, field::Index, qint64(i));
        checkExtraRules(asRead, r);
        if (!r.isSharedWith(asRead))
            repaired[i] = r;
    }
    saveDSTRules(repaired);
}

} // namespace hrl
