#pragma once

#include "platform/plist/Value.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QTextDocument;

// What a locations update changed: the nine lists the update fills, their clean-up and
// order, the three summary lines and the details text.
namespace hrl {

class Bundle;

namespace logkey {
inline constexpr QLatin1String AddedCities{"AddedCities"};
inline constexpr QLatin1String EditedCities{"EditedCities"};
inline constexpr QLatin1String ReplacedCities{"ReplacedCities"};
inline constexpr QLatin1String AddedTimeZones{"AddedTimeZones"};
inline constexpr QLatin1String EditedTimeZones{"EditedTimeZones"};
inline constexpr QLatin1String ReplacedTimeZones{"ReplacedTimeZones"};
inline constexpr QLatin1String AddedRules{"AddedRules"};
inline constexpr QLatin1String EditedRules{"EditedRules"};
inline constexpr QLatin1String DeletedRules{"DeletedRules"};
} // namespace logkey

// List key → items, one list per key above, each made empty.
using LogData = QMap<QString, Array>;
LogData makeLogData();
// The nine keys in the order of the details text.
const QStringList& logDataKeys();

struct LogOrder {
    bool sortCitiesByCountry = false;  // "SortCitiesByCountryInLog"
    bool listUsedFirst = false;        // "ListUsedFirstInLog"
};

// Drops the items another list of the same kind accounts for, then sorts every list.
void cleanupLogData(LogData& data, const LogOrder& order);
void sortLogCities(LogData& data, const LogOrder& order);
// The edited and replaced zones only when `includeAdded` is false.
void sortLogTimeZones(LogData& data, const LogOrder& order, bool includeAdded = true);
void sortLogRules(LogData& data);

struct LogSummary {
    QStringList lines;  // cities, time zones, DST rules
    qsizetype total = 0;
    qsizetype inUse = 0;
};
LogSummary logSummary(const LogData& data, const Bundle& bundle);

// "Coordinates" of the default table for latitude and longitude, joined by ", ".
QString logCoordinates(int32_t latitude, int32_t longitude, const Bundle& bundle);

// Replaces the document's text with the sections of the non-empty lists, each row of an
// edited or replaced location in use followed by its mark (an image of the bundle).
void buildLogDetails(QTextDocument& document, const LogData& data, const Bundle& bundle);

} // namespace hrl
