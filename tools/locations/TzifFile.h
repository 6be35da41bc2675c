#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Reader of the tz database's compiled zone files (TZif, versions 1 to 4, RFC 8536). Files
// are untrusted input: every count and index is checked, and a malformed file is an error,
// never a crash. Only the 64-bit data of version 2 and later files is kept.
namespace hrl {

struct TzifLocalTimeType {
    int32_t utoff = 0;  // seconds east of UTC
    bool isdst = false;
    QString abbreviation;
};

struct TzifData {
    int version = 0;                       // 1, 2, 3 or 4
    std::vector<int64_t> transitionTimes;  // Unix seconds, ascending
    std::vector<uint8_t> transitionTypes;  // index into types, one per transition
    std::vector<TzifLocalTimeType> types;  // types[0] applies before the first transition
    QByteArray footer;  // the POSIX TZ string for instants after the last transition
                        // ("" when the file has none or a version 1 file)
};

// Parses a whole file's bytes; on failure returns nothing and sets `error` (when given).
std::optional<TzifData> parseTzif(const QByteArray& bytes, QString* error = nullptr);
// Reads and parses a zone file such as "/usr/share/zoneinfo/Europe/Paris".
std::optional<TzifData> readTzifFile(const QString& path, QString* error = nullptr);

} // namespace hrl
