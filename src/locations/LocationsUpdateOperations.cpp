/*
 * Applies update records, one at a time, to the city, time zone and DST rule tables and logs what
 * each one did. The tables are working copies, loaded on first use and handed back by the take
 * methods, while clocks, converter choices, meeting planners and favourites are written to the
 * preferences at once. Those settings refer to cities and time zones by array position, so
 * removing a row means moving the stored positions in the same step. A replace record either
 * rewrites the old rows in place or, when the new place is already in the table, merges them into
 * that row.
 */
#include "LocationsUpdateOperations.h"

#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <algorithm>

namespace hrl {

namespace {

// Belongs to the update record only: it selects the operation and is removed before a record is
// stored as a row.
const QString kOperation = QStringLiteral("Operation");
// Key of log items, not of table rows; addItem may raise it later from false to true.
const QString kInUse = QStringLiteral("InUse");
const QString kCityTable = QStringLiteral("City"), kCountryTable = QStringLiteral("Country"),
              kZoneTable = QStringLiteral("Time Zone"),
              kAbbreviationTable = QStringLiteral("Abbreviation"),
              kRuleTable = QStringLiteral("DSTRule");

QString str(const Dict& d, const QString& key) {
    return d.value(key).string();
}

bool sameName(const QString& a, const QString& b, const QString& table, const Bundle& bundle) {
    return HRLPreferences::_localizedStringIsEqual(a, b, table, bundle);
}

// City and country must both match, each compared through its own string table.
bool cityNamesMatch(const Dict& a, const QString& city, const QString& country,
                    const Bundle& bundle) {
    return sameName(str(a, field::City), city, kCityTable, bundle) &&
           sameName(str(a, field::Country), country, kCountryTable, bundle);
}

bool cityNamesMatch(const Dict& a, const Dict& b, const Bundle& bundle) {
    return cityNamesMatch(a, str(b, field::City), str(b, field::Country), bundle);
}

bool zoneNamesMatch(const Dict& a, const QString& zone, const QString& abbreviation,
                    const Bundle& bundle) {
    return sameName(str(a, field::TimeZone), zone, kZoneTable, bundle) &&
           sameName(str(a, field::Abbreviation), abbreviation, kAbbreviationTable, bundle);
}

bool zoneNamesMatch(const Dict& a, const Dict& b, const Bundle& bundle) {
    return zoneNamesMatch(a, str(b, field::TimeZone), str(b, field::Abbreviation), bundle);
}

// Both coordinates must be exactly equal as stored integers; there is no tolerance, so a city
// whose position differs by one unit counts as a different place.
bool locationsMatch(const Dict& a, qint32 latitude, qint32 longitude) {
    const MachineLocation l = machineLoc(a.value(field::Loc).data());
    return l.latitude == latitude && l.longitude == longitude;
}

bool locationsMatch(const Dict& a, const Dict& b) {
    const MachineLocation l = machineLoc(b.value(field::Loc).data());
    return locationsMatch(a, l.latitude, l.longitude);
}

// "DSTInfo2" and "DSTAllYearRound" as the record has them.
void copyOrRemove(Dict& target, const Dict& record, std::initializer_list<QLatin1String> keys) {
    for (const QLatin1String k : keys) {
        // A key missing from the record is deleted from the target, so that an old second DST
        // period or all-year flag does not survive an update that no longer has it.
        if (record.contains(k))
            target.insert(k, record.value(k));
        else
            target.remove(k);
    }
}

// Unlike copyOrRemove, this inserts every listed key even when the record lacks it, so it is meant
// for fields that the record is expected to carry.
void copyFields(Dict& target, const Dict& record, std::initializer_list<QLatin1String> keys) {
    for (const QLatin1String k : keys)
        target.insert(k, record.value(k));
}

// A number from a replace record's old location: a decimal integer cut to its low 32 bits.
std::optional<qint32> fixedPointWord(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Accepts a word written as signed or unsigned: 4294967295 has the low bits 0xffffffff and
    // becomes -1, the same as the text "-1".
    return qint32(quint32(quint64(v) & 0xffffffffu));
}

QString localized(const Bundle& bundle, const QString& name, const QString& table) {
    return bundle.localizedString(name, table);
}

// Log items hold names already localized through the given bundle, whereas table rows keep the
// record's own strings.
Dict cityItem(const Dict& record, const Bundle& bundle) {
    return Dict{
        {QString(field::City), localized(bundle, str(record, field::City), kCityTable)},
        {QString(field::Country), localized(bundle, str(record, field::Country), kCountryTable)}};
}

Dict zoneItem(const Dict& record, const Bundle& bundle) {
    return Dict{
        {QString(field::TimeZone), localized(bundle, str(record, field::TimeZone), kZoneTable)},
        {QString(field::Abbreviation),
         localized(bundle, str(record, field::Abbreviation), kAbbreviationTable)}};
}

// Renumbers one stored position; true when it changed.
bool renumbered(qint64& index, qint64 m, qint64 p) {
    // Describes the removal of row m with its references handed to p, where p is the position
    // after the removal. With m = 2 and a target row that moves from 5 to 4, p is 4: index 2
    // becomes 4, 5 becomes 4, 7 becomes 6 and 1 stays. An index equal to m reports true even when
    // p equals m, which lets mergeClocksOf still rewrite that clock.
    if (index == m) {
        index = p;
        return true;
    }
    if (index > m) {
        --index;
        return true;
    }
    return false;
}

// A list of positions renumbered; a changed list keeps only the last of its entries for p.
std::optional<Array> renumberedList(const Array& list, qint64 m, qint64 p) {
    bool changed = false;
    QList<qint64> values;
    for (const Value& v : list) {
        qint64 i = v.integerValue();
        // The call must run for every entry, which |= ensures; a short-circuiting || would stop
        // renumbering after the first change.
        changed |= renumbered(i, m, p);
        values << i;
    }
    if (!changed)
        return std::nullopt;
    // After a merge the list can name p twice. With m = 2 and p = 4, the list 5, 2, 1, 7 becomes
    // 4, 4, 1, 6 and is returned as 4, 1, 6. If p does not occur, last is -1 and nothing is
    // dropped.
    const qsizetype last = values.lastIndexOf(p);
    Array out;
    for (qsizetype k = 0; k < values.size(); ++k)
        if (values[k] != p || k == last)
            out.append(values[k]);
    return out;
}

} // namespace

LocationsUpdateOperations::LocationsUpdateOperations(HRLPreferences& preferences, LogData& logData)
    : m_preferences(preferences), m_log(logData) {}

// Loads the stored cities once and gives the items UUIDs, by which the log tells rows apart while
// positions shift. Later calls return the same working copy, so changes build up across records.
Array& LocationsUpdateOperations::cities() {
    if (!m_cities)
        m_cities = HRLPreferences::_addUUIDToItems(m_preferences.arrayForKey(key::Cities));
    return *m_cities;
}

Array& LocationsUpdateOperations::timeZones() {
    if (!m_timeZones)
        m_timeZones = HRLPreferences::_addUUIDToItems(m_preferences.arrayForKey(key::TimeZones));
    return *m_timeZones;
}

// Missing rules count as an empty table, so a rule can be added even when none are stored.
Array& LocationsUpdateOperations::rules() {
    if (!m_rules)
        m_rules = HRLPreferences::_addUUIDToItems(m_preferences.dstRules().value_or(Array()));
    return *m_rules;
}

// Empty when no record needed the table, so the caller can tell an unloaded table from an empty
// one. A value means that the table was loaded, not that it changed. The UUIDs are stripped from
// the result, and the working copy stays in place.
std::optional<Array> LocationsUpdateOperations::takeCities() const {
    return m_cities ? std::optional(HRLPreferences::_removeUUIDFromItems(*m_cities)) : std::nullopt;
}
std::optional<Array> LocationsUpdateOperations::takeTimeZones() const {
    return m_timeZones ? std::optional(HRLPreferences::_removeUUIDFromItems(*m_timeZones))
                       : std::nullopt;
}
std::optional<Array> LocationsUpdateOperations::takeRules() const {
    return m_rules ? std::optional(HRLPreferences::_removeUUIDFromItems(*m_rules)) : std::nullopt;
}

// Maps an operation to the key of its log wording; an empty string means that the kind has no such
// operation. "D" counts only for rules, and replacement is recognised by its first letter because
// the old names follow in the same string.
QString LocationsUpdateOperations::detailKey(const QString& kind, const Dict& record) {
    const QString op = str(record, kOperation);
    if (op == QLatin1String("E"))
        return QStringLiteral("Editing");
    if (op == QLatin1String("A"))
        return QStringLiteral("Adding");
    if (kind == key::DSTRules)
        return op == QLatin1String("D") ? QStringLiteral("Deleting") : QString();
    return op.startsWith(QLatin1Char('R')) ? QStringLiteral("Replacing") : QString();
}

// Takes the names from one bundle and the formats that join them from the other. A missing country
// or abbreviation leaves the first name alone, without the format, and a kind other than cities or
// time zones is treated as a rule.
QString LocationsUpdateOperations::displayName(const QString& kind, const Dict& record,
                                               const Bundle& bundle, const Bundle& strings) {
    if (kind == key::Cities) {
        const QString city = localized(bundle, str(record, field::City), kCityTable);
        if (str(record, field::Country).isEmpty())
            return city;
        return formatText(strings.localizedString(QStringLiteral("CityCountry")),
                          {city, localized(bundle, str(record, field::Country), kCountryTable)});
    }
    if (kind == key::TimeZones) {
        const QString zone = localized(bundle, str(record, field::TimeZone), kZoneTable);
        if (str(record, field::Abbreviation).isEmpty())
            return zone;
        return formatText(
            strings.localizedString(QStringLiteral("TimeZoneAbbreviation")),
            {zone, localized(bundle, str(record, field::Abbreviation), kAbbreviationTable)});
    }
    return localized(bundle, str(record, field::Name), kRuleTable);
}

// Picks the handler by kind and operation. False means that the pair is unknown, and no table has
// been loaded or changed then. True means only that a handler ran: a replace record with the wrong
// number of parts, for example, returns true and changes nothing.
bool LocationsUpdateOperations::apply(const QString& kind, const Dict& record,
                                      const Bundle& bundle) {
    const QString op = str(record, kOperation);
    const bool replace = op.startsWith(QLatin1Char('R'));
    if (kind == key::Cities) {
        if (op == QLatin1String("A"))
            addCity(record, bundle);
        else if (op == QLatin1String("E"))
            editCity(record, bundle);
        else if (replace)
            replaceCity(record, bundle);
        else
            return false;
    } else if (kind == key::TimeZones) {
        if (op == QLatin1String("A"))
            addTimeZone(record, bundle);
        else if (op == QLatin1String("E"))
            editTimeZone(record, bundle);
        else if (replace)
            replaceTimeZone(record, bundle);
        else
            return false;
    } else if (kind == key::DSTRules) {
        if (op == QLatin1String("A"))
            addRule(record, bundle);
        else if (op == QLatin1String("E"))
            editRule(record, bundle);
        else if (op == QLatin1String("D"))
            deleteRule(record, bundle);
        else
            return false;
    } else {
        return false;
    }
    return true;
}

// Keeps one item per UUID in a log list. If a row is logged again in the same list, the first item
// stays as it is, except that its in-use mark can rise from false to true; it never falls back.
void LocationsUpdateOperations::addItem(const Dict& item, Array& list) {
    const QString uuid = str(item, field::UUID);
    for (Value& held : list) {
        if (held.value(field::UUID).string() != uuid)
            continue;
        if (item.value(kInUse).boolValue() && !held.value(kInUse).boolValue())
            held = withValue(held.dict(), kInUse, true);
        return;
    }
    list.append(item);
}

// ---- Cities ----

void LocationsUpdateOperations::addCity(const Dict& record, const Bundle& bundle) {
    // Three outcomes: a row with the same names and location is edited, a row that shares only the
    // names or only the location blocks the addition, and otherwise the city is appended.
    Array& table = cities();
    bool namesFound = false;
    for (const Value& c : table) {
        if (!cityNamesMatch(c.dict(), record, bundle))
            continue;
        if (locationsMatch(c.dict(), record)) {
            // editCity handles all matching rows by itself and changes this same table, so the
            // scan has to end here.
            editCity(record, bundle);
            return;
        }
        // Only remembered, because a later row may still match in both names and location and turn
        // the addition into an edit.
        namesFound = true;
    }
    if (namesFound || std::any_of(table.cbegin(), table.cend(),
                                  [&](const Value& c) { return locationsMatch(c.dict(), record); }))
        return;
    Dict added = record;
    added.remove(kOperation);
    // The Index field is a number stored in the row and is separate from the array position that
    // clocks and lists refer to.
    added.insert(field::Index, HRLFirstFreeIndex(table));
    added.insert(field::UUID, HRLPreferences::_newUUID());
    table.append(added);
    Dict item = cityItem(record, bundle);
    item.insert(field::UUID, added.value(field::UUID));
    item.insert(kInUse, false);
    addItem(item, m_log[logkey::AddedCities]);
}

// Updates the row's location and DST data and repeats them in the clocks set to this city, since
// clocks hold their own copies. The position i must be valid in the working table.
void LocationsUpdateOperations::editCityAt(qsizetype i, const Dict& record, const Bundle& bundle) {
    Dict c = cities()[i].dict();
    copyFields(c, record, {field::Loc, field::STZ, field::DTZ, field::DSTInfo});
    copyOrRemove(c, record, {field::DSTInfo2, field::DSTAllYearRound});
    cities()[i] = c;
    Dict item = cityItem(record, bundle);
    item.insert(field::UUID, c.value(field::UUID));
    item.insert(kInUse, m_preferences._isCityInUse(i));
    addItem(item, m_log[logkey::EditedCities]);
    Array clocks = m_preferences.clocks();
    for (Value& clock : clocks) {
        // Index alone is ambiguous: a clock set to time zone 3 has the same number as one set to
        // city 3, and IsCityIndex tells them apart.
        if (!clock.value(field::IsCityIndex).boolValue() ||
            clock.value(field::Index).integerValue() != i)
            continue;
        Dict d = clock.dict();
        copyFields(d, record, {field::Loc, field::STZ, field::DTZ, field::DSTInfo});
        copyOrRemove(d, record, {field::DSTInfo2, field::DSTAllYearRound});
        clock = d;
    }
    m_preferences.setArray(key::Clocks, clocks);
}

// Edits every row with the record's names and location, duplicates included; without a match
// nothing happens. Editing during the scan is fine because editCityAt neither adds nor removes
// rows.
void LocationsUpdateOperations::editCity(const Dict& record, const Bundle& bundle) {
    for (qsizetype i = 0; i < cities().size(); ++i)
        if (cityNamesMatch(cities()[i].dict(), record, bundle) &&
            locationsMatch(cities()[i].dict(), record))
            editCityAt(i, record, bundle);
}

void LocationsUpdateOperations::replaceCity(const Dict& record, const Bundle& bundle) {
    // The operation reads R;country;city;latitude;longitude, with the old country before the old
    // city. A "-" as country takes both old names from the record, and a "-" as latitude takes
    // both old coordinates. So "R;-;-;100;-200" looks for the record's own names at latitude word
    // 100 and longitude word -200.
    const QStringList parts = str(record, kOperation).split(QLatin1Char(';'));
    if (parts.size() != 5)
        return;
    QString oldCountry = parts[1], oldCity = parts[2];
    if (oldCountry == QLatin1String("-")) {
        oldCountry = str(record, field::Country);
        oldCity = str(record, field::City);
    }
    const MachineLocation own = machineLoc(record.value(field::Loc).data());
    qint32 oldLatitude = own.latitude, oldLongitude = own.longitude;
    if (parts[3] != QLatin1String("-")) {
        const auto lat = fixedPointWord(parts[3]), lon = fixedPointWord(parts[4]);
        // An unreadable coordinate drops the whole record while the table and the clocks are still
        // untouched.
        if (!lat || !lon)
            return;
        oldLatitude = *lat;
        oldLongitude = *lon;
    }

    // The first row that already holds the new city becomes p, the row that takes over all
    // references; further matches are refreshed as well.
    std::optional<qint64> p;
    for (qsizetype i = 0; i < cities().size(); ++i) {
        if (cityNamesMatch(cities()[i].dict(), record, bundle) &&
            locationsMatch(cities()[i].dict(), record)) {
            editCityAt(i, record, bundle);
            if (!p)
                p = i;
        }
    }
    // Collects the positions of the old city in ascending order, which the backward walk below
    // relies on. The row p is left out because the old and new descriptions can be identical, and
    // it would then be merged into itself. While p is empty, the comparison excludes no row.
    QList<qint64> old;
    for (qsizetype i = 0; i < cities().size(); ++i)
        if (i != p && cityNamesMatch(cities()[i].dict(), oldCity, oldCountry, bundle) &&
            locationsMatch(cities()[i].dict(), oldLatitude, oldLongitude))
            old << i;
    if (old.isEmpty())
        return;

    MachineLocation oldLoc;
    oldLoc.latitude = oldLatitude;
    oldLoc.longitude = oldLongitude;
    // The item shows the new names beside the old ones, but its UUID is that of the old row that
    // was rewritten or removed.
    const auto replacedItem = [&](const Dict& city, bool inUse) {
        Dict item = cityItem(record, bundle);
        item.insert(field::Loc, record.value(field::Loc));
        item.insert(QStringLiteral("OldCity"), localized(bundle, oldCity, kCityTable));
        item.insert(QStringLiteral("OldCountry"), localized(bundle, oldCountry, kCountryTable));
        item.insert(QStringLiteral("OldLoc"), Value::fromData(dataWithMachineLoc(oldLoc)));
        item.insert(field::UUID, city.value(field::UUID));
        item.insert(kInUse, inUse);
        addItem(item, m_log[logkey::ReplacedCities]);
    };
    // Brings a clock that pointed at an old row in line with the new city. Its Index is left
    // alone; mergeClocksOf sets that where rows move.
    const auto clockWithRecord = [&](Dict clock) {
        copyFields(clock, record,
                   {field::City, field::Loc, field::STZ, field::DTZ, field::DSTInfo});
        copyOrRemove(clock, record, {field::DSTInfo2, field::DSTAllYearRound});
        return clock;
    };

    // The new city has no row yet, so the old rows take on its data where they are. No position
    // moves, and only the clocks on those rows need new contents.
    if (!p) {
        for (const qint64 m : old) {
            Dict c = cities()[m].dict();
            copyFields(
                c, record,
                {field::City, field::Country, field::Loc, field::STZ, field::DTZ, field::DSTInfo});
            copyOrRemove(c, record, {field::DSTInfo2, field::DSTAllYearRound});
            cities()[m] = c;
            replacedItem(c, m_preferences._isCityInUse(m));
            refreshClocksOf(true, m, clockWithRecord);
        }
        return;
    }

    // Goes from the highest position down so that the positions still waiting in the list stay
    // valid. With p = 4 and old rows 1 and 6, removing 6 leaves p at 4 and moves index 7 to 6;
    // removing 1 then makes p 3, and indexes 1 and 4 both become 3.
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        const qint64 m = *it;
        // Must be asked before the merge: afterwards the references to m have moved to p, and the
        // number m stands for the row that followed.
        const bool inUse = m_preferences._isCityInUse(m);
        // The merge and the renumbering expect p as it will be once row m is gone.
        if (*p > m)
            --*p;
        mergeClocksOf(true, m, *p, clockWithRecord);
        renumber(true, m, *p);
        const Dict removed = cities()[m].dict();
        cities().removeAt(m);
        replacedItem(removed, inUse);
    }
}

