#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The three fixed-size binary records kept inside the cities, time zones and DST rules
// tables (and in the clocks that copy them). They are stored big-endian in data values; in
// memory the fields are in host order, with the stored order, widths and signedness.
namespace hrl {

// Where a place is and its standard offset from UTC (12 bytes, "Loc").
struct MachineLocation {
    int32_t latitude = 0;   // 2.30 fixed-point fraction of 90 degrees, north positive
    int32_t longitude = 0;  // same unit, east positive (-2.0 .. +2.0 = -180° .. +180°)
    int32_t gmtDelta = 0;   // STANDARD-time offset from UTC in seconds, east positive
};

// One half of a DST rule: when daylight-saving time begins or ends. Three forms:
// a fixed date (day 1-31, weekday 0, week 0); the n-th weekday of the month (day 0,
// weekday 1-7 = Sunday-Saturday, week 1-4 or 5 = the last one); a weekday relative to a date
// (day and weekday set; week 1 = first on or after the day, 0 = last on or before it,
// n >= 2 = n - 1 further weeks on).
struct DSTInfoHalf {
    int32_t seconds = 0;  // time of day after local midnight (standard time for the begin
                          // half, daylight time for the end half)
    int16_t day = 0;
    int16_t weekday = 0;
    int16_t week = 0;
    int16_t month = 0;    // 1-12
    bool operator==(const DSTInfoHalf&) const = default;
};

// A DST rule (32 bytes, "DSTInfo" and each element of "DSTInfo2").
struct DSTInfo {
    uint8_t observes = 0;  // 0: the rule has no daylight-saving time
    int32_t offset = 0;    // seconds added to gmtDelta while DST is in effect
    DSTInfoHalf begin;
    DSTInfoHalf end;
    bool operator==(const DSTInfo&) const = default;
};

// A time zone's offset and flags (16 bytes, "Info").
struct TimeZoneInfo {
    MachineLocation location;  // gmtDelta is the zone's own offset
    uint8_t beats = 0;         // 1: the Internet-time zone
    uint8_t user = 0;          // 1: written by the editor; 0: built in, not editable
};

// The in-memory layout matches the stored one, so a record read raw from an older file
// (fields still big-endian) can be handed to the dataWithBig... functions.
static_assert(sizeof(MachineLocation) == 12 && offsetof(MachineLocation, gmtDelta) == 8);
static_assert(sizeof(DSTInfo) == 32 && offsetof(DSTInfo, offset) == 4 &&
              offsetof(DSTInfo, begin) == 8 && offsetof(DSTInfo, end) == 20);
static_assert(sizeof(DSTInfoHalf) == 12 && offsetof(DSTInfoHalf, month) == 10);
static_assert(sizeof(TimeZoneInfo) == 16 && offsetof(TimeZoneInfo, beats) == 12 &&
              offsetof(TimeZoneInfo, user) == 13);

inline constexpr qsizetype kMachineLocationSize = 12;
inline constexpr qsizetype kDSTInfoSize = 32;
inline constexpr qsizetype kTimeZoneInfoSize = 16;

// Host-order record → stored bytes (big-endian, reserved bytes zero).
QByteArray dataWithMachineLoc(const MachineLocation& loc);
QByteArray dataWithDSTInfo(const DSTInfo& info);
QByteArray dataWithTimeZoneInfo(const TimeZoneInfo& info);

// A record whose fields already hold big-endian values (read raw from an older file) →
// its stored bytes, unchanged (reserved bytes zero).
QByteArray dataWithBigMachineLoc(const MachineLocation& bigLoc);
QByteArray dataWithBigDSTInfo(const DSTInfo& bigInfo);
QByteArray dataWithBigTimeZoneInfo(const TimeZoneInfo& bigInfo);

// Stored bytes → host-order record. Any value decodes: reserved bytes are ignored, extra
// bytes are ignored, and bytes missing from a short value read as zero (so an absent value
// is an all-zero record).
MachineLocation machineLoc(const QByteArray& data);
DSTInfo dstInfo(const QByteArray& data);
TimeZoneInfo timeZoneInfo(const QByteArray& data);

// The 2.30 fixed-point fraction: value / 2^30, and the nearest value to x × 2^30,
// saturating at the 32-bit limits (so +2.0, i.e. 180° east, is the largest value).
double fractToDouble(int32_t fract);
int32_t doubleToFract(double x);

} // namespace hrl
