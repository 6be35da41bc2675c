#pragma once

#include "platform/plist/Date.h"

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>

namespace hrl {

class VLDateTimePreferences;

// The formatters of one clock's texts, in its zone and with its formats, kept from tick to
// tick so that a tick only formats. They are made again when the clock's offset or formats
// change, when the clocks change, or when the date and time service empties its caches
// (formats, locale, calendar).
class ClockFormatters {
public:
    // What the formatters are made for.
    struct Key {
        quint64 serviceGeneration = 0, clocksGeneration = 0;
        int32_t offset = 0; // seconds east of UTC
        qint64 timeFormat = 0, dateFormat = 0, dateStyle = 0, weekdayStyle = 0;
        bool showSeconds = false, useBeats = false;
        bool operator==(const Key&) const = default;
    };

    // Each second's text of a time, as formatters of one time format and service share it
    // whatever their zone: the second's digits do not depend on the zone.
    using SecondTexts = std::array<QString, 60>;

    // Forgets the formatters unless they were made for `key`; `shared` gives the seconds'
    // texts to keep (its own when it gives none).
    void use(const Key& key, const std::function<std::shared_ptr<SecondTexts>()>& shared = {});

    QString time(VLDateTimePreferences& service, Date date);
    // The weekday and date texts are formatted once per day of the clock.
    QString weekday(VLDateTimePreferences& service, Date date);
    QString date(VLDateTimePreferences& service, Date date);
    QString utcOffset(VLDateTimePreferences& service, Date date);

    // Whether a time pattern shows seconds and nothing else that changes within a minute.
    static bool changesOnlyInSecondsWithinMinute(const QString& pattern);

private:
    Key m_key;
    bool m_made = false;
    std::unique_ptr<icu::SimpleDateFormat> m_time, m_weekday, m_date;
    std::unique_ptr<icu::Calendar> m_beats;
    // Texts that change only with the day in the clock's zone, and its offset, which never
    // changes in a fixed-offset zone.
    struct DayText {
        std::optional<qint64> day;
        QString text;
    };
    DayText m_weekdayText, m_dateText;
    bool m_dateShowsOnlyTheDay = false;
    std::optional<QString> m_utcOffsetText;
    // A time that shows seconds changes only in them within a minute of the clock: the text
    // around them is kept for the minute and each second's text once it has been formatted.
    // Only for patterns where nothing else changes within a minute.
    struct MinuteText {
        std::optional<qint64> minute;
        QString before, after;
    };
    bool m_timeSplitsSeconds = false;
    MinuteText m_minuteText;
    std::shared_ptr<SecondTexts> m_secondTexts;

    QString splitTime(Date date);

    QString dayText(DayText& kept, icu::SimpleDateFormat& formatter, Date date) const;
    // Whether a date pattern shows nothing that changes within a day.
    static bool showsOnlyTheDay(const QString& pattern);
};

} // namespace hrl
