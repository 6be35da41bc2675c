#pragma once

// Calendar arithmetic of the DST rule engine: the Gregorian calendar with the 15 October 1582
// cutover (Julian before it), lenient, as ICU's GregorianCalendar computes it, so that
// out-of-range fields carry (month 13 is January of the next year, day 0 the last day of the
// previous month). Every thread has a calendar of its own.
//
// It works on wall-clock readings: a "local" value is the seconds since 2001-01-01 of the
// wall-clock date and time taken as if it were UTC. For a fixed-offset zone the instant is
// the local value minus the zone's offset.
namespace hrl::dstcalendar {

struct DayFields {
    int era;      // 0 = BC, 1 = AD
    int year;     // year of the era
    int month;    // 1-12
    int weekday;  // 1 = Sunday ... 7 = Saturday
};

// Local midnight of era/year/month/day; month is 1-based, every field lenient.
double dayStart(int era, int year, int month, int day);
// Local midnight of the `ordinal`-th `weekday` of the month (lenient: ordinal 5 of a month
// with four such weekdays falls in the next month).
double weekdayInMonthStart(int era, int year, int month, int weekday, int ordinal);
// The calendar fields of a local value.
DayFields fieldsOf(double local);
// The number of days of a month (1-based, lenient) of a year of the AD era.
int daysInMonth(int month, int year);

} // namespace hrl::dstcalendar
