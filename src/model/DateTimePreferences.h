#pragma once

#include "platform/Date.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <vector>

namespace hrl {

class HRLPreferences;
class SystemClockWatcher;
class SystemLocale;
class TimeZoneWatcher;
class Timer;

// What the date and time service learns from the system: the real sources by default,
// fakes in tests.
struct DateTimeSystem {
    std::unique_ptr<SystemLocale> locale;
    std::unique_ptr<TimeZoneWatcher> timeZone;
    std::unique_ptr<SystemClockWatcher> clock;

    // The running system's: the environment's locale, the host zone watched on the system
    // bus and in /etc, and the clock watched through a timerfd.
    static DateTimeSystem host();
};

// The one date and time service of the program: the locale, digits and calendars of every
// user-facing date, the local time zone, and the two notices by which the rest of the
// program learns that formats or the local time changed:
// "VLDateTimePreferencesDidChangeNotification" and "VLDateTimeDidChangeNotification", each
// posted one second after the system change (every change gives its own). A one-shot timer
// at the earlier of the next local DST change and the next local midnight rolls date
// displays over. Main thread only.
//
// The settings, caches and notices are in DateTimePreferences.cpp; formatters and strings,
// and the format pieces, extend the class from files of their own, keeping their caches in
// groups that `emptyCaches` empties by event.
class VLDateTimePreferences {
public:
    // The shared service over the host system, made on first use and never released.
    static VLDateTimePreferences& prefs();

    // `preferences` is where "UseRTLDateAndTimeFormats" and "AllowExtraSpacesInFormats" are
    // read; without one, gPreferences (the factory values while there is none).
    explicit VLDateTimePreferences(DateTimeSystem system, HRLPreferences* preferences = nullptr);
    ~VLDateTimePreferences();
    VLDateTimePreferences(const VLDateTimePreferences&) = delete;
    VLDateTimePreferences& operator=(const VLDateTimePreferences&) = delete;

    // The locale of every user-facing format: the user's own, unless it is written
    // right-to-left (or in Arabic script) and "UseRTLDateAndTimeFormats" is off; then the
    // bundle's "LocaleIdentifier".
    const icu::Locale& currentLocale();
    // Whether currentLocale() is the bundle's locale rather than the user's.
    bool useOtherLocale();
    // Empties every locale-dependent cache and posts
    // "VLDateTimePreferencesDidChangeNotification" before it returns.
    void resetCurrentLocale();
    // The user's own locale as the system states it, whichever locale formats.
    icu::Locale systemLocale() const;

    // The user's calendar in the system's zone, a new object on each call.
    std::unique_ptr<icu::Calendar> currentCalendar() const;
    // One shared Gregorian calendar (Julian before October 1582); callers set its zone
    // before each use.
    icu::Calendar& gregorianCalendar();
    // Nothing for the Gregorian, ISO 8601 and Coptic calendars; else the first day of the
    // current calendar (era 0, year 1 - year 0 for the Indian calendar - month 1, day 1) in
    // `zone`, at the time of day `date` has there.
    std::optional<Date> minimumDateForDate(Date date, const icu::TimeZone& zone) const;

    // The locale's digits 0 to 9.
    const QStringList& digits();
    // "0" to "9" when the locale's digits differ from them, else nothing.
    const std::optional<QStringList>& standardDigits();

    // The local zone as of the last local-time change.
    const icu::TimeZone& localTimeZone() const { return *m_localTimeZone; }
    int secondsFromGMT() const;
    bool isDaylightSavingTime() const;
    bool isDaylightSavingTimeForDate(Date date) const;

    // "AllowExtraSpacesInFormats" as it was when the service was made.
    bool allowExtraSpacesInFormats() const { return m_allowExtraSpacesInFormats; }

private:
    // What empties a cache: the system's date formats (D) or time formats (T) changed,
    // resetCurrentLocale (R), the local time or zone changed (Z).
    enum CacheEvent : unsigned { DateFormatsChanged = 1, TimeFormatsChanged = 2, LocaleReset = 4,
                                 LocalTimeChanged = 8 };
    // Emptied by D, T and R.
    struct LocaleCache {
        std::optional<icu::Locale> locale;
        bool useOtherLocale = false;
        QStringList digits;
        std::optional<QStringList> standardDigits;
    };

    void emptyCaches(unsigned events);
    void buildLocale();
    bool preference(const QString& key) const;

    void onDatePreferencesChanged();
    void onTimePreferencesChanged();
    void onLocalTimeChanged();
    void onTimeZoneChanged();
    void onWake();
    void _resetGlobalDefaults();
    void _notifyDateTimePreferencesChanged();
    void _notifyLocalTimeChanged();
    void _scheduleLocalTimeTransitionTimer();
    void _removeLocalTimeTransitionTimer();
    void _localTimeTransitionAction();
    // Runs `action` on the main loop after `delay` seconds; every call its own run.
    void performAfterDelay(double delay, void (VLDateTimePreferences::*action)());

    DateTimeSystem m_system;
    HRLPreferences* m_preferences;
    LocaleCache m_locale;
    std::unique_ptr<icu::Calendar> m_gregorianCalendar;
    bool m_allowExtraSpacesInFormats = false;
    std::unique_ptr<icu::TimeZone> m_localTimeZone;
    std::unique_ptr<Timer> m_localTimeTransitionTimer;
    // Timers of delayed runs, reused once they have fired (never destroyed while firing).
    std::vector<std::unique_ptr<Timer>> m_delayedRuns;
};

} // namespace hrl