// Rewrites the clocks on row m without changing their position, for the case where the row stays
// in place.
void LocationsUpdateOperations::refreshClocksOf(bool cityTable, qint64 m,
                                                const ClockRewrite& rewrite) {
    Array clocks = m_preferences.clocks();
    for (Value& clock : clocks)
        if (clock.value(field::IsCityIndex).boolValue() == cityTable &&
            clock.value(field::Index).integerValue() == m)
            clock = rewrite(clock.dict());
    m_preferences.setArray(key::Clocks, clocks);
}

// Moves the clocks of one table for the removal of row m. Clocks that pointed at m also get the
// new contents, while those on later rows only have their index lowered. It must run exactly once
// per removed row, as a second run would shift the indexes again.
void LocationsUpdateOperations::mergeClocksOf(bool cityTable, qint64 m, qint64 p,
                                              const ClockRewrite& rewrite) {
    Array clocks = m_preferences.clocks();
    for (Value& clock : clocks) {
        if (clock.value(field::IsCityIndex).boolValue() != cityTable)
            continue;
        qint64 index = clock.value(field::Index).integerValue();
        // Noted before renumbered changes the index, since afterwards a clock from m looks the
        // same as one that was on p already.
        const bool merged = index == m;
        if (!renumbered(index, m, p))
            continue;
        Dict d = merged ? rewrite(clock.dict()) : clock.dict();
        d.insert(field::Index, index);
        clock = d;
    }
    m_preferences.setArray(key::Clocks, clocks);
}

