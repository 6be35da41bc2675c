#include "ClockFormatters.h"

#include "ClockZone.h"
#include "DateTimePreferences.h"

#include "platform/text/IcuText.h"

#include <cmath>
#include <unicode/fpositer.h>

namespace hrl {

void ClockFormatters::use(const Key& key, const std::function<std::shared_ptr<SecondTexts>()>& shared) {
    if (m_made && key == m_key)
        return;
    m_key = key;
    m_made = true;
    m_time.reset();
    m_weekday.reset();
    m_date.reset();
    m_beats.reset();
    m_weekdayText = {};
    m_dateText = {};
    m_utcOffsetText.reset();
    m_timeSplitsSeconds = false;
    m_minuteText = {};
    m_secondTexts = shared ? shared() : nullptr;
    if (!m_secondTexts)
        m_secondTexts = std::make_shared<SecondTexts>();
}

QString ClockFormatters::time(VLDateTimePreferences& service, Date date) {
    if (m_key.useBeats) {
        if (!m_beats) {
            m_beats = service.currentCalendar();
            m_beats->adoptTimeZone(HRLFixedOffsetZone(m_key.offset).clone());
        }
        return VLDateTimePreferences::beatsForDate(date, *m_beats);
    }
    if (!m_time) {
        m_time = service.timeFormatFormatter(HRLFixedOffsetZone(m_key.offset), m_key.timeFormat,
                                             m_key.showSeconds);
        icu::UnicodeString pattern;
        m_timeSplitsSeconds = changesOnlyInSecondsWithinMinute(fromIcu(m_time->toPattern(pattern)));
    }
    return m_timeSplitsSeconds ? splitTime(date) : VLDateTimePreferences::formatDate(*m_time, date);
}

QString ClockFormatters::splitTime(Date date) {
    // Within a millisecond of a whole second, or far from now, the text is formatted whole
    // and kept nowhere, so that no rounding can file it under the wrong second.
    constexpr double kDay = 86400000.0;
    const double local = date.toUDate() + double(m_key.offset) * 1000.0;
    const double inSecond = local - std::floor(local / 1000.0) * 1000.0;
    if (!(std::abs(local) < 1e15) || inSecond < 1.0 || inSecond > 999.0)
        return VLDateTimePreferences::formatDate(*m_time, date);
    // The clock's minute and second as the formatter's calendar works them out: its local
    // milliseconds split into days and the time of day.
    const double days = std::floor(local / kDay);
    const auto inDay = int32_t(local - days * kDay);
    const qint64 minute = qint64(days) * 1440 + inDay / 60000;
    QString& seconds = (*m_secondTexts)[size_t(inDay / 1000 % 60)];
    if (m_minuteText.minute == minute && !seconds.isNull())
        return m_minuteText.before + seconds + m_minuteText.after;
    icu::UnicodeString text;
    icu::FieldPositionIterator fields;
    UErrorCode status = U_ZERO_ERROR;
    m_time->format(date.toUDate(), text, &fields, status);
    const QString full = fromIcu(text);
    icu::FieldPosition field;
    int found = 0, begin = 0, end = 0;
    while (U_SUCCESS(status) && fields.next(field))
        if (field.getField() == UDAT_SECOND_FIELD && ++found == 1)
            begin = field.getBeginIndex(), end = field.getEndIndex();
    if (U_FAILURE(status) || found != 1 || begin >= end) {
        m_timeSplitsSeconds = false;
        return VLDateTimePreferences::formatDate(*m_time, date);
    }
    m_minuteText = {minute, full.left(begin), full.mid(end)};
    seconds = full.mid(begin, end - begin);
    return full;
}

bool ClockFormatters::changesOnlyInSecondsWithinMinute(const QString& pattern) {
    // Fields that stay the same within a minute in a fixed-offset zone, and the seconds. Not
    // fractions of a second, milliseconds in the day, nor day periods such as noon, which
    // look at the seconds too.
    static const QString minuteFields = QStringLiteral("GyYuUrQqMLlwWdDFgEecahHkKmzZOvVXx");
    bool quoted = false, seconds = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (quoted || !c.isLetter())
            continue;
        else if (c == u's')
            seconds = true;
        else if (!minuteFields.contains(c))
            return false;
    }
    return seconds;
}

QString ClockFormatters::weekday(VLDateTimePreferences& service, Date date) {
    if (!m_weekday)
        m_weekday =
            service.weekdayStyleFormatter(HRLFixedOffsetZone(m_key.offset), m_key.weekdayStyle);
    return dayText(m_weekdayText, *m_weekday, date);
}

QString ClockFormatters::date(VLDateTimePreferences& service, Date date) {
    if (!m_date) {
        m_date = service.dateFormatFormatter(HRLFixedOffsetZone(m_key.offset), m_key.dateFormat,
                                             m_key.dateStyle);
        icu::UnicodeString pattern;
        m_dateShowsOnlyTheDay = showsOnlyTheDay(fromIcu(m_date->toPattern(pattern)));
    }
    if (!m_dateShowsOnlyTheDay)
        return VLDateTimePreferences::formatDate(*m_date, date);
    return dayText(m_dateText, *m_date, date);
}

QString ClockFormatters::utcOffset(VLDateTimePreferences& service, Date date) {
    if (!m_utcOffsetText) {
        const auto formatter =
            service.offsetFormatter(HRLFixedOffsetZone(m_key.offset), QStringLiteral("Z"));
        m_utcOffsetText = VLDateTimePreferences::formatDate(*formatter, date);
    }
    return *m_utcOffsetText;
}

QString ClockFormatters::dayText(DayText& kept, icu::SimpleDateFormat& formatter, Date date) const {
    const qint64 day = qint64(std::floor((date.unixTime() + m_key.offset) / 86400.0));
    if (kept.day != day) {
        kept.text = VLDateTimePreferences::formatDate(formatter, date);
        kept.day = day;
    }
    return kept.text;
}

bool ClockFormatters::showsOnlyTheDay(const QString& pattern) {
    // Letters of era, year, quarter, month, week, day and weekday fields; anything else (hours,
    // minutes, periods, zones) changes within a day.
    static const QString dayFields = QStringLiteral("GyYuUrQqMLlwWdDFgEec");
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c.isLetter() && !dayFields.contains(c))
            return false;
    }
    return true;
}

} // namespace hrl
