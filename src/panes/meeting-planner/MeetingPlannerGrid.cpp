/*
 * Computes the contents of the planner's grid: the start of the first slot, the text and colour
 * code of every cell, and which slots have already begun. The first city decides where the day
 * starts; slots then follow at equal steps of elapsed time, and other cities show the same
 * instants in their own zones. Each cell looks up daylight time for its own instant, so a
 * transition inside the day changes offset, text and colour from that slot on. Palettes are
 * ordered by the same colour codes that the cells carry.
 */
#include "panes/meeting-planner/MeetingPlannerGrid.h"

#include "controls/SafeColors.h"
#include "model/ClockRecord.h"
#include "model/ClockZone.h"
#include "model/DSTRules.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"

#include <cmath>
#include <memory>

namespace hrl {

// A missing or non-numeric entry falls back to the default for that period alone; numbers are
// taken as stored.
MeetingPlannerStartHours MeetingPlannerStartHours::fromRecord(const Dict& record) {
    const auto hour = [&](QLatin1String key, int fallback) {
        const Value v = record.value(key);
        return v.isNumber() ? int(v.integerValue()) : fallback;
    };
    return {hour(field::MorningStartHour, 7), hour(field::DayStartHour, 8),
            hour(field::EveningStartHour, 18), hour(field::NightStartHour, 22)};
}

// The tests run upwards, so the start hours must be in ascending order. With 7, 8, 18 and 22, hour
// 7 is morning, 8-17 day, 18-21 evening, and the rest night.
int colorCodeForHour(int hour, const MeetingPlannerStartHours& h) {
    if (hour < h.morning)
        return NightColor;
    if (hour < h.day)
        return MorningEveningColor;
    if (hour < h.evening)
        return DayColor;
    if (hour < h.night)
        return MorningEveningColor;
    return NightColor;
}

QString dateChangeString(int t, qint64 d) {
    if (d > 0) {
        // Ahead of the first city, the time of day is compared with the lead. At 01:00 with a lead
        // of 9 hours, 3600 < 32400 means the first city is still on the day before, so "+". A lead
        // of 25 hours at 00:30 gives 88200 < 90000, so "++".
        if (t + 86400 < d)
            return QStringLiteral("++");
        if (t < d)
            return QStringLiteral("+");
        return {};
    }
    if (d < 0) {
        // r is the first city's time of day. At 20:00 in a city 9 hours behind, r is 18000
        // (05:00); that is less than 32400, so the first city has passed midnight and the mark is
        // "-". At 10:00, r is 68400 and there is no mark.
        const qint64 r = ((t - d) % 86400 + 86400) % 86400;
        if (r + 86400 < -d)
            return QStringLiteral("--");
        if (r < -d)
            return QStringLiteral("-");
    }
    return {};
}

BegunSlots begunSlots(Date base, int slotCount, double interval, Date now, bool startingNowHasBegun) {
    BegunSlots out;
    out.isPastDate.reserve(slotCount);
    for (int i = 0; i < slotCount; ++i) {
        const Date start = base.addingSeconds(i * interval);
        // When a timer fires exactly at a slot's start, the flag counts that slot as begun and
        // moves nextTimerDate to the following one. Without it the same instant would be returned
        // again.
        const bool past = start < now || (startingNowHasBegun && start == now);
        out.isPastDate << past;
        if (!past && !out.nextTimerDate)
            out.nextTimerDate = start;
    }
    return out;
}

int32_t cityGMTDelta(const Dict& city) { return machineLoc(city.value(field::Loc).data()).gmtDelta; }

// Without DST data the offset is 0, so a city in daylight time would keep its standard offset.
int32_t cityDSTOffset(const Dict& city) {
    const Value info = city.value(field::DSTInfo);
    return info.isData() ? dstInfo(info.data()).offset : 0;
}

CityZoneAt cityZoneAt(const Dict& city, Date date) {
    CityZoneAt z;
    const int32_t gmtDelta = cityGMTDelta(city);
    z.isDST = HRLIsDaylightSavingTime(city.value(field::DSTInfo), city.value(field::DSTInfo2),
                                      city.value(field::DSTAllYearRound), date, gmtDelta, &z.begin, &z.end);
    z.offset = gmtDelta + (z.isDST ? cityDSTOffset(city) : 0);
    return z;
}

// For 10 July 12:00 UTC and a city at +3600 with a DST offset of 3600, UTC midnight becomes 9 July
// 23:00 UTC in standard time, and 22:00 UTC once daylight time is applied.
Date meetingPlannerBaseDate(Date plannedDay, const Dict& firstCity) {
    // Midnight of the planned day's UTC calendar day, read in the city's standard time.
    const double unix = std::floor(plannedDay.unixTime());
    const double utcMidnight = std::floor(unix / 86400.0) * 86400.0;
    Date base = Date::fromUnix(utcMidnight - cityGMTDelta(firstCity));
    const CityZoneAt z = cityZoneAt(firstCity, base);
    // Daylight time runs an hour (or so) ahead, so the local midnight comes earlier; but a
    // day whose DST begins at standard midnight starts at that standard midnight.
    if (z.isDST && !(base == z.begin && z.begin != z.end))
        base = base.addingSeconds(-cityDSTOffset(firstCity));
    return base;
}

namespace {

// 1 = Sunday … 7 = Saturday of an instant in a zone `offset` seconds east of UTC.
int weekdayAt(Date date, int32_t offset) {
    // Flooring, unlike truncation, puts instants before 1970 on the earlier day.
    const double days = std::floor((std::floor(date.unixTime()) + offset) / 86400.0);
    // 1 January 1970 was a Thursday.
    const qint64 w = (qint64(days) + 4) % 7;
    // The remainder is negative for early dates, so it is shifted into 0-6 first. Day 0 gives 4 +
    // 1 = 5, Thursday; day -5 gives -1, then 6 + 1 = 7, Saturday.
    return int((w + 7) % 7) + 1;
}

QString join(const QStringList& parts) { return parts.join(u' '); }

// Formatters of one fixed zone for the cell texts, made once per zone of a computation.
struct ZoneFormatters {
    icu::SimpleTimeZone zone;
    // Weekday, date and offset stay null unless asked for, so code that uses them must test the
    // same options as the constructor call did.
    std::unique_ptr<icu::SimpleDateFormat> weekday, date, time, offset;