// Does for the converters, planners and favourites what mergeClocksOf does for clocks, so both
// calls belong to each removal and need the same m and p.
void LocationsUpdateOperations::renumber(bool cityTable, qint64 m, qint64 p) {
    const QString contents = cityTable ? QString(key::Cities) : QString(key::TimeZones);
    for (const auto& [table, indexKey] :
         {std::pair{key::LeftTimeConverterTable, key::LeftTimeConverterIndex},
          std::pair{key::RightTimeConverterTable, key::RightTimeConverterIndex}}) {
        // A converter's index counts only while that side shows the table being renumbered; a side
        // with other contents, or without a stored index, is left as it is.
        if (m_preferences.dictForKey(table).value(field::Contents).string() != contents ||
            !m_preferences.hasKey(indexKey))
            continue;
        qint64 index = m_preferences.integerForKey(indexKey);
        if (renumbered(index, m, p))
            m_preferences.setInteger(indexKey, index);
    }
    // Planner lists and favourites hold city positions only, so removing a time zone does not
    // affect them.
    if (!cityTable)
        return;
    Array planners = m_preferences.arrayForKey(key::MeetingPlanners);
    bool plannersChanged = false;
    for (Value& planner : planners) {
        // No list comes back when no position moved, so untouched planners keep their contents and
        // the setting is written only after a real change.
        if (const auto list = renumberedList(planner.value(field::CityIndexes).array(), m, p)) {
            planner = withValue(planner.dict(), field::CityIndexes, *list);
            plannersChanged = true;
        }
    }
    if (plannersChanged)
        m_preferences.setArray(key::MeetingPlanners, planners);
    if (const auto favourites =
            renumberedList(m_preferences.arrayForKey(key::FavoriteCities), m, p))
        m_preferences.setArray(key::FavoriteCities, *favourites);
}

