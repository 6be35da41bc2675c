#pragma once

#include "LocationRecords.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QString>
#include <array>
#include <cstdint>

#include <unicode/timezone.h>

// The program's own DST rule engine. A place's local time is UTC + its standard offset, plus
// its rule's DST offset while this engine says daylight-saving time is in effect; the
// system's named zones are never asked. Zones here are fixed offsets, given as seconds east
// of UTC: a place's standard zone is its gmtDelta, its daylight zone gmtDelta + the rule's
// DST offset. Calendar arithmetic is Gregorian (Julian before 15 October 1582) and lenient.
// The functions share no mutable state (each thread has its own calendar and cache), so they
// may run on any thread; only the messages of HRLValidateDSTInfo come from the main bundle,
// which the main thread owns.
namespace hrl {

enum class DSTTransitionType { Begin, End };

// One change into ("Begin") or out of ("End") daylight-saving time.
struct DSTTransition {
    Date transitionDate;
    DSTTransitionType type = DSTTransitionType::Begin;
    int period = 0;  // consistency check only: 0 for the main rule, n for the n-th extra rule
};

// Fills `info` with the default rule: no DST, offset 3600 s, both halves {0 s, day 0,
// Sunday, week 1, January}.
void HRLDSTInfoInit(DSTInfo& info);

// Splits an interval of x >= 0 seconds into days, hours, minutes and seconds; a fraction of
// a second rounds the seconds up, carrying into minutes, hours and days (86399.5 s is 1 day).
void HRLSplitTimeInterval(double& days, double& hours, double& minutes, double& seconds,
                          double interval);

// The number of days of a month (1-12) of a Gregorian year: 29 for February 2000, 28 for
// February 1900.
int HRLLastDayOfMonth(int month, int year);

// The instant of one rule half's transition in a year of an era (0 = BC, 1 = AD), with the
// half's local times read in the fixed zone `zoneOffset`. Out-of-range fields carry as the
// calendar does (month 13 is January of the next year). In the weekday-relative form a day
// that already is the wanted weekday stays, whatever the week: stored rules depend on it.
Date HRLDSTTransitionDate(int32_t seconds, int day, int weekday, int week, int month, int year,
                          int era, int32_t zoneOffset);

// The "Begin" and the "End" transitions of `rule` that bracket `date`, in that order: the
// last one at or before the date and the first one after it. Begin halves are read in the
// standard zone, end halves in the daylight zone.
std::array<DSTTransition, 2> HRLDSTTransitionsAroundDate(Date date, int32_t standardZoneOffset,
                                                         int32_t daylightZoneOffset,
                                                         const DSTInfo& rule);

// Whether the rule (with its extra rules, an array of DSTInfo data values; null or empty for
// none) gives alternating, at least a day apart transitions over a set of sample years. On
// failure `message` (when given) is the localized reason; it is cleared first.
bool HRLValidateDSTInfo(const Value& extraRules, QString* message, const DSTInfo& rule);

// Whether daylight-saving time is in effect at `date` for a place with the standard zone
// `standardZoneOffset`, from its "DSTInfo" data value, its "DSTInfo2" array and its
// "DSTAllYearRound" flag (each may be null). `begin` and `end` (when given) receive the
// transitions around the date; both are the date itself when the place keeps DST all year
// or has no DST.
bool HRLIsDaylightSavingTime(const Value& rule, const Value& extraRules,
                             const Value& allYearRound, Date date, int32_t standardZoneOffset,
                             Date* begin = nullptr, Date* end = nullptr);

// The date moved back / forward by the zone's offset from UTC at that date: between an
// instant and the same wall-clock reading expressed in UTC.
Date HRLDateMinusGMTOffset(Date date, const icu::TimeZone& zone);
Date HRLDatePlusGMTOffset(Date date, const icu::TimeZone& zone);

} // namespace hrl
