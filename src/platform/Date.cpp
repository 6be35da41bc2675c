/*
 * Turns civil UTC fields into a signed count of seconds from the start of 2001 and back, and
 * formats the fields as ISO text. Days come from the chrono calendar and each counts 86400
 * seconds, so leap seconds have no place in the count.
 */
#include "Date.h"

#include <chrono>
#include <cmath>

namespace hrl {

namespace {
constexpr int64_t kReferenceDays = 11323; // 2001-01-01 in days since 1970-01-01
}

Date Date::fromCivilUTC(int64_t year, unsigned month, unsigned day, int hour, int minute,
                        double second) {
    using namespace std::chrono;
    // A day past the month's end carries over: 30 February 2023 becomes 2 March 2023.
    const sys_days days{year_month_day{std::chrono::year(int(year)), std::chrono::month(month),
                                       std::chrono::day(day)}};
    const double secs = double(days.time_since_epoch().count() - kReferenceDays) * 86400.0 +
                        hour * 3600.0 + minute * 60.0 + second;
    return Date(secs);
}

Date::Civil Date::civilUTC() const {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps the second of the day from going negative before
    // 2001: -0.5 becomes -1, then day -1 and second 86399, which is 2000-12-31 23:59:59.
    const double whole = std::floor(m_seconds);
    int64_t dayIndex = int64_t(std::floor(whole / 86400.0));
    int64_t secOfDay = int64_t(whole - double(dayIndex) * 86400.0);
    const year_month_day ymd{sys_days{days{dayIndex + kReferenceDays}}};
    return Civil{int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), int(secOfDay / 3600),
                 int(secOfDay / 60 % 60), int(secOfDay % 60)};
}

QString Date::toIsoString() const {
    const Civil c = civilUTC();
    // The sign is set apart from the padding, so year -44 gives -0044.
    const QString year = c.year < 0 ? QStringLiteral("-%1").arg(-c.year, 4, 10, QLatin1Char('0'))
                                    : QStringLiteral("%1").arg(c.year, 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(year)
        .arg(c.month, 2, 10, QLatin1Char('0'))
        .arg(c.day, 2, 10, QLatin1Char('0'))
        .arg(c.hour, 2, 10, QLatin1Char('0'))
        .arg(c.minute, 2, 10, QLatin1Char('0'))
        .arg(c.second, 2, 10, QLatin1Char('0'));
}

} // namespace hrl