// ---- Time zones ----

void LocationsUpdateOperations::addTimeZone(const Dict& record, const Bundle& bundle) {
    // Matching names alone turn the addition into an edit; unlike a city, a time zone has no
    // separate location check.
    Array& table = timeZones();
    if (std::any_of(table.cbegin(), table.cend(),
                    [&](const Value& z) { return zoneNamesMatch(z.dict(), record, bundle); })) {
        editTimeZone(record, bundle);
        return;
    }
    Dict added = record;
    added.remove(kOperation);
    added.insert(field::Index, HRLFirstFreeIndex(table));
    added.insert(field::UUID, HRLPreferences::_newUUID());
    table.append(added);
    Dict item = zoneItem(record, bundle);
    item.insert(field::UUID, added.value(field::UUID));
    item.insert(kInUse, false);
    addItem(item, m_log[logkey::AddedTimeZones]);
}

// Updates the row's Info and Type and passes the effect on to the clocks set to it. Clocks do not
// store Info itself but the location and the beats flag taken from it, so it is decoded once
// before the loop.
void LocationsUpdateOperations::editTimeZoneAt(qsizetype i, const Dict& record,
                                               const Bundle& bundle) {
    Dict z = timeZones()[i].dict();
    copyFields(z, record, {field::Info, field::Type});
    timeZones()[i] = z;
    Dict item = zoneItem(record, bundle);
    item.insert(field::UUID, z.value(field::UUID));
    item.insert(kInUse, m_preferences._isTimeZoneInUse(i));
    addItem(item, m_log[logkey::EditedTimeZones]);
    const TimeZoneInfo info = timeZoneInfo(record.value(field::Info).data());
    Array clocks = m_preferences.clocks();
    for (Value& clock : clocks) {
        // Skips clocks set to a city, whose index may happen to be the same number.
        if (clock.value(field::IsCityIndex).boolValue() ||
            clock.value(field::Index).integerValue() != i)
            continue;
        Dict d = clock.dict();
        d.insert(field::Loc, Value::fromData(dataWithMachineLoc(info.location)));
        d.insert(field::UseBeats, info.beats != 0);
        clock = d;
    }
    m_preferences.setArray(key::Clocks, clocks);
}

