#pragma once

#include "ClockRecord.h"
#include "ClocksList.h"
#include "DefaultsKeys.h"

namespace hrl {

// The fields of a clock that its texts and the ticks use, read once per change of the clocks.
struct ClocksList::Fields {
    bool useBeats, showSeconds, showWeekday, showDate, showDateChange, showOffset, showUTCOffset,
        showTimeZone, showCity;
    // A city clock, and one whose city is not chosen yet.
    bool isCity, hasNoCity;
    qint64 timeFormat, dateFormat, dateStyle, weekdayStyle;
    QString timeZone;
    int32_t offset; // seconds east of UTC now

    explicit Fields(const Dict& clock) {
        // Keys as QString once, so that reading a clock does not build them anew.
        static const QString keys[] = {field::UseBeats, field::ShowSeconds, field::ShowWeekday,
                                       field::ShowDate, field::ShowDateChange, field::ShowOffset,
                                       field::ShowUTCOffset, field::ShowTimeZone, field::ShowCity,
                                       field::TimeFormat, field::DateFormat, field::DateStyle,
                                       field::WeekdayStyle, field::TimeZone};
        const auto flag = [&](int k) { return clock.value(keys[k]).boolValue(); };
        const auto number = [&](int k) { return clock.value(keys[k]).integerValue(); };
        useBeats = flag(0), showSeconds = flag(1), showWeekday = flag(2), showDate = flag(3);
        showDateChange = flag(4), showOffset = flag(5), showUTCOffset = flag(6), showTimeZone = flag(7);
        showCity = flag(8);
        timeFormat = number(9), dateFormat = number(10), dateStyle = number(11), weekdayStyle = number(12);
        timeZone = clock.value(keys[13]).string();
        offset = HRLClockCurrentGMTDelta(clock);
        isCity = HRLClockIsCity(clock);
        hasNoCity = HRLClockHasNoCity(clock);
    }
};

} // namespace hrl
