#pragma once

#include "model/LocationRecords.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Converts the POSIX TZ string that ends a tz database zone file (its footer: the rule for
// all instants after the file's last transition, e.g. "CET-1CEST,M3.5.0,M10.5.0/3") into
// the program's own rule records.
//
// Grammar (POSIX, with the extensions of RFC 8536): std offset [dst [offset] [,start[/time],
// end[/time]]]. Names are three or more letters, or <...> quoted (the brackets are dropped).
// Offsets are [+-]hh[:mm[:ss]] WEST of Greenwich; a missing DST offset is one hour ahead of
// standard time. Rules are Mm.w.d (month 1-12, week 1-5 with 5 = last, weekday 0-6 = Sunday-
// Saturday); times are [+-]hhh[:mm[:ss]] from -167 to 167 hours, default 02:00:00, the start
// time in standard time and the end time in daylight time.
//
// The conversion: gmtDelta = -(standard offset); DSTInfo observes 1, offset = daylight minus
// standard offset in seconds east, begin = the start rule and end = the end rule, each as
// {seconds = time, day 0, weekday d + 1, week w, month m}. A zone without a daylight name
// converts to observes 0 (offset 0, halves zero). A string whose daylight time is behind its
// standard time (Europe/Dublin: "IST-1GMT0,M10.5.0,M3.5.0/1") is normalised to the earlier
// offset as standard time with a positive DST offset: the two names, the two offsets and the
// two rules swap places, which keeps every transition's local time meaningful because each
// rule's time is read in the time that is in effect before it.
//
// Not convertible (status NotConvertible): the Julian-day forms Jn and n, and a daylight
// name without rules (its dates would be implementation-defined).
namespace hrl {

struct PosixZoneRule {
    int32_t gmtDelta = 0;  // standard offset, seconds east of UTC
    DSTInfo dstInfo;       // observes 0 for a zone without DST
    QString standardAbbreviation;
    QString daylightAbbreviation;  // "" without DST
    bool normalisedNegativeDST = false;
};

struct PosixRuleResult {
    enum class Status { Ok, Malformed, NotConvertible };
    Status status = Status::Malformed;
    PosixZoneRule rule;  // meaningful only when ok()
    QString error;       // why, when not ok()
    bool ok() const { return status == Status::Ok; }
};

PosixRuleResult parsePosixRule(QByteArrayView tz);

// The rule of a compiled zone file (its footer), e.g. "/usr/share/zoneinfo/Europe/Paris". A
// file that cannot be read or has no footer is Malformed.
PosixRuleResult posixRuleOfZoneFile(const QString& path);

} // namespace hrl
