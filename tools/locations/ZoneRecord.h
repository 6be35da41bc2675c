#pragma once

#include "model/LocationRecords.h"
#include "platform/plist/Date.h"

#include <QString>
#include <cstdint>
#include <optional>

// What a city of a tz zone carries: the zone's current standard offset and one DST rule,
// checked against the zone file's own transitions with the program's DST engine.
namespace hrl::locations {

struct ZoneRecord {
    QString zone;
    int32_t gmtDelta = 0;
    DSTInfo dstInfo;  // the default rule (observes 0) for a zone without DST
    QString standardAbbreviation;  // "" for numeric names such as "+03"
    QString daylightAbbreviation;  // "" without DST or for numeric names
    // Why the zone's rule cannot be written as one DST rule (it then keeps its current
    // standard offset and no DST); "" when the record reproduces the zone.
    QString exception;
};

// The years over which a record must reproduce its zone: [start, end).
struct CheckWindow {
    Date start;
    Date end;
};

// Reads "<zoneinfoDir>/<zone>" and builds its record from the POSIX rule at the end of the
// file. When the record does not give the file's offsets at every instant of the window,
// it is an exception. Nothing is returned (and `error` says why)
// when the file cannot be read, or when it holds no transitions through the window for a
// zone whose rule has DST (a "slim" file, which this check cannot use).
std::optional<ZoneRecord> buildZoneRecord(const QString& zoneinfoDir, const QString& zone,
                                          const CheckWindow& window, QString* error);

} // namespace hrl::locations
