#include "ClockFormatters.h"

#include "ClockZone.h"
#include "DateTimePreferences.h"

#include "platform/IcuText.h"

#include <cmath>

namespace hrl {

void ClockFormatters::use(const Key& key) {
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
}

QString ClockFormatters::time(VLDateTimePreferences& service, Date date) {
    if (m_key.useBeats) {
        if (!m_beats) {
            m_beats = service.currentCalendar();
            m_beats->adoptTimeZone(HRLFixedOffsetZone(m_key.offset).clone());
        }
        return VLDateTimePreferences::beatsForDate(date, *m_beats);
    }
    if (!m_time)
        m_time = service.timeFormatFormatter(HRLFixedOffsetZone(m_key.offset), m_key.timeFormat,
                                             m_key.showSeconds);
    return VLDateTimePreferences::formatDate(*m_time, date);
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
