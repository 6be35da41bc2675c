#include "platform/plist/Date.h"

#include <algorithm>
#include <cmath>

namespace hrl {

namespace {
constexpr int64_t kReferenceDays = 11323; // 2001-01-01 in days since 1970-01-01
// Beyond any representable date, and small enough that the day arithmetic below cannot
// overflow.
constexpr int64_t kYearLimit = 200'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date, over the whole 64-bit range of years
// used here (std::chrono's year stops at ±32767).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? int64_t(m) - 3 : int64_t(m) + 9) + 2) / 5 + int64_t(d) - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& year, unsigned& month, unsigned& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = unsigned(doy - (153 * mp + 2) / 5 + 1);
    month = unsigned(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2);
}
} // namespace

bool Date::isRepresentable() const {
    return std::isfinite(m_seconds) && m_seconds >= kMinSeconds && m_seconds <= kMaxSeconds;
}

Date Date::fromCivilUTC(int64_t year, unsigned month, unsigned day, int hour, int minute,
                        double second) {
    year = std::clamp(year, -kYearLimit, kYearLimit);
    const int64_t days = daysFromCivil(year, month, day) - kReferenceDays;
    return Date(double(days * 86400 + int64_t(hour) * 3600 + int64_t(minute) * 60) + second);
}

Date::Civil Date::civilUTC() const {
    // Dates that no file can carry (not finite, or too far out) show as the nearest one that can.
    const double s = std::isnan(m_seconds) ? 0.0 : std::clamp(m_seconds, kMinSeconds, kMaxSeconds);
    const int64_t whole = int64_t(std::floor(s));
    const int64_t dayIndex = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
    const int64_t secOfDay = whole - dayIndex * 86400;
    Civil c{};
    civilFromDays(dayIndex + kReferenceDays, c.year, c.month, c.day);
    c.hour = int(secOfDay / 3600);
    c.minute = int(secOfDay / 60 % 60);
    c.second = int(secOfDay % 60);
    return c;
}

QString Date::toIsoString() const {
    const Civil c = civilUTC();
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
