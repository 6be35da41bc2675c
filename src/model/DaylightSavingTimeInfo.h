#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <unicode/timezone.h>

namespace hrl {

class Bundle;
class VLDateTimePreferences;

// One half of a DST rule (its begin or its end) in words, such as "the last Sunday of
// March at 2:00 AM CET", for tool tips and descriptions of a place.
class VLDaylightSavingTimeInfo {
public:
    // The shared instance, over the shared date and time service and the main bundle; made
    // on first use and never released.
    static VLDaylightSavingTimeInfo& defaultInfo();

    // Over another service and bundle (tests).
    VLDaylightSavingTimeInfo(VLDateTimePreferences& service, const Bundle& bundle);
    VLDaylightSavingTimeInfo(const VLDaylightSavingTimeInfo&) = delete;
    VLDaylightSavingTimeInfo& operator=(const VLDaylightSavingTimeInfo&) = delete;

    // `seconds` after midnight on a day given as a fixed date (day 1…31, weekday 0), as the
    // week-th weekday of the month (day 0, weekday 1 = Sunday … 7, week 1…4, 5 = last) or
    // as the first such weekday on or after the day; month 1…12. The time is shown in the
    // system time format in `zone`, followed by the abbreviation, by the zone's offset when
    // the abbreviation is empty, or by nothing when there is none. A half outside those
    // ranges, or with neither day nor weekday, has no sentence (empty).
    QString infoForSeconds(qint64 seconds, int day, int weekday, int week, int month, const icu::TimeZone& zone,
                           const std::optional<QString>& abbreviation);

private:
    QString localized(const QString& key) const;
    QString dateText(int day, int month) const;

    VLDateTimePreferences& m_service;
    const Bundle& m_bundle;
    // Keys of the default strings table: six phrases per weekday (Sunday first): first,
    // first … from, second, third, fourth, last; then the ordinals "1st" … "31st".
    QStringList m_days;
    QStringList m_months;
};

} // namespace hrl
