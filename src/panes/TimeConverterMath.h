#pragma once

#include "platform/Date.h"
#include "platform/Value.h"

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

// The instant after the user moved a city side's instant by `delta` seconds to `instant`,
// where `shownDaylight` is the DST state shown before and `place` the city at `instant`.
// A DST change is corrected by the DST offset so that the typed wall-clock time keeps its
// meaning, except for a time within the hour skipped when DST begins: typed there it stays.
// A time in the hour repeated when DST ends keeps the offset it was typed in.
Date correctedEditInstant(Date instant, double delta, bool shownDaylight, const ConverterPlace& place);

// "UTC+0545" of the offset (through the service's general formatter, so in the user's
// digits), with " (abbreviation)" after it when there is one.
QString converterZoneText(VLDateTimePreferences& service, Date instant, int32_t offset,
                          const QString& abbreviation);

} // namespace hrl
