#pragma once

#include "platform/plist/Date.h"

#include <QtGlobal>
#include <optional>

namespace hrl {

// When the palette's clocks next change what they show, and whether that change may change a
// face's size. Pure over dates and UTC offsets (seconds east of UTC).
namespace palette_tick {

// What the tick needs to know of one clock.
struct ClockTraits {
    bool showSeconds = false;
    bool useBeats = false;
    int32_t offset = 0;                       // the clock's UTC offset now
    bool showDateOrWeekday = false;           // analog faces: the caption may change at midnight
    bool showDateOrWeekdayOrDateChange = false; // digital beats faces: the same
};

// Seconds until the clock's shown time next changes at `d`: 1 with seconds, the rest of the
// beat (at least 1) for Internet time, else the rest of the minute in the clock's offset.
double unitInterval(const ClockTraits& clock, Date d);

// The face's date is stale (a beat or a minute behind, after a sleep, say): refresh on the
// next second.
bool isStale(const ClockTraits& clock, std::optional<Date> faceDate, Date d);

// Whether a face may change size between `a` and `b`, with its day and hour read in the zone
// `zone`: digital faces at a new hour (beats faces at a new day when they show a date),
// analog faces at a new day when they show a date or weekday.
bool sizeMayChange(const ClockTraits& clock, bool digital, Date a, Date b, int32_t zone);

// Seconds between two steps of the rotation's transition.
double intervalForEffect(qint64 effect, qint64 paletteDelay);

// Whole numbers nearest to two intervals agree (the tick compares intervals this way).
inline bool sameWholeSeconds(double a, double b) {
    return qRound64(a) == qRound64(b);
}

// How late after the change a tick fires, so that it never lands just before it.
inline constexpr double kTickLateness = 0.004;

// The first fire of a tick of `interval` from `d`: that many seconds after the whole second.
Date firstFire(Date d, double interval);

} // namespace palette_tick
} // namespace hrl
