#pragma once

#include <QString>
#include <compare>
#include <cstdint>

namespace hrl {

// The one instant type of the program: seconds since 2001-01-01 00:00:00 UTC (the
// property-list epoch), as a double so that fractions and far years both fit.
class Date {
public:
    static constexpr double kUnixToReference = 978307200.0;
    // The dates a settings file keeps: about ±146 billion years around the epoch, within
    // which civil fields and seconds convert both ways without loss.
    static constexpr double kMaxSeconds = 4611686018427387904.0; // 2^62
    static constexpr double kMinSeconds = -kMaxSeconds;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate)
        : m_seconds(secondsSinceReferenceDate) {}

    static constexpr Date fromUnix(double unixSeconds) { return Date(unixSeconds - kUnixToReference); }
    // ICU's UDate: milliseconds since 1970.
    static constexpr Date fromUDate(double udate) { return fromUnix(udate / 1000.0); }
    // A civil UTC date-time in the proleptic Gregorian calendar.
    static Date fromCivilUTC(int64_t year, unsigned month, unsigned day, int hour = 0,
                             int minute = 0, double second = 0);
    static Date distantFuture() { return Date(63113904000.0); }  // year 4001
    static Date distantPast() { return Date(-63114076800.0); }   // year 1 BC

    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds; }
    // Finite and within [kMinSeconds, kMaxSeconds].
    bool isRepresentable() const;
    constexpr double unixTime() const { return m_seconds + kUnixToReference; }
    constexpr double toUDate() const { return unixTime() * 1000.0; }
    constexpr Date addingSeconds(double s) const { return Date(m_seconds + s); }
    constexpr double secondsSince(Date other) const { return m_seconds - other.m_seconds; }

    struct Civil {
        int64_t year;
        unsigned month, day;
        int hour, minute, second;
    };
    // Whole-second civil UTC fields (the fraction is floored away); a date that is not
    // representable gives the fields of the nearest one that is (NaN: the epoch).
    Civil civilUTC() const;
    // ISO 8601 "YYYY-MM-DDTHH:MM:SSZ", as in XML property lists.
    QString toIsoString() const;

    constexpr auto operator<=>(const Date&) const = default;

private:
    double m_seconds = 0;
};

} // namespace hrl
