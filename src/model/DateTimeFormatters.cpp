// The date and time service's cached formatters and every date, time, weekday, offset,
// UTC, standard and Internet-time text of the program.
#include "model/DateTimePreferences.h"

#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/IcuText.h"

#include <unicode/dtfmtsym.h>

namespace hrl {

namespace {

const QString kAMPMTable = QStringLiteral("AMPM");

// Makes a formatter that owns the given calendar; a null calendar leaves the one the locale
// brings. Callers here that pass no pattern apply one before they format.
std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const icu::Locale& locale,
                                                     std::unique_ptr<icu::Calendar> calendar,
                                                     const QString& pattern = QString()) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
    if (U_FAILURE(status)) {
        // ICU calls do nothing when the status already holds a failure, so it must be cleared
        // before the second attempt with the root locale.
        status = U_ZERO_ERROR;
        formatter = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), icu::Locale::getRoot(), status);
    }
    if (calendar)
        formatter->adoptCalendar(calendar.release());
    return formatter;
}

void setAMPMSymbols(icu::SimpleDateFormat& formatter, const QString& am, const QString& pm) {
    // The formatter hands out its symbols read-only, so they are copied, changed and set again. AM
    // must be the first string and PM the second.
    icu::DateFormatSymbols symbols(*formatter.getDateFormatSymbols());
    const icu::UnicodeString strings[2] = {toIcu(am), toIcu(pm)};
    symbols.setAmPmStrings(strings, 2);
    formatter.setDateFormatSymbols(symbols);
}

QString format(icu::SimpleDateFormat& formatter, Date date) {
    icu::UnicodeString text;
    formatter.format(date.toUDate(), text);
    return fromIcu(text);
}

// Keeps styles within 1 to 4, so that style minus one is a valid index into the four-entry tables;
// 0 or 7 becomes 1.
int validDateStyle(qint64 style) { return style >= 1 && style <= 4 ? int(style) : 1; }

// The user format that a clock's format number names, or nothing for the system format
// (0, or a number past the list).
Dict userFormat(const DateAndTimeFormats* list, qint64 number) {
    // Numbers start at 1, so with three formats 3 is still valid and names position 2. The empty
    // record returned otherwise is the callers' sign to use the system format.
    if (!list || number <= 0 || number > list->numFormats())
        return Dict();
    return list->formatAtPrefsIndex(number - 1);
}

} // namespace

void VLDateTimePreferences::emptyFormatCaches(unsigned events) {
    // Counts every call, whatever the events, including those that clear only the weather
    // formatter.
    ++m_formatsGeneration;
    // This destroys the formatters, the date style patterns and the record of the custom AM/PM
    // symbols, so formatter references taken earlier must not be used afterwards. The two standard
    // formatters stay: their locale, calendar type and pattern are fixed.
    if (events & (DateFormatsChanged | TimeFormatsChanged | LocaleReset))
        m_formatters = {};
    // Only the weather formatter keeps the local time zone between calls; the others are given a
    // zone each time they are used.
    if (events & LocalTimeChanged)
        m_formatters.weather.reset();
    if (events & (DateFormatsChanged | LocaleReset))
        m_datePieces = {};
    if (events & (TimeFormatsChanged | LocaleReset))
        m_timePieces = {};
}

qint64 VLDateTimePreferences::integerPreference(const QString& key) const {
    // The service's own preferences win over the program's; with neither, the registered default
    // is used.
    if (HRLPreferences* p = m_preferences ? m_preferences : gPreferences)
        return p->integerForKey(key);
    return HRLRegisteredDefaults().value(key).integerValue();
}

// --- Formatters ------------------------------------------------------------------------

icu::SimpleDateFormat& VLDateTimePreferences::generalFormatter() {
    if (!m_formatters.general) {
        m_formatters.general = makeFormatter(currentLocale(), currentCalendar());
        // Under the other locale the AM and PM texts come from the bundle. amString reads them
        // back from this formatter, so they must be set before it is returned.
        if (useOtherLocale()) {
            const Bundle& bundle = Bundle::mainBundle();
            setAMPMSymbols(*m_formatters.general, bundle.localizedString(QStringLiteral("AM"), kAMPMTable),
                           bundle.localizedString(QStringLiteral("PM"), kAMPMTable));
        }
    }
    return *m_formatters.general;
}

icu::SimpleDateFormat& VLDateTimePreferences::generalFormatter_us() {
    if (!m_formatters.general_us)
        m_formatters.general_us = makeFormatter(icu::Locale("en_US"), currentCalendar());
    return *m_formatters.general_us;
}

