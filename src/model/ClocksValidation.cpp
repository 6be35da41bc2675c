// Start-up repair of the template of new clocks and of the stored clocks, and the small
// operations the locations maintenance shares (name matching, UUID tags, in-use tests).
#include "Preferences.h"

#include "DefaultsKeys.h"
#include "RegisteredDefaults.h"

#include "platform/bundles/Bundle.h"

#include <QUuid>

namespace hrl {

namespace {

// A missing or non-numeric value counts as bad, just like a number outside the list: with {1, 4}
// allowed, a weekday style of 2 is bad.
bool badStyle(const Value& v, std::initializer_list<qint64> allowed) {
    return !v.isNumber() || std::find(allowed.begin(), allowed.end(), v.integerValue()) == allowed.end();
}

void repairDisplayStyles(Dict& d) {
    if (badStyle(d.value(field::DateStyle), {1, 2, 3}))
        d.insert(field::DateStyle, 1);
    if (badStyle(d.value(field::WeekdayStyle), {1, 4}))
        d.insert(field::WeekdayStyle, 1);
}

// Labels 0 to 10 are kept; -1 or 11 becomes 0.
void repairLabel(Dict& d) {
    const qint64 label = d.value(field::Label).integerValue();
    if (label < 0 || label > 10)
        d.insert(field::Label, 0);
}

} // namespace

void HRLPreferences::_validateDefaultClockFormat(const std::optional<Array>& dateFormats,
                                                 const std::optional<Array>& timeFormats) {
    Dict f = dictForKey(key::DefaultClockFormat);
    // Keys a damaged template lacks come from the factory template.
    const Dict factory = HRLDefaultClockFormat();
    // Only absent keys are filled in. A key that is present with an unusable value passes through
    // here and is left to the checks below.
    for (auto it = factory.cbegin(); it != factory.cend(); ++it)
        if (!f.contains(it.key()))
            f.insert(it.key(), it.value());
    // Without a table of date formats a position such as 3 has nothing to refer to, so it falls
    // back to 0. The time format below follows the same rule.
    if (!dateFormats && f.value(field::DateFormat).integerValue() != 0)
        f.insert(field::DateFormat, 0);
    if (!timeFormats && f.value(field::TimeFormat).integerValue() != 0)
        f.insert(field::TimeFormat, 0);
    repairLabel(f);
    repairDisplayStyles(f);
    if (!f.contains(field::ShowTimeZone))
        f.insert(field::ShowTimeZone, false);
    // This runs after the factory template is merged in, so it takes effect only for a key that
    // the factory template lacks too.
    for (const QLatin1String k : {field::Visible, field::VisibleInDock, field::VisibleInMenuBar})
        if (!f.contains(k))
            f.insert(k, true);
    setDict(key::DefaultClockFormat, f);
}

void HRLPreferences::_validateClocks(const std::optional<Array>& cities, const std::optional<Array>& zones,
                                     const std::optional<Array>& dateFormats,
                                     const std::optional<Array>& timeFormats) {
    const Value stored = objectForKey(key::Clocks);
    if (!stored.isNull()) {
        // The list as stored is kept untouched, because its size and content are compared with the
        // repaired list at the end.
        const Array original = stored.array();
        Array clocks;
        for (const Value& v : original) {
            if (!v.isDict())
                continue; // not a clock at all
            const Dict& clock = v.dict();
            const bool isCity = clock.value(field::IsCityIndex).boolValue();
            // Only the table of the clock's own kind matters: a city clock survives when the zones
            // are absent, and a zone clock when the cities are.
            if ((isCity && !cities) || (!isCity && !zones))
                continue; // its table was reloaded: the position is stale
            // Repairs go into this copy, while most tests below still read the stored clock, so
            // one repair does not influence the next test.
            Dict c = clock;
            const Array& table = isCity ? *cities : *zones;
            qint64 index = clock.value(field::Index).integerValue();
            // -1 is a legal position, meaning that the clock refers to no table entry. With a
            // table of 5 entries, -1 to 4 are kept and 5 becomes -1.
            if (index < -1 || index >= table.size()) {
                // A position outside its table: keep the clock with its own copied location.
                index = -1;
                c.insert(field::Index, -1);
            }
            // This stays empty for zone clocks and for clocks at -1, so the abbreviation lookups
            // below then end at the empty string.
            const Dict city = isCity && index >= 0 ? table.at(index).dict() : Dict();
            // An abbreviation already stored as a string wins over the one in the city table, even
            // if they differ.
            for (const QLatin1String abbreviation : {field::STZ, field::DTZ})
                if (!clock.value(abbreviation).isString())
                    c.insert(abbreviation, city.value(abbreviation).isString() ? city.value(abbreviation) : Value(""));
            // A clock tied to a city may not carry daylight-saving keys that the city lacks. A
            // clock at -1 has no city to compare with, so it keeps its own.
            if (isCity && index >= 0) {
                if (!city.contains(field::DSTAllYearRound))
                    c.remove(field::DSTAllYearRound);
                if (!city.contains(field::DSTInfo2))
                    c.remove(field::DSTInfo2);
            }
            if (!clock.value(field::TimeZone).isString())
                c.insert(field::TimeZone, "");
            if (!clock.contains(field::ShowTimeZone))
                c.insert(field::ShowTimeZone, false);
            // A missing flag takes over the clock's general visibility, so a hidden clock does not
            // suddenly appear in the Dock or the menu bar.
            for (const QLatin1String k : {field::VisibleInDock, field::VisibleInMenuBar})
                if (!clock.contains(k))
                    c.insert(k, clock.value(field::Visible).boolValue());
            repairDisplayStyles(c);
            // The style is reset together with the format, and after repairDisplayStyles, so a
            // valid style of 3 also returns to 1 here.
            if (!dateFormats && c.value(field::DateFormat).integerValue() != 0) {
                c.insert(field::DateFormat, 0);
                c.insert(field::DateStyle, 1);
            }
            if (!timeFormats && c.value(field::TimeFormat).integerValue() != 0)
                c.insert(field::TimeFormat, 0);
            repairLabel(c);
            clocks.append(c);
        }
        // A shorter list means that at least one clock was dropped, so the displayed range saved
        // for the longer list is forgotten.
        if (clocks.size() < original.size()) {
            removeObjectForKey(key::FirstDisplayedClock);
            removeObjectForKey(key::LastDisplayedClock);
        }
        // The palette never starts empty: some clock must be visible there.
        const bool anyVisible = std::any_of(clocks.cbegin(), clocks.cend(), [](const Value& c) {
            return c.value(field::Visible).boolValue();
        });
        // This must follow the dropping of clocks, so that the first survivor is the one made
        // visible. The empty test guards the access to element 0.
        if (!clocks.isEmpty() && !anyVisible)
            clocks[0] = withValue(clocks[0].dict(), field::Visible, true);
        // Removing the key instead of storing an empty array is what makes the null test below
        // load the default clock. An unchanged list is not written back.
        if (clocks.isEmpty())
            removeObjectForKey(key::Clocks);
        else if (clocks != original)
            setArray(key::Clocks, clocks);
    }
    // Reached both when no clocks were stored and when none of the stored ones survived.
    if (objectForKey(key::Clocks).isNull())
        _loadDefaultClock();
}

bool HRLPreferences::_localizedStringIsEqual(const QString& a, const QString& b, const QString& table,
                                             const Bundle& bundle) {
    // Either name may be the untranslated one: with a German table "Germany" matches "deutschland"
    // in both argument orders. Two translated names match only if they are equal apart from case.
    return a.compare(b, Qt::CaseInsensitive) == 0 ||
           a.compare(bundle.localizedString(b, table), Qt::CaseInsensitive) == 0 ||
           b.compare(bundle.localizedString(a, table), Qt::CaseInsensitive) == 0;
}

QString HRLPreferences::_newUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

// Each item gets its own new tag, so tagging the same items twice gives different tags.
Array HRLPreferences::_addUUIDToItems(const Array& items) {
    Array out;
    out.reserve(items.size());
    for (const Value& item : items)
        out.append(withValue(item.dict(), field::UUID, _newUUID()));
    return out;
}

Array HRLPreferences::_removeUUIDFromItems(const Array& items) {
    Array out;
    out.reserve(items.size());
    for (const Value& item : items)
        out.append(withValue(item.dict(), field::UUID, Value()));
    return out;
}

bool HRLPreferences::_isCityInUse(qint64 position) const {
    // A clock whose index is not a number never counts as using a position, and one at -1 matches
    // no real table position.
    for (const Value& clock : clocks())
        if (clock.value(field::IsCityIndex).boolValue() && clock.value(field::Index).isNumber() &&
            clock.value(field::Index).integerValue() == position)
            return true;
    // A converter side counts only while it shows the given table, since its index alone does not
    // tell which table it belongs to. The null test keeps an unset index from matching.
    const auto converterShows = [&](QLatin1String table, QLatin1String index, const char* contents) {
        return dictForKey(table).value(field::Contents).string() == QLatin1String(contents) &&
               !objectForKey(index).isNull() && integerForKey(index) == position;
    };
    if (converterShows(key::LeftTimeConverterTable, key::LeftTimeConverterIndex, "Cities") ||
        converterShows(key::RightTimeConverterTable, key::RightTimeConverterIndex, "Cities"))
        return true;
    // One matching entry in one planner is enough to keep the city in use.
    for (const Value& planner : arrayForKey(key::MeetingPlanners))
        for (const Value& index : planner.value(field::CityIndexes).array())
            if (index.isNumber() && index.integerValue() == position)
                return true;
    return false;
}

// The counterpart of _isCityInUse for zone positions. Meeting planners are not searched, because
// the positions read from them there are city positions.
bool HRLPreferences::_isTimeZoneInUse(qint64 position) const {
    for (const Value& clock : clocks())
        if (!clock.value(field::IsCityIndex).boolValue() && clock.value(field::Index).isNumber() &&
            clock.value(field::Index).integerValue() == position)
            return true;
    for (const auto& [table, index] : {std::pair{key::LeftTimeConverterTable, key::LeftTimeConverterIndex},
                                       std::pair{key::RightTimeConverterTable, key::RightTimeConverterIndex}})
        if (dictForKey(table).value(field::Contents).string() == u"Time Zones" &&
            !objectForKey(index).isNull() && integerForKey(index) == position)
            return true;
    return false;
}

} // namespace hrl