    ZoneFormatters(int32_t offsetSeconds, VLDateTimePreferences& s, bool withWeekday, bool withDate,
                   bool withOffset)
        : zone(HRLFixedOffsetZone(offsetSeconds)) {
        if (withWeekday)
            weekday = s.weekdayStyleFormatter(zone, 1);
        if (withDate)
            date = s.dateFormatFormatter(zone, 0, 2);
        time = s.timeFormatFormatter(zone, 0, false);
        if (withOffset)
            offset = s.offsetFormatter(zone, QStringLiteral("Z"));
    }
};

} // namespace

// Builds the UTC column first if wanted, then one column per valid city position. If the date is
// missing or the first listed position names no city, the result is empty even when later
// positions are valid, because the first city sets the base.
MeetingPlannerInfo calculateMeetingPlannerInfo(const Dict& record, const Array& cities, Date now,
                                               VLDateTimePreferences& service) {
    MeetingPlannerInfo info;
    const Value plannedDay = record.value(planner::Date);
    const Array indexes = record.value(field::CityIndexes).array();
    // The pointer refers into the caller's table, so nothing is copied.
    const auto cityAt = [&](const Value& index) -> const Dict* {
        if (!index.isNumber())
            return nullptr;
        const qint64 i = index.integerValue();
        return i >= 0 && i < cities.size() && cities[i].isDict() ? &cities[i].dict() : nullptr;
    };
    const Dict* first = indexes.isEmpty() ? nullptr : cityAt(indexes.first());
    if (!plannedDay.isDate() || !first)
        return info;

    const Value intervalValue = record.value(field::Interval);
    // Missing, non-numeric and non-positive lengths become an hour. The cap of one day keeps the
    // slot count below at 1 or more.
    const double interval = intervalValue.isNumber() && intervalValue.integerValue() > 0
                                ? double(std::min<qint64>(intervalValue.integerValue(), 86400))
                                : 3600.0;
    const bool showWeekday = record.value(field::ShowWeekday).boolValue();
    const bool showDateChange = record.value(field::ShowDateChange).boolValue();
    const bool showUTCOffset = record.value(field::ShowUTCOffset).boolValue();
    const bool showTimeZone = record.value(field::ShowTimeZone).boolValue();
    const bool showUTC = record.value(field::ShowUTC).boolValue();
    const MeetingPlannerStartHours hours = MeetingPlannerStartHours::fromRecord(record);
    // Whole slots only: 7200 seconds gives 12, while 5000 gives 17 and leaves the last 1400
    // seconds of the day out.
    const int n = int(86400 / qint64(interval));

    const Date base = meetingPlannerBaseDate(plannedDay.date(), *first);
    info.baseDate = base;
    info.interval = interval;
    info.slots = begunSlots(base, n, interval, now);
    const auto slotStart = [&](int i) { return base.addingSeconds(i * interval); };

    if (showUTC) {
        ZoneFormatters f(0, service, showWeekday, true, false);
        QList<MeetingPlannerCellRecord> column;
        column.reserve(n);
        for (int i = 0; i < n; ++i) {
            const Date at = slotStart(i);
            QStringList parts;
            if (showWeekday)
                parts << VLDateTimePreferences::formatDate(*f.weekday, at);
            parts << VLDateTimePreferences::formatDate(*f.date, at)
                  << VLDateTimePreferences::formatDate(*f.time, at);
            column.append({join(parts), colorCodeForHour(HRLSecondsOfDay(at, 0) / 3600, hours)});
        }
        info.columns.insert(QString(planner::UTCColumn), column);
    }

    // One offset per slot, since the first city may itself enter or leave daylight time within the
    // grid. The first column fills the list before later columns compare with it.
    QList<int32_t> firstOffsets(n, 0);
    bool firstColumn = true;
    for (const Value& index : indexes) {
        const Dict* city = cityAt(index);
        if (!city)
            continue;
        const int32_t gmtDelta = cityGMTDelta(*city);
        // The date appears once per row: in the UTC column if shown, otherwise in the first
        // city's.
        const bool withDate = firstColumn && !showUTC;
        ZoneFormatters standard(gmtDelta, service, showWeekday, withDate, showUTCOffset);
        std::unique_ptr<ZoneFormatters> daylight; // made when the city first is in DST
        const QString stz = city->value(field::STZ).string(), dtz = city->value(field::DTZ).string();
        const QString stzText = stz.isEmpty() ? QString() : HRLLocalizedAbbreviation(stz);
        const QString dtzText = dtz.isEmpty() ? QString() : HRLLocalizedAbbreviation(dtz);
        QList<MeetingPlannerCellRecord> column;
        column.reserve(n);
        for (int i = 0; i < n; ++i) {
            const Date at = slotStart(i);
            const CityZoneAt z = cityZoneAt(*city, at);
            // One daylight set serves the whole column, because cityZoneAt gives a city the same
            // offset for all its DST slots.
            if (z.isDST && !daylight)
                daylight = std::make_unique<ZoneFormatters>(z.offset, service, showWeekday, withDate, showUTCOffset);
            ZoneFormatters& f = z.isDST ? *daylight : standard;
            const int secondsOfDay = HRLSecondsOfDay(at, z.offset);
            QStringList parts;
            if (showWeekday)
                parts << VLDateTimePreferences::formatDate(*f.weekday, at);
            if (withDate)
                parts << VLDateTimePreferences::formatDate(*f.date, at);
            // The order of these appends is the order in the cell: weekday, date, day mark, time,
            // offset, abbreviation.
            if (showDateChange) {
                if (firstColumn)
                    firstOffsets[i] = z.offset;
                else if (const QString mark = dateChangeString(secondsOfDay, qint64(z.offset) - firstOffsets[i]);
                         !mark.isEmpty())
                    parts << mark;
            }
            parts << VLDateTimePreferences::formatDate(*f.time, at);
            if (showUTCOffset)
                parts << VLDateTimePreferences::formatDate(*f.offset, at);
            if (showTimeZone) {
                const QString& abbreviation = z.isDST ? dtzText : stzText;
                if (!abbreviation.isEmpty())
                    parts << abbreviation;
            }
            const int weekday = weekdayAt(at, z.offset);
            column.append({join(parts), colorCodeForHour(secondsOfDay / 3600, hours), weekday == 1 || weekday == 7,
                           z.isDST});
        }
        // The key is the city's position in the table, not its place in the list, so a repeated
        // position replaces its earlier column.
        info.columns.insert(QString::number(index.integerValue()), column);
        firstColumn = false;
    }
    return info;
}

// The entries must follow the order of the colour codes: day, morning or evening, night. For
// appearance 0 the choice of blue shades has no effect.
MeetingPlannerPalette meetingPlannerColors(qint64 appearance, bool otherShadesOfBlue) {
    const auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.f); };
    if (appearance == 0)
        return {rgb(0.8, 1.0, 0.8), rgb(1.0, 1.0, 0.8), rgb(1.0, 0.6, 0.6)};
    if (!otherShadesOfBlue)
        return {rgb(237 / 255.0, 247 / 255.0, 250 / 255.0), rgb(195 / 255.0, 225 / 255.0, 254 / 255.0),
                rgb(149 / 255.0, 179 / 255.0, 215 / 255.0)};
    return {rgb(1.0, 1.0, 238 / 255.0), rgb(237 / 255.0, 247 / 255.0, 250 / 255.0),
            rgb(149 / 255.0, 179 / 255.0, 215 / 255.0)};
}

MeetingPlannerPalette meetingPlannerWeekendColors(const MeetingPlannerPalette& colors) {
    MeetingPlannerPalette out;
    // The order is kept, so a cell's colour code indexes the weekend palette as it does the normal
    // one.
    for (size_t i = 0; i < colors.size(); ++i)
        out[i] = safeColorWithShadowLevel(QBrush(colors[i]), 0.15, false).color();
    return out;
}

// Greys darken from day to night, so the UTC column shows the same periods without the city
// colours.
MeetingPlannerPalette meetingPlannerUTCColors() {
    return {calibratedGrey(0.99), calibratedGrey(0.93), calibratedGrey(0.87)};
}

} // namespace hrl