icu::SimpleDateFormat& VLDateTimePreferences::customFormatter() {
    if (!m_formatters.custom) {
        m_formatters.custom = makeFormatter(icu::Locale("en_US"), currentCalendar());
        // customAMPM records what was last set on the custom formatter. A new formatter has the
        // locale's symbols again, and a stale record would make customTimeFormatChoice skip
        // setting the right ones.
        m_formatters.customAMPM.reset();
    }
    return *m_formatters.custom;
}

icu::SimpleDateFormat& VLDateTimePreferences::standardFormatter() {
    if (!m_standardFormatter) {
        // The calendar is cloned because the formatter takes ownership of the one it is given,
        // while the shared Gregorian calendar has to live on.
        m_standardFormatter = makeFormatter(icu::Locale("en_US"),
                                            std::unique_ptr<icu::Calendar>(gregorianCalendar().clone()),
                                            QStringLiteral("y-MM-dd HH:mm:ss Z"));
    }
    return *m_standardFormatter;
}

icu::SimpleDateFormat& VLDateTimePreferences::standardFormatter_tiger() {
    if (!m_standardFormatter_tiger) {
        // Same layout without the offset, which standardStringForDate appends itself.
        m_standardFormatter_tiger = makeFormatter(icu::Locale("en_US"),
                                                  std::unique_ptr<icu::Calendar>(gregorianCalendar().clone()),
                                                  QStringLiteral("y-MM-dd HH:mm:ss"));
    }
    return *m_standardFormatter_tiger;
}

// The preferences are read only when the formatter is built. After one of them changes,
// resetWeatherFormatter has to be called for the change to show.
icu::SimpleDateFormat& VLDateTimePreferences::weatherFormatter() {
    if (m_formatters.weather)
        return *m_formatters.weather;
    const qint64 dateAndTimeStyle = integerPreference(key::ReportDateAndTimeStyle);
    const int dateStyle = validDateStyle(integerPreference(key::ReportDateStyle));
    auto formatter = makeFormatter(currentLocale(), currentCalendar());
    // The same AM and PM symbols as the general formatter.
    const icu::DateFormatSymbols* general = generalFormatter().getDateFormatSymbols();
    formatter->setDateFormatSymbols(*general);
    // A style not valid for the current locale falls back to the user's short date.
    QString pattern = validDateFormats()[dateStyle - 1] ? dateStylePattern(dateStyle) : shortDateFormat();
    if (dateAndTimeStyle == 1) {
        // This style shows the offset and sets no zone here; the zone normally comes with each
        // call to stringForDateDateAndTimeStyle.
        pattern += QLatin1Char(' ') + hourMinuteFormat() + QStringLiteral(" Z");
    } else if (dateAndTimeStyle == 0) {
        // The pattern holds only the date, because the UTC time is appended later. The date must
        // be read in GMT to match it: 23:30 on 3 May at -0500 is 0430 UTC on 4 May.
        formatter->setTimeZone(*icu::TimeZone::getGMT());
    } else {
        formatter->setTimeZone(localTimeZone());
        pattern += QLatin1Char(' ') + hourMinuteFormat();
    }
    formatter->applyPattern(toIcu(pattern));
    // Stored only when complete, so the cache never holds a formatter without its pattern and
    // symbols.
    m_formatters.weather = std::move(formatter);
    return *m_formatters.weather;
}

void VLDateTimePreferences::resetWeatherFormatter() { m_formatters.weather.reset(); }

const QString& VLDateTimePreferences::dateStylePattern(int style) {
    QString& pattern = m_formatters.dateStylePatterns[validDateStyle(style) - 1];
    // A null string marks a slot not yet worked out. The slots are emptied along with the
    // formatters.
    if (pattern.isNull()) {
        std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateInstance(
            icu::DateFormat::EStyle(HRLIcuDateStyle(style)), currentLocale()));
        icu::UnicodeString text;
        // The cast gives null both when ICU made no formatter and when it made one of another
        // class; the text then stays empty and the short date is used.
        if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get()))
            simple->toPattern(text);
        pattern = text.isEmpty() ? shortDateFormat() : fromIcu(text);
    }
    return pattern;
}

// --- Strings ---------------------------------------------------------------------------

QString VLDateTimePreferences::formatDate(icu::SimpleDateFormat& formatter, Date date) { return format(formatter, date); }

