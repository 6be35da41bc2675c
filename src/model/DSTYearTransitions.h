#pragma once

#include "LocationRecords.h"
#include "platform/plist/Date.h"

#include <cstdint>

namespace hrl {

// A rule's begin and end transitions in the calendar year of an instant (read in the
// standard zone) and in the years on either side: [0] previous, [1] this, [2] next year.
struct DSTYearTransitions {
    Date begin[3];
    Date end[3];
};

// Answers from a small per-thread cache of recent (rule, zones, year) entries, so that
// evaluating a rule over and over only compares instants.
DSTYearTransitions HRLDSTYearTransitions(Date date, int32_t standardZoneOffset,
                                         int32_t daylightZoneOffset, const DSTInfo& rule);

} // namespace hrl
