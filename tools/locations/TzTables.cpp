/*
 * Loads four text files of a zoneinfo directory into one TzTables value and resolves zone names
 * against it. read() takes zone1970.tab, zone.tab, iso3166.tab and tzdata.zi in that order, and
 * the first failure ends the load, so a caller gets a complete set of tables or none.
 * canonicalZone() then works only on the names and links taken from tzdata.zi.
 */
#include "TzTables.h"

#include "model/ZoneTab.h"

#include <QFile>

namespace hrl::locations {

namespace {

// The non-comment lines of a tab-separated text file, split at the tabs.
std::optional<std::vector<QStringList>> readRows(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    std::vector<QStringList> rows;
    while (!file.atEnd()) {
        // trimmed() also strips tabs at both ends, so a row whose last columns are empty comes out
        // with fewer fields.
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        rows.push_back(line.split(u'\t'));
    }
    return rows;
}

std::optional<std::vector<TabZone>> readZoneTable(const QString& path, QString* error) {
    const auto rows = readZoneTab(path, error);
    if (!rows)
        return std::nullopt;
    std::vector<TabZone> zones;
    for (const ZoneTabEntry& row : *rows)
        zones.push_back({row.countries, {row.latitude, row.longitude}, row.zone});
    return zones;
}

} // namespace

std::optional<TzTables> TzTables::read(const QString& zoneinfoDir, QString* error) {
    TzTables t;
    t.m_dir = zoneinfoDir;
    auto zones1970 = readZoneTable(zoneinfoDir + QStringLiteral("/zone1970.tab"), error);
    // Each table is read only when the one before it succeeded, so `error` keeps the first
    // failure's message and the single test of `countries` covers all three.
    auto zoneTab = zones1970 ? readZoneTable(zoneinfoDir + QStringLiteral("/zone.tab"), error)
                             : std::nullopt;
    const auto countries = zoneTab ? readRows(zoneinfoDir + QStringLiteral("/iso3166.tab"), error)
                                   : std::nullopt;
    if (!countries)
        return std::nullopt;
    t.m_zones1970 = std::move(*zones1970);
    t.m_zoneTab = std::move(*zoneTab);
    // split() gives at least one field even for a line without a tab, so row[0] exists.
    for (const QStringList& row : *countries)
        t.m_countries.insert(row[0]);

    // tzdata.zi: "# version 2025b", "Z name ..." for zones and "L target name" for links.
    const QString ziPath = zoneinfoDir + QStringLiteral("/tzdata.zi");
    QFile zi(ziPath);
    if (!zi.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(ziPath, zi.errorString());
        return std::nullopt;
    }
    while (!zi.atEnd()) {
        const QByteArray line = zi.readLine().trimmed();
        if (line.startsWith("# version ")) {
            t.m_version = QString::fromLatin1(line.mid(10));
        } else if (line.startsWith("Z ")) {
            t.m_zoneNames.insert(QString::fromLatin1(line.split(' ').value(1)), true);
        } else if (line.startsWith("L ")) {
            // The target comes before the name: "L Europe/Zurich Europe/Vaduz" is stored under
            // Europe/Vaduz with the value Europe/Zurich.
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() >= 3)
                t.m_links.insert(QString::fromLatin1(parts[2]), QString::fromLatin1(parts[1]));
        }
    }
    // Without zone names canonicalZone() would answer "" for everything, so such a file is
    // refused; a file without links is accepted.
    if (t.m_version.isEmpty() || t.m_zoneNames.isEmpty()) {
        *error = QStringLiteral("%1 has no version line or no zones").arg(ziPath);
        return std::nullopt;
    }
    return t;
}

QString TzTables::canonicalZone(const QString& name) const {
    QString current = name;
    // The limit ends a circle of links. Up to seven links are followed; a longer chain gives ""
    // just like an unknown name.
    for (int hops = 0; hops < 8; ++hops) {  // links point at zones; a chain is a data fault
        if (m_zoneNames.contains(current))
            return current;
        const auto link = m_links.constFind(current);
        if (link == m_links.constEnd())
            return QString();
        current = *link;
    }
    return QString();
}

} // namespace hrl::locations