void LocationsUpdateOperations::editTimeZone(const Dict& record, const Bundle& bundle) {
    for (qsizetype i = 0; i < timeZones().size(); ++i)
        if (zoneNamesMatch(timeZones()[i].dict(), record, bundle))
            editTimeZoneAt(i, record, bundle);
}

void LocationsUpdateOperations::replaceTimeZone(const Dict& record, const Bundle& bundle) {
    const QStringList parts = str(record, kOperation).split(QLatin1Char(';'));
    // Expects R;old zone;old abbreviation. There is no "-" shorthand as for cities: a "-" here is
    // compared as a name.
    if (parts.size() != 3)
        return;
    const QString oldZone = parts[1], oldAbbreviation = parts[2];
    std::optional<qint64> p;
    for (qsizetype i = 0; i < timeZones().size(); ++i) {
        if (zoneNamesMatch(timeZones()[i].dict(), record, bundle)) {
            editTimeZoneAt(i, record, bundle);
            if (!p)
                p = i;
        }
    }
    QList<qint64> old;
    // As for cities, the surviving row is excluded, and the positions come out in ascending order.
    for (qsizetype i = 0; i < timeZones().size(); ++i)
        if (i != p && zoneNamesMatch(timeZones()[i].dict(), oldZone, oldAbbreviation, bundle))
            old << i;
    if (old.isEmpty())
        return;
    const TimeZoneInfo info = timeZoneInfo(record.value(field::Info).data());
    const auto replacedItem = [&](const Dict& zone, bool inUse) {
        Dict item = zoneItem(record, bundle);
        item.insert(QStringLiteral("OldTimeZone"), localized(bundle, oldZone, kZoneTable));
        item.insert(QStringLiteral("OldAbbreviation"),
                    localized(bundle, oldAbbreviation, kAbbreviationTable));
        item.insert(field::UUID, zone.value(field::UUID));
        item.insert(kInUse, inUse);
        addItem(item, m_log[logkey::ReplacedTimeZones]);
    };
    const auto clockWithRecord = [&](Dict clock) {
        // A clock set to a time zone carries the abbreviation in its City field, so a replacement
        // has to renew that too.
        clock.insert(field::City, record.value(field::Abbreviation));
        clock.insert(field::Loc, Value::fromData(dataWithMachineLoc(info.location)));
        clock.insert(field::UseBeats, info.beats != 0);
        return clock;
    };
    // Without a row for the new zone, the old rows are renamed in place and no stored position
    // changes.
    if (!p) {
        for (const qint64 m : old) {
            Dict z = timeZones()[m].dict();
            copyFields(z, record, {field::TimeZone, field::Abbreviation, field::Info, field::Type});
            timeZones()[m] = z;
            replacedItem(z, m_preferences._isTimeZoneInUse(m));
            refreshClocksOf(false, m, clockWithRecord);
        }
        return;
    }
    // Same backward merge as in replaceCity. With p = 1 and old rows 0 and 3, removing 3 leaves p
    // at 1; removing 0 makes p 0, so clocks on row 0 keep their index but still get the new
    // contents, and clocks on row 1 move to 0.
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        const qint64 m = *it;
        const bool inUse = m_preferences._isTimeZoneInUse(m);
        if (*p > m)
            --*p;
        mergeClocksOf(false, m, *p, clockWithRecord);
        renumber(false, m, *p);
        const Dict removed = timeZones()[m].dict();
        timeZones().removeAt(m);
        replacedItem(removed, inUse);
    }
}

