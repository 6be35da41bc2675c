// Start-up repair of the settings of the panes, palette, Dock, menu bar, clock menus,
// labels, weather and software updates.
#include "Preferences.h"

#include "ApplicationInfo.h"
#include "DefaultsKeys.h"
#include "OperatingSystem.h"
#include "RegisteredDefaults.h"
#include "Versions.h"

#include "platform/geometry/Geometry.h"
#include "platform/plist/Color.h"
#include "platform/plist/UserDefaults.h"

namespace hrl {

namespace {

bool inList(qint64 v, std::initializer_list<qint64> allowed) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

// Sets `field` of `d` to `value` when `bad` holds for its current value; true when it did.
template <typename Bad>
bool repairField(Dict& d, const QString& field, const Value& value, Bad bad) {
    // The test also sees what a missing field yields, so each caller's `bad` decides whether
    // absence counts as an error. The other fields of the record are left as they are.
    const Value current = d.value(field);
    if (!bad(current))
        return false;
    d.insert(field, value);
    return true;
}

// Both bounds are valid values. Only the integer reading is compared, so callers that must reject
// other types test isNumber() as well.
bool outside(const Value& v, qint64 lo, qint64 hi) {
    return v.integerValue() < lo || v.integerValue() > hi;
}

} // namespace

// An absent key reads as its registered default, so it passes when that default is allowed.
// Removing a bad value has the same effect as restoring the default: a stored PaletteAnchor of 5
// goes and the setting reads 0.
void HRLPreferences::removeUnless(const QString& key, std::initializer_list<qint64> allowed) {
    if (!inList(integerForKey(key), allowed))
        removeObjectForKey(key);
}

// Both bounds are allowed. A stored CopyDateFormat of 0 lies outside 1 to 4, is removed, and then
// reads as the registered 4.
void HRLPreferences::removeOutside(const QString& key, qint64 lo, qint64 hi) {
    const qint64 v = integerForKey(key);
    if (v < lo || v > hi)
        removeObjectForKey(key);
}

// Unlike the removing helpers, this keeps the setting as near as possible to what was stored: a
// PaletteDelay of 20 becomes 15, not the registered 5. A value already in range causes no write.
void HRLPreferences::clampDouble(const QString& key, double lo, double hi) {
    const double v = doubleForKey(key);
    if (v < lo)
        setDouble(key, lo);
    else if (v > hi)
        setDouble(key, hi);
}

// Has to run before the checks that read the new names. A menu choice still under its old key
// would otherwise escape _validateMenusPreferences.
void HRLPreferences::_renamePreferences() {
    static const std::pair<QLatin1String, QLatin1String> renames[] = {
        {key::ShowPaletteColumnKey, key::ShowPaletteColumn},
        {key::ShowDockColumnKey, key::ShowDockColumn},
        {key::ShowMenuBarColumnKey, key::ShowMenuBarColumn},
        {key::ShowLabelColumnKey, key::ShowLabelColumn},
        {key::OpaquePaletteTextKey, key::OpaquePaletteText},
        {key::MenuOptionsKey, key::MenuOptions},
    };
    for (const auto& [oldKey, newKey] : renames) {
        const Value v = userDefaults().persistentValueForKey(oldKey);
        if (v.isNull())
            continue;
        // The value is stored under the new name before the old key goes, and it replaces anything
        // already there. With the old key removed, the next start finds null and skips the pair.
        setObject(newKey, v);
        removeObjectForKey(oldKey);
    }
}

// Stored explicitly because the time converter tables have no registered default: removing a bad
// one would leave nothing to read.
void HRLPreferences::_loadDefaultTableForKey(const QString& key) {
    setDict(key, Dict{{field::Contents, "Cities"}, {field::PrimarySortKey, "City"}, {field::Ascending, true}});
}

// An absent `cities` or `zones` means that stored positions into that table can no longer be used.
// Settings that hold such positions are then dropped even when their form is valid, while a table
// that is present leads only to checks of type and range.
void HRLPreferences::_validatePanesWithCities(const std::optional<Array>& cities,
                                              const std::optional<Array>& zones) {
    static const QStringList panes{"Clocks", "CitiesAndTimeZones", "TimeConverter", "MeetingPlanner"};
    if (!panes.contains(stringForKey(key::Pane)))
        removeObjectForKey(key::Pane);

    // The registered frame is the zero rectangle, so this branch also runs when no frame has been
    // stored. First-column widths are then forgotten together with the frame.
    const auto frame = rectFromString(stringForKey(key::PaneWindowFrame));
    if (frame && frame->isZero()) {
        for (const QLatin1String k : {key::CitiesTable, key::TimeZonesTable, key::LeftTimeConverterTable,
                                      key::RightTimeConverterTable}) {
            Dict table = dictForKey(k);
            // Writes back only when a width was really removed. Otherwise a table that merely
            // reads as its registered default would be stored as a copy.
            if (table.remove(field::FirstColumnWidth))
                setDict(k, table);
        }
    }

    // At most two sort criteria, each with a known criterion.
    const Value sortBy = objectForKey(key::SortClocksBy);
    if (sortBy.isArray()) {
        // Order is kept and bad entries do not use up a place: sort indexes 7, 1, 2, 3 leave 1 and
        // 2, as 7 is out of range and 3 comes after two have been kept.
        Array kept;
        for (const Value& c : sortBy.array())
            if (kept.size() < 2 && c.isDict() && !outside(c.value(field::SortIndex), 0, 4))
                kept.append(c);
        if (kept.isEmpty())
            removeObjectForKey(key::SortClocksBy);
        else if (kept != sortBy.array())
            setArray(key::SortClocksBy, kept);
    } else if (!sortBy.isNull()) {
        removeObjectForKey(key::SortClocksBy);
    }

    const std::pair<QLatin1String, QLatin1String> converters[] = {
        {key::LeftTimeConverterTable, key::LeftTimeConverterIndex},
        {key::RightTimeConverterTable, key::RightTimeConverterIndex},
    };
    for (const auto& [table, index] : converters) {
        const Value state = objectForKey(table);
        // An index means nothing without knowing which table it points into, so it is dropped with
        // the unusable state and reads as -1 again.
        if (!state.isDict()) {
            _loadDefaultTableForKey(table);
            removeObjectForKey(index);
        } else {
            const QString contents = state.value(field::Contents).string();
            // Only the index into the missing table goes. With `cities` absent, a converter
            // showing "Time Zones" keeps its position.
            if ((!cities && contents == u"Cities") || (!zones && contents == u"Time Zones"))
                removeObjectForKey(index);
        }
    }

    validateConverterDate();

    removeOutside(key::CopyTextFormat, 0, 1);
    removeOutside(key::CopyLayout, 0, 1);
    removeOutside(key::CopyDateFormat, 1, 4);

    Array planners = arrayForKey(key::MeetingPlanners);
    bool plannersChanged = false;
    for (Value& record : planners) {
        Dict p = record.dict();
        bool changed = false;
        // The city positions are emptied when the table they point into is gone. Comparing with an
        // empty array lets a list that is already empty pass, so it does not mark the planner as
        // changed.
        if (!cities)
            changed |= repairField(p, field::CityIndexes, Array(), [](const Value& v) { return v != Value(Array()); });
        else
            changed |= repairField(p, field::CityIndexes, Array(), [](const Value& v) { return !v.isArray(); });
        changed |= repairField(p, field::Interval, 3600, [](const Value& v) {
            return !v.isNumber() || !inList(v.integerValue(), {900, 1800, 3600});
        });
        // A field inside a stored record has no registered default to fall back on, so a good
        // value must be written in place of a missing or bad one. The |= still performs each
        // repair after an earlier one has set `changed`.
        const auto range = [&](QLatin1String f, qint64 lo, qint64 hi, qint64 repaired) {
            changed |= repairField(p, f, repaired, [&](const Value& v) { return !v.isNumber() || outside(v, lo, hi); });
        };
        range(field::Appearance, 0, 1, 0);
        // The four ranges do not overlap and they ascend (6 to 7, 8 to 9, 18 to 19, 22 to 23), so
        // checking each hour alone also keeps the parts of the day in order.
        range(field::MorningStartHour, 6, 7, 7);
        range(field::DayStartHour, 8, 9, 8);
        range(field::EveningStartHour, 18, 19, 18);
        range(field::NightStartHour, 22, 23, 22);
        range(key::CopyTextFormat, 0, 1, 0);
        range(key::CopyLayout, 0, 1, 0);
        range(key::CopyDateFormat, 1, 4, 4);
        // `planners` is a local copy, so assigning to `record` changes nothing in the settings
        // until the single write after the loop.
        if (changed || !record.isDict()) {
            record = p;
            plannersChanged = true;
        }
    }
    if (plannersChanged)
        setArray(key::MeetingPlanners, planners);

    if (!cities)
        removeObjectForKey(key::FavoriteCities);
}

void HRLPreferences::_validatePalettePreferences() {
    const bool hasClocks = !objectForKey(key::Clocks).isNull();
    // The allowed numbers have gaps, so a range check would not do: 10 lies between 0 and 36 but
    // is still removed.
    removeUnless(key::PaletteAnchor, {0, 9, 12, 33, 36});
    // Without clocks there is no displayed range to restore, and both ends go back to the
    // registered -1.
    if (!hasClocks) {
        removeObjectForKey(key::FirstDisplayedClock);
        removeObjectForKey(key::LastDisplayedClock);
    }
    removeOutside(key::PaletteLevel, 0, 2);

    // Absence has to be told apart from a stored false, which boolForKey cannot do. Only a stored
    // false selects kDesktopWindowLevel; a missing key or a stored true takes the default level.
    // The level is kept in this object and is not written to the settings.
    const Value desktopIcons = objectForKey(key::UseDesktopIconsLevel);
    setDesktopWindowLevel(!desktopIcons.isNull() && !desktopIcons.boolValue() ? kDesktopWindowLevel
                                                                                : defaultDesktopWindowLevel());

    if (isFontGone(stringForKey(key::PaletteFont)))
        removeObjectForKey(key::PaletteFont);
    // A size that is too small is raised to 8 instead of being reset, so 6 becomes 8. There is no
    // upper limit.
    if (integerForKey(key::PaletteFontSize) < 8)
        setInteger(key::PaletteFontSize, 8);
    clampDouble(key::PaletteDialScale, 0.6, 1.0);
    removeOutside(key::PaletteEffect, 0, 3);
    removeOutside(key::PaletteStyle, 0, 1);
    clampDouble(key::PaletteOpacity, 0.2, 1.0);
    clampDouble(key::PaletteDelay, 1.0, 15.0);
    // The code is cut to its low 16 bits before the comparison. The registered shortcut has code
    // 1018, so a shortcut switched on without a stored key below 1000 is switched off again.
    const quint16 keyCode = quint16(dictForKey(key::PaletteShortcut).value(field::VirtualKeyCode).integerValue());
    if (boolForKey(key::UsePaletteShortcut) && keyCode >= 1000)
        removeObjectForKey(key::UsePaletteShortcut);
}

void HRLPreferences::_validateDockPreferences() {
    clampDouble(key::DockDelay, 1.0, 15.0);
    removeOutside(key::DockEffect, 0, 3);
    removeOutside(key::DockStyle, 0, 1);
    removeOutside(key::DockIconAction, 0, 1);
}

void HRLPreferences::_validateMenuBarPreferences() {
    // From 10.12 on, even a valid stored position is dropped and the setting reads as the
    // registered 1.
    if (VLOperatingSystem::is10_12orLater())
        removeObjectForKey(key::MenuBarPosition);
    else
        removeOutside(key::MenuBarPosition, 0, 3);
    removeOutside(key::MenuBarStyle, 0, 1);
    clampDouble(key::MenuBarDelay, 1.0, 15.0);
    removeOutside(key::MenuBarClockFormat, 0, 1);
    // The valid lengths are 1 to 4, and a bad one moves to the nearer end: 0 becomes 1 and 9
    // becomes 4.
    const qint64 chars = integerForKey(key::MenuBarMaxChars);
    if (chars <= 0)
        setInteger(key::MenuBarMaxChars, 1);
    else if (chars >= 5)
        setInteger(key::MenuBarMaxChars, 4);
}

void HRLPreferences::_validateMenusPreferences() {
    static const QStringList sets{key::PaletteMenuOptions, key::DockMenuOptions, key::MenuBarMenuOptions};
    // The setting holds the name of one of the three option dictionaries, so the same list serves
    // as its allowed values and as the keys to repair below.
    if (!sets.contains(stringForKey(key::MenuOptions)))
        removeObjectForKey(key::MenuOptions);
    for (const QString& k : sets) {
        Dict o = dictForKey(k);
        // Turns a range test into one that also rejects missing fields and other types, before the
        // integer is looked at.
        const auto missingOr = [](auto bad) {
            return [bad](const Value& v) { return !v.isNumber() || bad(v.integerValue()); };
        };
        repairField(o, field::WeekdayStyle, 4, missingOr([](qint64 v) { return v != 1 && v != 4; }));
        repairField(o, field::DateStyle, 1, missingOr([](qint64 v) { return v < 1 || v > 3; }));
        repairField(o, field::ClocksGroup, 0, missingOr([](qint64 v) { return v < 0 || v > 2; }));
        // Only absence is repaired here, so a stored false survives.
        repairField(o, field::ShowDSTTransitions, true, [](const Value& v) { return v.isNull(); });
        repairField(o, field::TransitionDateStyle, 1, missingOr([](qint64 v) { return v < 1 || v > 4; }));
        setDict(k, o);
    }
}

void HRLPreferences::_validateLabelPreferences() {
    Array labels = arrayForKey(key::Labels);
    // Only a list of exactly seven is extended; the factory list, read when nothing is stored, has
    // ten and passes untouched. The new labels go at the end, so the first seven keep their
    // positions.
    if (labels.size() == 7) {
        // The colours older versions gave labels 8 to 10 when they were added.
        const struct { const char* name; int r, g, b; } added[] = {
            {"Label 8", 74, 159, 233}, {"Label 9", 168, 219, 73}, {"Label 10", 212, 161, 223}};
        for (const auto& a : added)
            labels.append(Dict{{field::Name, a.name},
                               {field::Color, Value::fromData(encodeColor({a.r / 255.0, a.g / 255.0, a.b / 255.0, 1.0}))}});
        setArray(key::Labels, labels);
    }
    removeOutside(key::LabelStyle, 0, 2);
}

void HRLPreferences::_validateWeatherPreferences() {
    removeOutside(key::ReportDateAndTimeStyle, 0, 2);
    removeOutside(key::ReportDateStyle, 1, 4);
    removeUnless(key::MaxRecentDays, {1, 2, 3, 7, 14, 21, 28});
    Dict units = dictForKey(key::Units);
    // Read from the factory dictionary itself, because a stored Units dictionary hides the
    // registered one from dictForKey even where it lacks a field.
    const Dict registered = HRLRegisteredDefaults().value(key::Units).dict();
    const std::pair<QLatin1String, qint64> ranges[] = {
        {field::Temperature, 1}, {field::WindSpeed, 3}, {field::Visibility, 1}, {field::Pressure, 1}};
    for (const auto& [f, hi] : ranges) {
        const qint64 v = units.value(f).integerValue();
        if (v >= 0 && v <= hi && units.value(f).isNumber())
            continue;
        // Without registered units (no resource) the lowest valid value is used.
        const Value fallback = registered.value(f);
        // The registered value comes from a resource and is checked like a stored one. A WindSpeed
        // of 5 exceeds 3 and becomes the registered unit if that is a number from 0 to 3, else 0.
        units.insert(f, fallback.isNumber() && !outside(fallback, 0, hi) ? fallback : Value(0));
    }
    setDict(key::Units, units);
}

// The steps depend on their order. The result is first dropped if no check was recorded, then
// matched against the installed versions, and only then used to decide which of the related keys
// may stay. A result removed in the first step reads as -5 and so leads to the clearing at the
// end.
void HRLPreferences::_validateSoftwareUpdatePreferences() {
    const QString kResult = key::CheckForUpdates_v2_Result;
    if (objectForKey(key::CheckForUpdates_v2_Last).isNull())
        removeObjectForKey(kResult);

    const QString app = HRLApplicationVersion();
    const QString loc = locationsVersion();
    const QString sys = HRLSystemVersionString();
    const QString newVersion = stringForKey(key::CheckForUpdates_v2_NewVersion);
    const QString newLoc = stringForKey(key::CheckForUpdates_v2_NewLocationsVersion);
    const QString minSys = stringForKey(key::CheckForUpdates_v2_MinSystemVersion);
    const QString skip = stringForKey(key::CheckForUpdates_v2_SkipVersion);

    const qint64 r = integerForKey(kResult);
    if (!app.isEmpty() && !newVersion.isEmpty() && !newLoc.isEmpty() && r >= 0 && r <= 7) {
        const int appCmp = HRLCompareVersions(app, newVersion);
        const int locCmp = HRLCompareVersions(loc, newLoc);
        // Without a stored minimum the system never counts as too old, so results 3, 5 and 7
        // cannot hold and become -5.
        const bool sysOld = !minSys.isEmpty() && HRLCompareVersions(sys, minSys) == -1;
        qint64 repaired = r;
        // Each case tests whether its result still fits the installed versions. If result 2 was
        // stored with both parts older and the application has since been updated, the result
        // becomes 1; if only the locations were updated, it becomes 4; if both were, it becomes
        // -5. Result 3 turns into 5 in the same way once the locations are no longer older.
        switch (r) {
        case 0: if (!(appCmp == 0 && locCmp == 0)) repaired = -5; break;
        case 1: if (!(appCmp == 0 && locCmp == -1)) repaired = -5; break;
        case 2:
            if (!(appCmp == -1 && locCmp == -1))
                repaired = appCmp != -1 && locCmp == -1 ? 1 : appCmp == -1 && locCmp != -1 ? 4 : -5;
            break;
        case 3:
            if (!(sysOld && locCmp == -1))
                repaired = sysOld && locCmp != -1 ? 5 : -5;
            break;
        case 4: if (!(appCmp == -1 && locCmp == 0)) repaired = -5; break;
        case 5: if (!(sysOld && appCmp == -1 && locCmp == 0)) repaired = -5; break;
        case 6: if (!(appCmp == -1 && locCmp == -1)) repaired = -5; break;
        case 7: if (!(sysOld && appCmp == -1 && locCmp == -1)) repaired = -5; break;
        }
        if (repaired != r)
            setInteger(kResult, repaired);
    }
    // A skipped version matters only while the application is older than it. With 3.1 installed, a
    // skipped 3.0 or 3.1 is forgotten and a skipped 3.2 stays.
    if (!app.isEmpty() && !skip.isEmpty() && HRLCompareVersions(app, skip) != -1)
        removeObjectForKey(key::CheckForUpdates_v2_SkipVersion);

    // Drop what a result code says is no longer meaningful.
    const qint64 result = integerForKey(kResult);
    // The result was read again, so a repair made above counts here. Codes -4 to -1 lose the
    // offered versions but keep the last check and the skipped version; -5 and anything outside -5
    // to 7 lose those too.
    const bool noVersions = result >= -4 && result <= -1;
    const bool noResult = result == -5 || result < -5 || result > 7;
    if (noVersions || noResult) {
        for (const QLatin1String k : {key::CheckForUpdates_v2_NewVersion, key::CheckForUpdates_v2_NewLocationsVersion,
                                      key::CheckForUpdates_v2_MinSystemVersion})
            removeObjectForKey(k);
    }
    if (noResult) {
        removeObjectForKey(key::CheckForUpdates_v2_Last);
        removeObjectForKey(key::CheckForUpdates_v2_SkipVersion);
        // Without a last check the next start would drop the result anyway; the registered
        // -5 reads the same, so the repair is done in one start.
        removeObjectForKey(kResult);
    }
    // The keys without "_v2_" are removed unread, so nothing from them carries over into the newer
    // ones.
    for (const QLatin1String k : {key::CheckForUpdatesFrequency, key::CheckForUpdatesLast,
                                  key::CheckForUpdatesResult, key::CheckForUpdatesNewVersion,
                                  key::CheckForUpdatesSkipVersion})
        removeObjectForKey(k);
}

} // namespace hrl
