/*
 * Writes the generated tables to disk: property lists and strings tables through the plist writer,
 * and two tab-separated reports through writeText. Each writer returns false at its first failure
 * with the cause in `error`, and files finished before that stay on disk.
 */
#include "DatabaseFiles.h"

#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QSaveFile>

namespace hrl::locations {

namespace {

// QSaveFile collects the text in a temporary file and replaces `path` only on commit, so a failed
// run leaves the previous file whole.
bool writeText(const QString& path, const QStringList& lines, QString* error) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& line : lines)
            file.write(line.toUtf8() + '\n');
        // The write calls above go unchecked because QSaveFile remembers a write error and commit
        // then returns false.
        if (file.commit())
            return true;
    }
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}

} // namespace

bool writeResources(const LocationsTables& tables, const QString& resourcesDir, QString* error) {
    const std::pair<const char*, Value> lists[] = {
        {"Cities", tables.cities},
        {"Time Zones", tables.timeZones},
        {"DSTRules", tables.dstRules},
        {"TimeZoneReference", tables.timeZoneReference},
    };
    for (const auto& [name, value] : lists) {
        if (!plist::writeFile(QStringLiteral("%1/%2.plist").arg(resourcesDir, QLatin1String(name)), value, error))
            return false;
    }
    for (const auto& [table, byLanguage] : tables.strings) {
        for (const auto& [language, strings] : byLanguage) {
            const QString dir = QStringLiteral("%1/%2.lproj").arg(resourcesDir, language);
            // mkpath also succeeds when the folder exists, which matters because several tables
            // share one language folder: "City" in "de" becomes de.lproj/City.strings.
            if (!QDir().mkpath(dir)) {
                *error = QStringLiteral("cannot make %1").arg(dir);
                return false;
            }
            if (!plist::writeFile(QStringLiteral("%1/%2.strings").arg(dir, table), Value(strings), error))
                return false;
        }
    }
    return true;
}

bool writeCityZones(const LocationsTables& tables, const QString& path, QString* error) {
    return writeText(path, tables.cityZoneLines, error);
}

bool writeRuleExceptions(const std::vector<const ZoneRecord*>& exceptions, const QString& path, QString* error) {
    QStringList lines;
    for (const ZoneRecord* r : exceptions)
        lines.append(QStringLiteral("%1\t%2").arg(r->zone, r->exception));
    return writeText(path, lines, error);
}

} // namespace hrl::locations
