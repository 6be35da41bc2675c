#include "LocationsTables.h"

#include "model/DefaultsKeys.h"

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <map>

namespace hrl::locations {

namespace {

// A region named in a rule's name when at least this share of the rule's cities lie in it.
constexpr int kNamedRegionPercent = 10;
constexpr int kMaxNamedRegions = 2;

// The member states of the European Union, whose cities count as one region when a rule
// is named.
const QSet<QString> kEuropeanUnion{"AT", "BE", "BG", "CY", "CZ", "DE", "DK", "EE", "ES", "FI",
                                   "FR", "GR", "HR", "HU", "IE", "IT", "LT", "LU", "LV", "MT",
                                   "NL", "PL", "PT", "RO", "SE", "SI", "SK"};
const QString kEuropeanUnionCode = QStringLiteral("EU");

struct RuleUse {
    QByteArray data;
    int cities = 0;
    std::map<QString, int> regions;  // region code → cities
    std::map<QString, int> zones;    // zone → cities
    Translations name;
};

template <typename Map>
std::vector<typename Map::key_type> byCountDescending(const Map& counts) {
    std::vector<std::pair<typename Map::key_type, int>> items(counts.begin(), counts.end());
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<typename Map::key_type> keys;
    for (const auto& [key, count] : items)
        keys.push_back(key);
    return keys;
}

// "European Union", "United States and Canada": the regions that hold a fair share of the
// rule's cities, the largest first (the European Union before its neighbours).
Translations baseName(const RuleUse& use, const LocalizedNames& names) {
    QStringList regions;
    for (const QString& region : byCountDescending(use.regions)) {
        if (regions.size() < kMaxNamedRegions && use.regions.at(region) * 100 >= use.cities * kNamedRegionPercent)
            regions.append(region);
    }
    if (const qsizetype eu = regions.indexOf(kEuropeanUnionCode); eu > 0)
        regions.move(eu, 0);
    Translations name;
    for (const QString& language : kLanguages) {
        QStringList parts;
        for (const QString& region : regions)
            parts.append(names.countryName(region, language));
        name.insert(language, names.joinList(parts, language));
    }
    return name;
}

// What sets a rule apart from another of the same regions: the generic name of the zone
// most of its cities keep ("Lord Howe Time"), else that zone's city.
Translations distinction(const RuleUse& use, const LocalizedNames& names) {
    const QString zone = byCountDescending(use.zones).front();
    Translations t;
    for (const QString& language : kLanguages)
        t.insert(language, names.zoneName(zone, UTZNM_LONG_GENERIC, Date::fromCivilUTC(2026, 1, 1), language));
    return t.value(QStringLiteral("en")).isEmpty() ? names.exemplarCity(zone) : t;
}

} // namespace

void addDSTRuleTable(LocationsTables& tables, const std::vector<CityEntry>& entries,
                     const LocalizedNames& names) {
    std::map<QByteArray, RuleUse> byRule;
    for (const CityEntry& e : entries) {
        if (!e.record->dstInfo.observes)
            continue;
        const QByteArray data = dataWithDSTInfo(e.record->dstInfo);
        RuleUse& use = byRule[data];
        use.data = data;
        ++use.cities;
        const QString code = e.city->countryCode;
        ++use.regions[kEuropeanUnion.contains(code) ? kEuropeanUnionCode : code];
        ++use.zones[e.record->zone];
    }
    std::vector<RuleUse> rules;
    for (auto& [data, use] : byRule) {
        use.name = baseName(use, names);
        rules.push_back(std::move(use));
    }
    // Rules that share a name: the one most cities follow keeps it, the others say which
    // zone they belong to.
    std::map<QString, std::vector<RuleUse*>> byName;
    for (RuleUse& use : rules)
        byName[use.name.value(QStringLiteral("en"))].push_back(&use);
    for (auto& [name, group] : byName) {
        std::stable_sort(group.begin(), group.end(), [](const RuleUse* a, const RuleUse* b) { return a->cities > b->cities; });
        for (std::size_t i = 1; i < group.size(); ++i) {
            const Translations extra = distinction(*group[i], names);
            for (const QString& language : kLanguages) {
                const QString detail = extra.value(language, extra.value(QStringLiteral("en")));
                group[i]->name[language] = QStringLiteral("%1 (%2)").arg(group[i]->name.value(language), detail);
            }
        }
    }
    QCollator collator{QLocale(QLocale::English)};
    std::stable_sort(rules.begin(), rules.end(), [&](const RuleUse& a, const RuleUse& b) {
        return collator.compare(a.name.value(QStringLiteral("en")), b.name.value(QStringLiteral("en"))) < 0;
    });
    QSet<QString> seen;
    for (const RuleUse& use : rules) {
        const QString name = use.name.value(QStringLiteral("en"));
        if (seen.contains(name))
            tables.notes.append(QStringLiteral("DST rule name \"%1\" is still shared").arg(name));
        seen.insert(name);
        Dict rule;
        rule.insert(field::Name, name);
        rule.insert(field::DSTInfo, Value::fromData(use.data));
        rule.insert(field::Index, tables.dstRules.size());
        tables.dstRules.append(rule);
        addStrings(tables.strings, QStringLiteral("DSTRule"), use.name);
        tables.notes.append(QStringLiteral("DST rule \"%1\": %2 cities in %3 zones")
                                .arg(name).arg(use.cities).arg(use.zones.size()));
    }
}

} // namespace hrl::locations
