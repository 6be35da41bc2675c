#pragma once

#include "platform/plist/Date.h"

#include <cmath>
#include <cstdint>
#include <unicode/simpletz.h>

// A clock's zone is a fixed offset from UTC: its standard offset, plus the DST offset while
// its own rule says DST. These turn such an offset into what the formatters and the texts
// need.
namespace hrl {

inline icu::SimpleTimeZone HRLFixedOffsetZone(int32_t secondsEastOfUTC) {
    return icu::SimpleTimeZone(secondsEastOfUTC * 1000, icu::UnicodeString(u"GMT"));
}

// The seconds since midnight (0..86399) of an instant in a zone `zone` seconds east of UTC.
inline int HRLSecondsOfDay(Date date, int32_t zone) {
    const double local = std::floor(date.unixTime()) + zone;
    return int(local - std::floor(local / 86400.0) * 86400.0);
}

} // namespace hrl
