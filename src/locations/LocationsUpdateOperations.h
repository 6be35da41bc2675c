#pragma once

#include "UpdateLog.h"

#include "platform/plist/Value.h"

#include <QString>
#include <functional>
#include <optional>

namespace hrl {

class Bundle;
class HRLPreferences;

// The changes one locations update makes: the add, edit, replace and delete records applied
// to working copies of the cities, time zones and DST rules, every stored position that
// points at them kept in step, and one log item per change. Working copies carry a "UUID"
// per record until take...() hands them back without it.
class LocationsUpdateOperations {
public:
    LocationsUpdateOperations(HRLPreferences& preferences, LogData& logData);

    // Applies one record of kind "Cities", "Time Zones" or "DSTRules" whose names are
    // matched and localized through `bundle`. False when its "Operation" is not one the kind
    // knows (nothing is shown for it).
    bool apply(const QString& kind, const Dict& record, const Bundle& bundle);
    // The localized operation key ("Adding" …) a record shows, or empty when it is skipped.
    static QString detailKey(const QString& kind, const Dict& record);
    // The record's name as the progress shows it: its names localized through `bundle`, set
    // in the formats of the application's own `strings`.
    static QString displayName(const QString& kind, const Dict& record, const Bundle& bundle,
                               const Bundle& strings);

    // The working tables made so far, without their UUIDs; nothing for a kind not reached.
    std::optional<Array> takeCities() const;
    std::optional<Array> takeTimeZones() const;
    std::optional<Array> takeRules() const;

    void addCity(const Dict& record, const Bundle& bundle);
    void editCity(const Dict& record, const Bundle& bundle);
    void replaceCity(const Dict& record, const Bundle& bundle);
    void addTimeZone(const Dict& record, const Bundle& bundle);
    void editTimeZone(const Dict& record, const Bundle& bundle);
    void replaceTimeZone(const Dict& record, const Bundle& bundle);
    void addRule(const Dict& record, const Bundle& bundle);
    void editRule(const Dict& record, const Bundle& bundle);
    void deleteRule(const Dict& record, const Bundle& bundle);

    // One item per "UUID" in a list: a repeat only passes on its being in use.
    static void addItem(const Dict& item, Array& list);

private:
    Array& cities();
    Array& timeZones();
    Array& rules();
    void editCityAt(qsizetype i, const Dict& record, const Bundle& bundle);
    void editTimeZoneAt(qsizetype i, const Dict& record, const Bundle& bundle);
    // Rewrites every stored position of a merged location: `m` becomes `p`, later ones move
    // down by one.
    void renumber(bool cities, qint64 m, qint64 p);
    using ClockRewrite = std::function<Dict(Dict)>;
    // Rewrites the clocks showing position `m` of the city or zone table.
    void refreshClocksOf(bool cityTable, qint64 m, const ClockRewrite& rewrite);
    // The clocks' side of a merge: those showing `m` are rewritten and move to `p`, the
    // table's later positions move down by one.
    void mergeClocksOf(bool cityTable, qint64 m, qint64 p, const ClockRewrite& rewrite);

    HRLPreferences& m_preferences;
    LogData& m_log;
    std::optional<Array> m_cities, m_timeZones, m_rules;
};

} // namespace hrl
