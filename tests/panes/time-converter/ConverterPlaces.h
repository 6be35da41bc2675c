#pragma once

// Cities with the rules of real places, written as the locations data writes them, for
// checks of the converter against ICU's tz data.
#include "../LocationsFixture.h"

#include "model/DateTimePreferences.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"

#include <memory>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace hrl::test {

inline Dict ruledCity(const QString& name, const QString& country, qint64 index, int32_t gmtDelta,
                      std::optional<DSTInfo> rule, const QString& stz = "", const QString& dtz = "") {
    Dict city = cityRecord(name, country, index);
    city.insert(field::Loc, locData(0, 0, gmtDelta));
    city.insert(field::STZ, stz);
    city.insert(field::DTZ, dtz);
    if (rule)
        city.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(*rule)));
    return city;
}

inline Dict paris(qint64 index = 0) {
    return ruledCity("Paris", "France", index, 3600, kEURule, "CET", "CEST");
}
inline Dict newYork(qint64 index = 0) {
    return ruledCity("New York", "United States", index, -18000, kUSRule, "EST", "EDT");
}
// Half an hour of DST, from the first Sunday of October to the first Sunday of April.
inline Dict lordHowe(qint64 index = 0) {
    return ruledCity("Lord Howe Island", "Australia", index, 37800,
                     dstRule({7200, 0, 1, 1, 10}, {7200, 0, 1, 1, 4}, 1800));
}
inline Dict sydney(qint64 index = 0) {
    return ruledCity("Sydney", "Australia", index, 36000,
                     dstRule({7200, 0, 1, 1, 10}, {10800, 0, 1, 1, 4}), "AEST", "AEDT");
}
inline Dict kathmandu(qint64 index = 0) {
    return ruledCity("Kathmandu", "Nepal", index, 20700, std::nullopt);
}
inline Dict kolkata(qint64 index = 0) {
    return ruledCity("Kolkata", "India", index, 19800, std::nullopt, "IST", "IST");
}

// ICU's offset of the tz zone `id` at `date`, in seconds.
inline int32_t icuOffset(const char* id, Date date) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(date.toUDate(), false, raw, dst, status);
    return (raw + dst) / 1000;
}

// The wall-clock reading `local` (the day's time read as UTC) of the zone: every instant
// ICU maps to it (none in a skipped hour, two in a repeated one).
inline QList<Date> icuInstantsFor(const char* zone, Date local, int32_t standard, int32_t daylight) {
    QList<Date> out;
    for (int32_t offset : {standard, daylight}) {
        const Date u = local.addingSeconds(-offset);
        if (icuOffset(zone, u) == offset && !out.contains(u))
            out << u;
    }
    return out;
}

// ICU's calendar reading of a wall time (a time in a skipped hour read in the offset before
// the change, one in a repeated hour in the offset after it).
inline Date icuWallTime(const char* zone, Date local) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(zone), status);
    const Date::Civil c = local.civilUTC();
    calendar.clear();
    calendar.set(int32_t(c.year), int32_t(c.month) - 1, int32_t(c.day), c.hour, c.minute, c.second);
    return Date::fromUDate(calendar.getTime(status));
}

// A date and time service in en_US over UTC, so that texts do not depend on the machine.
class UsEnglishLocale final : public SystemLocale {
public:
    QString localeIdentifier() const override { return QStringLiteral("en_US"); }
};
class UtcZone final : public TimeZoneWatcher {
public:
    std::unique_ptr<icu::TimeZone> systemTimeZone() const override {
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::getGMT()->clone());
    }
    void resetSystemTimeZone() override {}
};
class QuietClock final : public SystemClockWatcher {};

inline std::unique_ptr<VLDateTimePreferences> usEnglishService(HRLPreferences& preferences) {
    DateTimeSystem system;
    system.locale = std::make_unique<UsEnglishLocale>();
    system.timeZone = std::make_unique<UtcZone>();
    system.clock = std::make_unique<QuietClock>();
    return std::make_unique<VLDateTimePreferences>(std::move(system), &preferences);
}

} // namespace hrl::test
