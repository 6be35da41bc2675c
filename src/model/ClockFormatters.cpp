#include "ClockFormatters.h"

#include "ClockZone.h"
#include "DateTimePreferences.h"

namespace hrl {

void ClockFormatters::use(const Key& key) {
    if (m_made && key == m_key)
        return;
    m_key = key;
    m_made = true;
    m_time.reset();
    m_weekday.reset();
    m_date.reset();
    m_utcOffset.reset();
    m_beats.reset();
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
    return VLDateTimePreferences::formatDate(*m_weekday, date);
}

QString ClockFormatters::date(VLDateTimePreferences& service, Date date) {
    if (!m_date)
        m_date = service.dateFormatFormatter(HRLFixedOffsetZone(m_key.offset), m_key.dateFormat,
                                             m_key.dateStyle);
    return VLDateTimePreferences::formatDate(*m_date, date);
}

QString ClockFormatters::utcOffset(VLDateTimePreferences& service, Date date) {
    if (!m_utcOffset)
        m_utcOffset =
            service.offsetFormatter(HRLFixedOffsetZone(m_key.offset), QStringLiteral("Z"));
    return VLDateTimePreferences::formatDate(*m_utcOffset, date);
}

} // namespace hrl
