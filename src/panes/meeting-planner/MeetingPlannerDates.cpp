/*
 * Moves a planned day between its stored instant, a date picker's date and the same day a year
 * away. Calendar fields of the stored instant are read and written in UTC; a local zone matters
 * only when today's date is first determined. Two small helpers bridge the year numbering, since
 * QDate has no year 0.
 */
#include "panes/meeting-planner/MeetingPlannerDates.h"

#include <cmath>
#include <cstring>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

namespace hrl {

namespace {

// Astronomical years (0 = 1 BC) of our civil fields against QDate's (no year 0).
int qtYear(int64_t year) { return year <= 0 ? int(year - 1) : int(year); }
// The reverse of qtYear: -1 becomes 0 and -44 becomes -43, while positive years are unchanged.
int64_t civilYear(int year) { return year < 0 ? year + 1 : year; }

} // namespace

// At 23:30 UTC on 9 March in a zone one hour ahead, the local date is already 10 March, so the
// result is 10 March 12:00 UTC.
Date todayPlannedDay(Date now, const icu::TimeZone& zone) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(now.toUDate(), false, raw, dst, status);
    const Date::Civil local = now.addingSeconds((raw + dst) / 1000.0).civilUTC();
    return Date::fromCivilUTC(local.year, local.month, local.day, 12);
}

QDate pickerDateForPlannedDay(Date plannedDay) {
    const Date::Civil c = plannedDay.civilUTC();
    return QDate(qtYear(c.year), int(c.month), int(c.day));
}

Date plannedDayForPickedDate(QDate picked, Date current) {
    const Date::Civil c = current.civilUTC();
    return Date::fromCivilUTC(civilYear(picked.year()), unsigned(picked.month()), unsigned(picked.day()), c.hour,
                              c.minute, c.second);
}

// Changes the caller's calendar: its zone and time are overwritten even when no date is returned.
std::optional<Date> yearStep(Date plannedDay, icu::Calendar& calendar, bool next, bool legacySign) {
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTimeZone(*icu::TimeZone::getGMT());
    calendar.setTime(plannedDay.toUDate(), status);
    const int32_t era = calendar.get(UCAL_ERA, status);
    const int32_t year = calendar.get(UCAL_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    const char* type = calendar.getType();
    const auto is = [type](const char* t) { return std::strcmp(type, t) == 0; };
    int step = next ? 1 : -1;
    if (is("gregorian") || is("iso8601") || is("coptic")) {
        // Era 1 is AD and era 0 is BC, where years count upwards into the past. Hence the backward
        // limit also tests for a large year, but in era 0.
        if (next ? era == 1 && year > 9998 : era == 0 && year > 9998)
            return std::nullopt;
        if (legacySign && era == 0)
            step = -step;
    } else if (is("ethiopic") || is("japanese") || is("chinese")) {
        if (next ? year >= (is("ethiopic") ? 9999 : 99) : era == 0 && year == 1)
            return std::nullopt;
    } else if (is("indian")) {
        if (next ? year >= 9999 : year == 0)
            return std::nullopt;
    } else if (next ? year >= 9999 : year == 1) {
        return std::nullopt;
    }
    // ICU calls do nothing once status holds a failure, so one check after both calls is enough. A
    // day missing in the new year is pulled back: 29 February 2024 plus one year gives 28 February
    // 2025.
    calendar.add(UCAL_YEAR, step, status);
    const UDate moved = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Date::fromUDate(moved);
}

} // namespace hrl