// ---- DST rules ----

void LocationsUpdateOperations::addRule(const Dict& record, const Bundle& bundle) {
    // Rules are identified by name alone, so adding a name that exists edits the rule instead of
    // creating a second one.
    Array& table = rules();
    const QString name = str(record, field::Name);
    if (std::any_of(table.cbegin(), table.cend(), [&](const Value& r) {
            return sameName(r.value(field::Name).string(), name, kRuleTable, bundle);
        })) {
        editRule(record, bundle);
        return;
    }
    Dict added = record;
    added.remove(kOperation);
    added.insert(field::Index, HRLFirstFreeIndex(table));
    added.insert(field::UUID, HRLPreferences::_newUUID());
    table.append(added);
    addItem(Dict{{QString(field::Name), localized(bundle, name, kRuleTable)},
                 {QString(field::UUID), added.value(field::UUID)}},
            m_log[logkey::AddedRules]);
}

void LocationsUpdateOperations::editRule(const Dict& record, const Bundle& bundle) {
    const QString name = str(record, field::Name);
    // Every rule with that name is updated and logged under its own UUID; if there is none, the
    // record has no effect.
    for (Value& rule : rules()) {
        if (!sameName(rule.value(field::Name).string(), name, kRuleTable, bundle))
            continue;
        Dict r = rule.dict();
        copyFields(r, record, {field::DSTInfo});
        copyOrRemove(r, record, {field::DSTInfo2, field::DSTAllYearRound});
        rule = r;
        addItem(Dict{{QString(field::Name), localized(bundle, name, kRuleTable)},
                     {QString(field::UUID), r.value(field::UUID)}},
                m_log[logkey::EditedRules]);
    }
}

void LocationsUpdateOperations::deleteRule(const Dict& record, const Bundle& bundle) {
    const QString name = str(record, field::Name);
    Array& table = rules();
    // Runs backwards because removeAt shifts the rows behind it; going forwards, the row after a
    // removed one would be skipped.
    for (qsizetype i = table.size() - 1; i >= 0; --i) {
        if (!sameName(table[i].value(field::Name).string(), name, kRuleTable, bundle))
            continue;
        // Copied before the removal, because the log item needs it when the row is gone.
        const Value uuid = table[i].value(field::UUID);
        table.removeAt(i);
        addItem(Dict{{QString(field::Name), localized(bundle, name, kRuleTable)},
                     {QString(field::UUID), uuid}},
                m_log[logkey::DeletedRules]);
    }
}

} // namespace hrl
