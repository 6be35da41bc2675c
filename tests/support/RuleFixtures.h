#pragma once

#include "model/LocationRecords.h"

namespace hrl::test {

// A rule that observes DST from `begin` to `end`.
inline DSTInfo dstRule(DSTInfoHalf begin, DSTInfoHalf end, int32_t offset = 3600) {
    DSTInfo r;
    r.observes = 1;
    r.offset = offset;
    r.begin = begin;
    r.end = end;
    return r;
}

} // namespace hrl::test
