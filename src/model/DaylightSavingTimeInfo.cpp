/*
 * Builds a sentence from localized parts: a time text, a weekday phrase or ordinal, and a month
 * name, put into one of three sentence templates. The English phrases serve as lookup keys, and
 * their position in the key list is computed from weekday, week and day, so the order in which the
 * list is built and the index formulas must change together. The time text comes from the date
 * service, whose shared Gregorian calendar is set up anew on each call.
 */
#include "model/DaylightSavingTimeInfo.h"

#include "model/DateTimePreferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

namespace hrl {

namespace {

// Gives 7 × 6 = 42 weekday phrases at 0 to 41, then the 31 ordinals at 42 to 72.
QStringList dayKeys() {
    static const char* const weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    QStringList keys;
    for (const char* w : weekdays) {
        const QString day = QString::fromLatin1(w);
        keys << QStringLiteral("first ") + day << QStringLiteral("first %1 from").arg(day)
             << QStringLiteral("second ") + day << QStringLiteral("third ") + day
             << QStringLiteral("fourth ") + day << QStringLiteral("last ") + day;
    }
    for (int d = 1; d <= 31; ++d) {
        // The tens digit is tested first so that 11, 12 and 13 take "th", while 21, 22 and 23 go
        // by their last digit.
        const int tens = d % 100 / 10, units = d % 10;
        const char* suffix = tens == 1 ? "th" : units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
        keys << QString::number(d) + QLatin1String(suffix);
    }
    return keys;
}

QStringList monthKeys() {
    return {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
            QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
            QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
            QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
}

constexpr int kFirstOrdinal = 41; // day d is at d + 41

} // namespace

VLDaylightSavingTimeInfo& VLDaylightSavingTimeInfo::defaultInfo() {
    static VLDaylightSavingTimeInfo* shared =
        new VLDaylightSavingTimeInfo(VLDateTimePreferences::prefs(), Bundle::mainBundle());
    return *shared;
}

// Keeps references to the service and the bundle, so both must outlive this object.
VLDaylightSavingTimeInfo::VLDaylightSavingTimeInfo(VLDateTimePreferences& service, const Bundle& bundle)
    : m_service(service), m_bundle(bundle), m_days(dayKeys()), m_months(monthKeys()) {}

QString VLDaylightSavingTimeInfo::localized(const QString& key) const { return m_bundle.localizedString(key); }

// Needs a day of 1 to 31 and a month of 1 to 12, which infoForSeconds has checked. The strings
// table chooses the order: "md" gives "March 5th", anything else "5th March".
QString VLDaylightSavingTimeInfo::dateText(int day, int month) const {
    const QString ordinal = localized(m_days.at(day + kFirstOrdinal));
    const QString monthName = localized(m_months.at(month - 1));
    if (localized(QStringLiteral("DateOrder")) == QLatin1String("md"))
        return monthName + QLatin1Char(' ') + ordinal;
    return ordinal + QLatin1Char(' ') + monthName;
}

QString VLDaylightSavingTimeInfo::infoForSeconds(qint64 seconds, int day, int weekday, int week, int month,
                                                 const icu::TimeZone& zone,
                                                 const std::optional<QString>& abbreviation) {
    const bool fixedDate = weekday == 0 && day >= 1;
    const bool weekOfMonth = weekday >= 1 && day == 0;
    const bool onOrAfter = weekday >= 1 && day >= 1;
    // Keeps the list indexes below in range. `week` is checked only where it is used, so the other
    // two forms accept any value for it.
    if (month < 1 || month > 12 || weekday < 0 || weekday > 7 || day < 0 || day > 31 ||
        (weekOfMonth && (week < 1 || week > 5)) || !(fixedDate || weekOfMonth || onOrAfter))
        return QString();

    // The time on a day without a DST change, so the seconds read as a time of day there.
    icu::Calendar& calendar = m_service.gregorianCalendar();
    calendar.setTimeZone(zone);
    // Drops what the last user of the shared calendar left, milliseconds included, which set()
    // below does not touch; the zone stays.
    calendar.clear();
    calendar.set(2000, UCAL_JANUARY, 1, 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    // 7200 seconds give 2:00. The value is not limited to one day: 86400 lands on the next
    // midnight and reads as such.
    const Date date = Date::fromUDate(calendar.getTime(status)).addingSeconds(double(seconds));
    QString time = m_service.stringForDateTimeFormat(date, zone, 0, false);
    if (abbreviation) {
        time += QLatin1Char(' ') +
                (abbreviation->isEmpty() ? m_service.offsetForDate(date, zone, QStringLiteral("Z")) : *abbreviation);
    }

    if (fixedDate)
        return formatText(localized(QStringLiteral("DSTInfo2")), {time, dateText(day, month)});
    if (weekOfMonth) {
        // The added 1 skips the "first … from" phrase, which sits second in each group of six. For
        // Sunday (1), week 1 gives 0 and week 2 gives 2; for Saturday (7), week 5 gives 41, the
        // last phrase.
        const int phrase = weekday * 6 + week - 7 + (week > 1 ? 1 : 0);
        return formatText(localized(QStringLiteral("DSTInfo1")),
                          {time, localized(m_days.at(phrase)), localized(m_months.at(month - 1))});
    }
    // Picks the "first … from" phrase, the second of the weekday's six: 1 for Sunday, 37 for
    // Saturday.
    const int phrase = weekday * 6 - 5;
    return formatText(localized(QStringLiteral("DSTInfo3")), {time, localized(m_days.at(phrase)), dateText(day, month)});
}

} // namespace hrl
