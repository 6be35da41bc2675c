/*
 * Converts between calendar fields and wall-clock seconds through one calendar object per thread.
 * Each function first overwrites that object's state, by clearing it or setting a whole time, so
 * no result depends on an earlier call.
 */
#include "DSTCalendar.h"

#include "platform/plist/Date.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>

namespace hrl::dstcalendar {

namespace {

// ICU counts milliseconds from 1970 and local values count seconds from 2001; this is the gap in
// milliseconds.
constexpr double kMillisToReference = Date::kUnixToReference * 1000.0;

// One calendar per thread, in UTC: the engine only ever needs wall-clock arithmetic, and a
// fixed zone is applied by subtracting its offset. ICU calendars are not thread-safe.
icu::GregorianCalendar& calendar() {
    thread_local std::unique_ptr<icu::GregorianCalendar> cal = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto c = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(),
                                                          icu::Locale::getRoot(), status);
        c->setLenient(true);
        return c;
    }();
    return *cal;
}

double localOf(icu::GregorianCalendar& cal) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = cal.getTime(status);
    return (millis - kMillisToReference) / 1000.0;
}

void setMonth(icu::GregorianCalendar& cal, int era, int year, int month) {
    // Without clearing, the noon hour set by daysInMonth would remain and the result would not be
    // midnight.
    cal.clear();
    cal.set(UCAL_ERA, era);
    cal.set(UCAL_YEAR, year);
    cal.set(UCAL_MONTH, month - 1);
}

} // namespace

double dayStart(int era, int year, int month, int day) {
    icu::GregorianCalendar& cal = calendar();
    setMonth(cal, era, year, month);
    cal.set(UCAL_DATE, day);
    return localOf(cal);
}

double weekdayInMonthStart(int era, int year, int month, int weekday, int ordinal) {
    icu::GregorianCalendar& cal = calendar();
    setMonth(cal, era, year, month);
    // Weekday and ordinal together pick the day: Sunday (1) with ordinal 2 in March 2024 gives 10
    // March.
    cal.set(UCAL_DAY_OF_WEEK, weekday);
    cal.set(UCAL_DAY_OF_WEEK_IN_MONTH, ordinal);
    return localOf(cal);
}

DayFields fieldsOf(double local) {
    icu::GregorianCalendar& cal = calendar();
    UErrorCode status = U_ZERO_ERROR;
    // The inverse of localOf: local 0 gives era 1, year 2001, month 1, weekday 2 (Monday).
    cal.setTime(local * 1000.0 + kMillisToReference, status);
    return DayFields{cal.get(UCAL_ERA, status), cal.get(UCAL_YEAR, status),
                     cal.get(UCAL_MONTH, status) + 1, cal.get(UCAL_DAY_OF_WEEK, status)};
}

int daysInMonth(int month, int year) {
    icu::GregorianCalendar& cal = calendar();
    cal.clear();
    cal.set(UCAL_YEAR, year);
    cal.set(UCAL_MONTH, month - 1);
    cal.set(UCAL_DATE, 1);
    cal.set(UCAL_HOUR_OF_DAY, 12);
    UErrorCode status = U_ZERO_ERROR;
    const int last = cal.getActualMaximum(UCAL_DAY_OF_MONTH, status);
    // 0 is no possible month length, so it marks a failure.
    return U_SUCCESS(status) ? last : 0;
}

} // namespace hrl::dstcalendar
