#pragma once

#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace hrl {

class VLDateTimePreferences;

// What the converter shows of a location at an instant, from the program's own DST rules:
// a city's standard offset plus its DST offset while its rule says DST; a time zone's fixed
// offset and type.
struct ConverterPlace {
    int32_t offset = 0;      // seconds east of UTC at the instant
    bool daylight = false;   // DST in effect (a city), or a daylight-type zone
    bool beats = false;      // the Internet-time zone
    QString abbreviation;    // empty when the place has none
    QString stateKey;        // "DSTInEffect1", "DSTNotInEffect1", "DSTNotUsed1",
                             // "DSTAllYearRound1", "DaylightTimeZone1" or "StandardTimeZone1"
    // The DST period around the instant (cities with a rule): its begin and end transitions
    // as the rule engine gives them, and the rule's DST offset.
    Date begin, end;
    int32_t dstOffset = 0;
};

ConverterPlace converterCity(const Dict& city, Date instant);
ConverterPlace converterTimeZone(const Dict& zone);

// The difference texts of the two sides, from each side's offset (none without a selected
// location) and whether it shows beats.
struct ConverterDifference {
    bool shown = false; // both sides have an offset
    QString left, right;
    qint32 seconds = 0; // right offset less left offset
};
ConverterDifference converterDifference(std::optional<int32_t> left, std::optional<int32_t> right,
                                        bool leftBeats, bool rightBeats);
// "Difference1" (hours and minutes), "Difference2" (whole hours) or "Difference3" (minutes)
// of |seconds|; and the same in beats (1/1000 day, to the nearest).
QString differenceHoursText(qint64 seconds);
qint64 differenceBeats(qint64 seconds);

// The instant of a wall-clock time typed at a city, given as the instant that wall time is in
// `typedOffset`, the offset it was typed in (the one shown). A time that occurs once is that
// instant, whichever offset it was typed in; one in the hour repeated when DST ends keeps the
// offset it was typed in; one in the hour skipped when DST begins is read in standard time,
// as ICU reads it, and so shows later by the DST offset.
Date typedCityInstant(const Dict& city, Date typed, int32_t typedOffset);

// "UTC+0545" of the offset (through the service's general formatter, so in the user's
// digits), with " (abbreviation)" after it when there is one.
QString converterZoneText(VLDateTimePreferences& service, Date instant, int32_t offset,
                          const QString& abbreviation);

} // namespace hrl
