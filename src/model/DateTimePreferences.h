#pragma once

#include "model/FormatPieces.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <array>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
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

    // --- Formatters and strings (DateTimeFormatters.cpp) ---------------------------------
    // Shared and mutable: every operation sets the zone and pattern it needs right before
    // it formats. The general and weather formatters carry currentLocale (with the
    // bundle's "AM"/"PM" of table "AMPM" under the other locale); the others "en_US".
    icu::SimpleDateFormat& generalFormatter();
    icu::SimpleDateFormat& generalFormatter_us();
    icu::SimpleDateFormat& customFormatter();
    // The fixed machine format "y-MM-dd HH:mm:ss Z" of dates stored as text (Gregorian).
    icu::SimpleDateFormat& standardFormatter();
    icu::SimpleDateFormat& standardFormatter_tiger();
    // Built from "ReportDateStyle" and "ReportDateAndTimeStyle".
    icu::SimpleDateFormat& weatherFormatter();
    void resetWeatherFormatter();

    // Formatters of the caller's own for what the functions below of the same names format,
    // already in `zone` and with their pattern, for callers that format the same texts at
    // many dates. They stay right while formatsGeneration() is unchanged.
    std::unique_ptr<icu::SimpleDateFormat> weekdayStyleFormatter(const icu::TimeZone& zone, qint64 style);
    std::unique_ptr<icu::SimpleDateFormat> dateFormatFormatter(const icu::TimeZone& zone, qint64 format, qint64 style);
    std::unique_ptr<icu::SimpleDateFormat> timeFormatFormatter(const icu::TimeZone& zone, qint64 format,
                                                               bool showSeconds);
    std::unique_ptr<icu::SimpleDateFormat> offsetFormatter(const icu::TimeZone& zone, const QString& pattern);
    // Changes whenever the formatter caches are emptied (formats, locale, calendar, local time).
    quint64 formatsGeneration() const { return m_formatsGeneration; }
    static QString formatDate(icu::SimpleDateFormat& formatter, Date date);

    // Style 1 the short weekday name, any other the full one.
    QString stringForDateWeekdayStyle(Date date, const icu::TimeZone& zone, qint64 style);
    // Format n > 0: the user's date format n - 1 of gDateFormats; else the system's date
    // style 1 (short) … 4 (full), or the short date pattern where the locale's style
    // lacks day and month. A style outside 1…4 reads as 1, a format past the list as 0.
    QString stringForDateDateFormat(Date date, const icu::TimeZone& zone, qint64 format, qint64 style);
    // Format n > 0: the user's time format n - 1 of gTimeFormats; else the system's.
    QString stringForDateTimeFormat(Date date, const icu::TimeZone& zone, qint64 format, bool showSeconds);
    // The time, a space and the abbreviation, or the zone's offset ("+0530") without one.
    QString stringForDateTimeFormat(Date date, const icu::TimeZone& zone, qint64 format, bool showSeconds,
                                    const QString& abbreviation);
    QString stringForDateCustomDateFormat(Date date, const icu::TimeZone& zone, const Dict& dateFormat);
    QString stringForDateCustomTimeFormat(Date date, const icu::TimeZone& zone, const Dict& timeFormat,
                                          bool showSeconds);
    // The general formatter with `pattern`, such as "Z" or "'UTC'Z".
    QString offsetForDate(Date date, const icu::TimeZone& zone, const QString& pattern);
    // "1430 UTC".
    QString utcForDate(Date date);
    // "2024-03-05 14:30:00 +0100".
    QString standardStringForDate(Date date, const icu::TimeZone& zone);
    // Internet time in `zone`: "@000" … "@999".
    QString beatsForDate(Date date, const icu::TimeZone& zone);
    // The same with a calendar of the caller's own that is set to the zone.
    static QString beatsForDate(Date date, icu::Calendar& calendarInZone);
    // The weather formatter (in `zone` when given); style 0 appends " " and the UTC time.
    QString stringForDateDateAndTimeStyle(Date date, const icu::TimeZone* zone, qint64 style);

    // --- Format pieces of the user's own short date and medium time patterns
    // (DateTimeFormatPieces.cpp) ---------------------------------------------------------
    const QString& dateSeparator();
    const std::optional<QStringList>& modernDateStrings();
    bool hasDateSeparator() { return !dateSeparator().isEmpty(); }
    bool useModernDate() { return modernDateStrings().has_value(); }
    const QString& shortDateFormat();
    const QString& dateOrder();
    const QString& yearFormat();
    const QString& monthFormat();
    const QString& dayFormat();
    // Per system date style 1 (short) … 4 (full): whether its pattern shows day and month.
    const std::array<bool, 4>& validDateFormats();
    bool leadingZeroForDay() { return dayFormat().size() > 1; }
    bool leadingZeroForMonth() { return monthFormat().size() > 1; }
    bool showCentury() { return yearFormat().size() != 2; }

    const QString& timeSeparator();
    const std::optional<QStringList>& modernTimeStrings();
    bool hasTimeSeparator() { return !timeSeparator().isEmpty(); }
    bool useModernTime() { return modernTimeStrings().has_value(); }
    const QString& hourFormat();
    const QString& minuteFormat();
    const QString& secondFormat();
    const QString& hourMinuteFormat();
    const QString& hourMinuteSecondFormat();
    bool leadingZeroForHour() { return hourFormat().size() > 1; }
    bool leadingZeroForMinute() { return minuteFormat().size() > 1; }
    bool leadingZeroForSecond() { return secondFormat().size() > 1; }
    bool is12HoursClock();   // hour "K…" or "h…"
    bool is12NoonMidnight(); // hour "h…": noon and midnight shown as 12
    bool is24Midnight();     // hour "k…": midnight shown as 24
    // The AM and PM symbols of the general formatter.
    const QString& amString();
    const QString& pmString();
    bool formatDisplaysAMPMStrings();
    bool formatAppendsAMPMStrings();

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

    // Emptied by D, T and R; the weather formatter also by Z.
    struct FormatterCache {
        std::unique_ptr<icu::SimpleDateFormat> general, general_us, custom, weather;
        std::array<QString, 4> dateStylePatterns; // of currentLocale, per style 1…4
        std::optional<std::pair<QString, QString>> customAMPM; // set on the custom formatter
    };
    // Emptied by D and R.
    struct DatePiecesCache {
        std::optional<DatePieces> pieces;
        std::optional<std::array<bool, 4>> validDateFormats;
    };
    // Emptied by T and R.
    struct TimePiecesCache {
        std::optional<TimePieces> pieces;
        std::optional<std::pair<QString, QString>> ampm;
    };

    // A formatter of the service and the pattern it formats a kind of text with.
    struct FormatterChoice {
        icu::SimpleDateFormat& formatter;
        QString pattern;
    };
    FormatterChoice weekdayStyleChoice(qint64 style);
    FormatterChoice dateFormatChoice(qint64 format, qint64 style);
    FormatterChoice timeFormatChoice(qint64 format, bool showSeconds);
    FormatterChoice customTimeFormatChoice(const Dict& timeFormat, bool showSeconds);
    static std::unique_ptr<icu::SimpleDateFormat> ownFormatter(const FormatterChoice& choice, const icu::TimeZone& zone);
    static QString formatIn(const FormatterChoice& choice, const icu::TimeZone& zone, Date date);

    void emptyCaches(unsigned events);
    // The caches of the formatters and format pieces.
    void emptyFormatCaches(unsigned events);
    void buildLocale();
    bool preference(const QString& key) const;
    qint64 integerPreference(const QString& key) const;
    // The pattern of currentLocale's date style 1 (short) … 4 (full).
    const QString& dateStylePattern(int style);
    // The tokens of the locale's short date or medium time pattern (date and time pieces).
    QStringList _formatElementsForLocale(const icu::Locale& locale, bool isDateFormat) const;
    void _initShortDateFormat();
    void _initValidDateFormats();
    void _initTimeFormat();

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
    FormatterCache m_formatters;
    quint64 m_formatsGeneration = 1;
    std::unique_ptr<icu::SimpleDateFormat> m_standardFormatter, m_standardFormatter_tiger;
    DatePiecesCache m_datePieces;
    TimePiecesCache m_timePieces;
};

} // namespace hrl
