#pragma once

#include "platform/plist/Date.h"

#include <QDate>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace hrl {

// The planned day is kept as an instant whose UTC calendar day is that day.

// Today's planned day: 12:00 UTC of the local calendar date of `now`.
Date todayPlannedDay(Date now, const icu::TimeZone& localZone);
// The day a date picker (a Gregorian calendar) shows for a planned day, and the planned day
// of a picked date, keeping the stored time of day of `current`.
QDate pickerDateForPlannedDay(Date plannedDay);
Date plannedDayForPickedDate(QDate picked, Date current);

// One year back or forward in `calendar` (its zone is set to UTC), or nothing at the
// calendar's limits (9999 BC and AD 9999 in the Gregorian calendar). `legacySign` is the
// step of old systems that counted BC years the other way.
std::optional<Date> yearStep(Date plannedDay, icu::Calendar& calendar, bool next, bool legacySign = false);

} // namespace hrl
