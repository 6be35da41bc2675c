#include "DSTYearTransitions.h"

#include "DSTCalendar.h"
#include "DSTRules.h"

#include <cstring>

namespace hrl {

namespace {

struct EraYear {
    int era;
    int year;
};

// The calendar has no year 0: 1 BC is followed by AD 1.
EraYear previousYear(EraYear y) {
    if (y.era == 1)
        return y.year >= 2 ? EraYear{1, y.year - 1} : EraYear{0, 1};
    return EraYear{0, y.year + 1};
}

EraYear nextYear(EraYear y) {
    if (y.era == 1)
        return EraYear{1, y.year + 1};
    return y.year <= 1 ? EraYear{1, 1} : EraYear{0, y.year - 1};
}

// Everything the transitions of a year depend on.
struct Key {
    DSTInfoHalf begin;
    DSTInfoHalf end;
    int32_t standardZone;
    int32_t daylightZone;
    bool operator==(const Key&) const = default;
};
static_assert(sizeof(Key) == 32, "Key is hashed as four 64-bit words");

struct Entry {
    Key key{};
    double from = 1;  // the year [from, to) in reference seconds; empty until filled
    double to = 0;
    DSTYearTransitions transitions;
};

constexpr int kSetBits = 5;

// Two entries per set, the one not used last is replaced: a clock list of a few dozen
// places, each asked about now and about its next transition, stays in the cache.
struct Cache {
    Entry ways[1 << kSetBits][2];
    unsigned char lastUsed[1 << kSetBits] = {};
    const Entry* latest = nullptr;  // checked first: most callers ask about one rule in a row
};

// Per thread: no locking, and no thread ever sees an entry another one is writing.
thread_local Cache t_cache;

bool answers(const Entry& e, const Key& key, double at) {
    return e.from <= at && at < e.to && e.key == key;
}

int setOf(const Key& key) {
    uint64_t w[4];
    std::memcpy(w, &key, sizeof w);
    const uint64_t h = w[0] * 0x9E3779B97F4A7C15ull ^ w[1] * 0xC2B2AE3D27D4EB4Full ^
                       w[2] * 0x165667B19E3779F9ull ^ w[3] * 0xD6E8FEB86659FD93ull;
    return int(h >> (64 - kSetBits));
}

Date transitionOf(const DSTInfoHalf& h, EraYear y, int32_t zone) {
    return HRLDSTTransitionDate(h.seconds, h.day, h.weekday, h.week, h.month, y.year, y.era,
                                zone);
}

Entry fill(Date date, const Key& key) {
    const dstcalendar::DayFields f =
        dstcalendar::fieldsOf(date.timeIntervalSinceReferenceDate() + key.standardZone);
    const EraYear years[3] = {previousYear({f.era, f.year}), {f.era, f.year},
                              nextYear({f.era, f.year})};
    Entry e;
    e.key = key;
    e.from = dstcalendar::dayStart(years[1].era, years[1].year, 1, 1) - key.standardZone;
    e.to = dstcalendar::dayStart(years[2].era, years[2].year, 1, 1) - key.standardZone;
    for (int i = 0; i < 3; ++i) {
        e.transitions.begin[i] = transitionOf(key.begin, years[i], key.standardZone);
        e.transitions.end[i] = transitionOf(key.end, years[i], key.daylightZone);
    }
    return e;
}

} // namespace

DSTYearTransitions HRLDSTYearTransitions(Date date, int32_t standardZoneOffset,
                                         int32_t daylightZoneOffset, const DSTInfo& rule) {
    const Key key{rule.begin, rule.end, standardZoneOffset, daylightZoneOffset};
    const double at = date.timeIntervalSinceReferenceDate();
    if (t_cache.latest && answers(*t_cache.latest, key, at))
        return t_cache.latest->transitions;
    const int set = setOf(key);
    Entry* ways = t_cache.ways[set];
    unsigned char way = 0;
    if (answers(ways[0], key, at))
        way = 0;
    else if (answers(ways[1], key, at))
        way = 1;
    else {
        way = t_cache.lastUsed[set] ^ 1;
        ways[way] = fill(date, key);
    }
    t_cache.lastUsed[set] = way;
    t_cache.latest = &ways[way];
    return ways[way].transitions;
}

} // namespace hrl