QString VLDateTimePreferences::formatIn(const FormatterChoice& choice, const icu::TimeZone& zone, Date date) {
    // The formatter is shared and still has the zone and pattern of its last use, so both are set
    // every time, even if they seem unchanged.
    choice.formatter.setTimeZone(zone);
    choice.formatter.applyPattern(toIcu(choice.pattern));
    return format(choice.formatter, date);
}

std::unique_ptr<icu::SimpleDateFormat> VLDateTimePreferences::ownFormatter(const FormatterChoice& choice,
                                                                           const icu::TimeZone& zone) {
    // The clone carries the symbols in force now, and later use of the shared formatter does not
    // alter it. The caller owns it and can format repeatedly without setting it up again.
    std::unique_ptr<icu::SimpleDateFormat> own(choice.formatter.clone());
    own->setTimeZone(zone);
    own->applyPattern(toIcu(choice.pattern));
    return own;
}

VLDateTimePreferences::FormatterChoice VLDateTimePreferences::weekdayStyleChoice(qint64 style) {
    // "EEE" gives the short weekday name, as in "Tue", and "EEEE" the full one; any style other
    // than 1 is full.
    return {generalFormatter(), style == 1 ? QStringLiteral("EEE") : QStringLiteral("EEEE")};
}

VLDateTimePreferences::FormatterChoice VLDateTimePreferences::dateFormatChoice(qint64 format, qint64 style) {
    // A user format takes precedence, and the style is then ignored.
    const Dict custom = userFormat(gDateFormats, format);
    if (!custom.isEmpty())
        return {customFormatter(), custom.value(field::FormatPattern).string()};
    const int s = validDateStyle(style);
    return {generalFormatter(), validDateFormats()[s - 1] ? dateStylePattern(s) : shortDateFormat()};
}

VLDateTimePreferences::FormatterChoice VLDateTimePreferences::timeFormatChoice(qint64 format, bool showSeconds) {
    // A user format brings its own AM/PM texts as well as its patterns, so it goes through
    // customTimeFormatChoice.
    const Dict custom = userFormat(gTimeFormats, format);
    if (!custom.isEmpty())
        return customTimeFormatChoice(custom, showSeconds);
    return {generalFormatter(), showSeconds ? hourMinuteSecondFormat() : hourMinuteFormat()};
}

VLDateTimePreferences::FormatterChoice VLDateTimePreferences::customTimeFormatChoice(const Dict& timeFormat,
                                                                                     bool showSeconds) {
    // Must come before the comparison below: if it makes a new formatter it also clears
    // customAMPM, which forces the symbols to be set.
    icu::SimpleDateFormat& formatter = customFormatter();
    const Value ampm = timeFormat.value(field::AMPMDesignation);
    const std::pair<QString, QString> symbols{ampm.at(0).string(), ampm.at(1).string()};
    // Replacing the symbols copies the locale's whole symbol set: only when they differ.
    if (m_formatters.customAMPM != symbols) {
        setAMPMSymbols(formatter, symbols.first, symbols.second);
        m_formatters.customAMPM = symbols;
    }
    // The record holds two patterns: 0 for hours and minutes, 1 with seconds.
    return {formatter, timeFormat.value(field::FormatPattern).at(showSeconds ? 1 : 0).string()};
}

std::unique_ptr<icu::SimpleDateFormat> VLDateTimePreferences::weekdayStyleFormatter(const icu::TimeZone& zone,
                                                                                    qint64 style) {
    return ownFormatter(weekdayStyleChoice(style), zone);
}

std::unique_ptr<icu::SimpleDateFormat> VLDateTimePreferences::dateFormatFormatter(const icu::TimeZone& zone,
                                                                                  qint64 format, qint64 style) {
    return ownFormatter(dateFormatChoice(format, style), zone);
}

std::unique_ptr<icu::SimpleDateFormat> VLDateTimePreferences::timeFormatFormatter(const icu::TimeZone& zone,
                                                                                  qint64 format, bool showSeconds) {
    return ownFormatter(timeFormatChoice(format, showSeconds), zone);
}

std::unique_ptr<icu::SimpleDateFormat> VLDateTimePreferences::offsetFormatter(const icu::TimeZone& zone,
                                                                              const QString& pattern) {
    return ownFormatter({generalFormatter(), pattern}, zone);
}

QString VLDateTimePreferences::stringForDateWeekdayStyle(Date date, const icu::TimeZone& zone, qint64 style) {
    return formatIn(weekdayStyleChoice(style), zone, date);
}

