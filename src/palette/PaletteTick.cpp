/*
 * Works out from dates and UTC offsets when a clock's display next changes and what that change
 * may touch. unitInterval gives the seconds to wait and firstFire turns an interval into a date,
 * while isStale and sizeMayChange compare two dates. Local days and hours come from shifting the
 * date by the offset and reading it as UTC. Nothing is stored between calls.
 */
#include "PaletteTick.h"

#include <cmath>

namespace hrl::palette_tick {

namespace {

constexpr double kBeat = 86.4;
constexpr int32_t kBeatsZone = 3600; // Internet time is kept in UTC+1

Date::Civil civilIn(Date d, int32_t zone) {
    return d.addingSeconds(zone).civilUTC();
}

bool sameDay(Date a, Date b, int32_t zone) {
    const Date::Civil x = civilIn(a, zone), y = civilIn(b, zone);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

bool sameHour(Date a, Date b, int32_t zone) {
    return sameDay(a, b, zone) && civilIn(a, zone).hour == civilIn(b, zone).hour;
}

} // namespace

double unitInterval(const ClockTraits& clock, Date d) {
    if (clock.showSeconds)
        return 1;
    if (clock.useBeats) {
        const Date::Civil c = civilIn(d, kBeatsZone);
        const double s = c.hour * 3600 + c.minute * 60 + c.second;
        // The end of the beat is rounded up because s counts whole seconds: at s = 100 the next
        // beat starts at 172.8, so 173 - 100 = 73. The floor of 1 keeps the wait above zero if the
        // division rounds just under a beat boundary.
        const double next = std::ceil((std::floor(s / kBeat) + 1) * kBeat);
        return std::max(1.0, next - s);
    }
    // The result runs from 60 at second 0 down to 1 at second 59.
    return 60 - civilIn(d, clock.offset).second;
}

bool isStale(const ClockTraits& clock, std::optional<Date> faceDate, Date d) {
    if (!faceDate)
        return false;
    const double limit = clock.useBeats ? kBeat : 60;
    return !clock.showSeconds && d.secondsSince(*faceDate) >= limit;
}

bool sizeMayChange(const ClockTraits& clock, bool digital, Date a, Date b, int32_t zone) {
    if (digital && !clock.useBeats)
        return !sameHour(a, b, zone);
    if (digital)
        return clock.showDateOrWeekdayOrDateChange && !sameDay(a, b, zone);
    return clock.showDateOrWeekday && !sameDay(a, b, zone);
}

double intervalForEffect(qint64 effect, qint64 paletteDelay) {
    if (effect != 1)
        return 0.04;
    if (paletteDelay == 1)
        return 0.03;
    return paletteDelay == 2 ? 0.04 : 0.05;
}

Date firstFire(Date d, double interval) {
    // Dropping the fraction keeps ticks aligned to whole seconds: from 100.7 with an interval of
    // 60 the fire is at 160.004.
    return Date(std::floor(d.timeIntervalSinceReferenceDate()) + interval + kTickLateness);
}

} // namespace hrl::palette_tick
