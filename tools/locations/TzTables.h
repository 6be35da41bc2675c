#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The text tables of the tz database (zone1970.tab, zone.tab, iso3166.tab and the links of
// tzdata.zi) as the locations generator needs them.
namespace hrl::locations {

struct GeoPoint {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
};

struct TabZone {
    QStringList countries;  // ISO 3166 codes; the first is the zone's own city's country
    GeoPoint point;
    QString zone;           // e.g. "Europe/Zurich"
};

class TzTables {
public:
    // Reads the tables under a zoneinfo directory such as /usr/share/zoneinfo. On failure
    // returns nothing and says why in `error`.
    static std::optional<TzTables> read(const QString& zoneinfoDir, QString* error);

    const QString& zoneinfoDir() const { return m_dir; }
    const QString& version() const { return m_version; }  // e.g. "2025b"
    const std::vector<TabZone>& zones1970() const { return m_zones1970; }
    // zone.tab: one row per country and zone, links included (Europe/Vaduz for LI).
    const std::vector<TabZone>& zonesByCountry() const { return m_zoneTab; }
    // Whether iso3166.tab lists the code.
    bool isCountry(const QString& code) const { return m_countries.contains(code); }
    // The zone a link finally points to; the name itself when it is not a link; "" when
    // the database does not know the name at all.
    QString canonicalZone(const QString& name) const;

private:
    QString m_dir;
    QString m_version;
    std::vector<TabZone> m_zones1970;
    std::vector<TabZone> m_zoneTab;
    QSet<QString> m_countries;
    QHash<QString, QString> m_links;  // link name → target
    QHash<QString, bool> m_zoneNames;  // names of the Zone entries
};

} // namespace hrl::locations