QString VLDateTimePreferences::stringForDateDateFormat(Date date, const icu::TimeZone& zone, qint64 format,
                                                      qint64 style) {
    return formatIn(dateFormatChoice(format, style), zone, date);
}

QString VLDateTimePreferences::stringForDateTimeFormat(Date date, const icu::TimeZone& zone, qint64 format,
                                                      bool showSeconds) {
    return formatIn(timeFormatChoice(format, showSeconds), zone, date);
}

QString VLDateTimePreferences::stringForDateTimeFormat(Date date, const icu::TimeZone& zone, qint64 format,
                                                      bool showSeconds, const QString& abbreviation) {
    const QString time = stringForDateTimeFormat(date, zone, format, showSeconds);
    // Without an abbreviation the numeric offset takes its place, as in "14:05 +0100".
    return time + QLatin1Char(' ') +
           (abbreviation.isEmpty() ? offsetForDate(date, zone, QStringLiteral("Z")) : abbreviation);
}

QString VLDateTimePreferences::stringForDateCustomDateFormat(Date date, const icu::TimeZone& zone,
                                                            const Dict& dateFormat) {
    return formatIn({customFormatter(), dateFormat.value(field::FormatPattern).string()}, zone, date);
}

QString VLDateTimePreferences::stringForDateCustomTimeFormat(Date date, const icu::TimeZone& zone,
                                                            const Dict& timeFormat, bool showSeconds) {
    // Takes the record itself, so the format need not be in the user's list or have a number.
    return formatIn(customTimeFormatChoice(timeFormat, showSeconds), zone, date);
}

QString VLDateTimePreferences::offsetForDate(Date date, const icu::TimeZone& zone, const QString& pattern) {
    return formatIn({generalFormatter(), pattern}, zone, date);
}

QString VLDateTimePreferences::utcForDate(Date date) {
    // The quotes keep the letters of UTC from being read as pattern fields; five past two in the
    // afternoon gives "1405 UTC".
    return formatIn({generalFormatter_us(), QStringLiteral("HHmm 'UTC'")}, *icu::TimeZone::getGMT(), date);
}

QString VLDateTimePreferences::standardStringForDate(Date date, const icu::TimeZone& zone) {
    icu::SimpleDateFormat& formatter = standardFormatter_tiger();
    formatter.setTimeZone(zone);
    // Two formatters share the work: the fixed one writes date and time, the general one the
    // offset. Both get the same zone, so the parts agree, as in "2024-03-05 14:07:09 +0100".
    return format(formatter, date) + QLatin1Char(' ') + offsetForDate(date, zone, QStringLiteral("Z"));
}

QString VLDateTimePreferences::beatsForDate(Date date, const icu::TimeZone& zone) {
    const std::unique_ptr<icu::Calendar> calendar = currentCalendar();
    // The zone decides where the day begins, and so the beat; it is used as the caller gives it.
    calendar->setTimeZone(zone);
    return beatsForDate(date, *calendar);
}

QString VLDateTimePreferences::beatsForDate(Date date, icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    // Moves the caller's calendar to this date but leaves its zone alone, so one calendar can
    // serve many dates.
    calendar.setTime(date.toUDate(), status);
    const qint64 seconds = calendar.get(UCAL_HOUR_OF_DAY, status) * 3600 +
                           calendar.get(UCAL_MINUTE, status) * 60 + calendar.get(UCAL_SECOND, status);
    // A beat is a thousandth of a day, 86.4 seconds, and the factor 10 keeps the sum in integers.
    // 01:00 is 3600 seconds: 36000 / 864 gives 41, shown as "@041". The last second, 86399, gives
    // 999, so three digits are enough.
    return QStringLiteral("@%1").arg(seconds * 10 / 864, 3, 10, QLatin1Char('0'));
}

QString VLDateTimePreferences::stringForDateDateAndTimeStyle(Date date, const icu::TimeZone* zone, qint64 style) {
    icu::SimpleDateFormat& formatter = weatherFormatter();
    // The zone stays set on the cached formatter. A null zone uses whatever zone it holds at that
    // moment.
    if (zone)
        formatter.setTimeZone(*zone);
    QString text = format(formatter, date);
    // The style passed in decides only this suffix; the rest of the layout was fixed from the
    // preference when the formatter was built, so the two should agree.
    if (style == 0)
        text += QLatin1Char(' ') + utcForDate(date);
    return text;
}

} // namespace hrl
