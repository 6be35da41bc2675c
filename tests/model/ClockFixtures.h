#pragma once

// Clock records and rules shared by the clock-list suites.
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"

#include "platform/plist/Value.h"

#include <cmath>
#include "RuleFixtures.h"

#include <ostream>

namespace hrl {
inline void PrintTo(const Date& d, std::ostream* os) { *os << d.toIsoString().toStdString(); }
} // namespace hrl

namespace hrl::test {

// The European Union: last Sunday of March 01:00 UTC to last Sunday of October 01:00 UTC,
// written for a zone one hour east (02:00 standard time, 03:00 daylight time).
inline const DSTInfo kEURule = dstRule({7200, 0, 1, 5, 3}, {10800, 0, 1, 5, 10});
// The United States: second Sunday of March 02:00 to first Sunday of November 02:00.
inline const DSTInfo kUSRule = dstRule({7200, 0, 1, 2, 3}, {7200, 0, 1, 1, 11});

inline Value locData(double latitude, double longitude, int32_t gmtDelta) {
    MachineLocation loc;
    loc.latitude = doubleToFract(latitude / 90.0);
    loc.longitude = doubleToFract(longitude / 90.0);
    loc.gmtDelta = gmtDelta;
    return Value::fromData(dataWithMachineLoc(loc));
}

// A visible city clock showing its name, with the stored "Index" `index`.
inline Dict cityClock(const QString& name, qint64 index, double longitude = 0, int32_t gmtDelta = 0,
                      std::optional<DSTInfo> rule = std::nullopt, const QString& stz = "",
                      const QString& dtz = "") {
    Dict c{{field::IsCityIndex, true}, {field::Index, index}, {field::City, name},
           {field::AlternateText, ""}, {field::Loc, locData(0, longitude, gmtDelta)},
           {field::STZ, stz}, {field::DTZ, dtz}, {field::HasDST, false}, {field::TimeZone, ""},
           {field::UseBeats, false}, {field::Visible, true}, {field::VisibleInDock, true},
           {field::VisibleInMenuBar, true}, {field::ShowCity, true}, {field::TimeFormat, 0},
           {field::DateFormat, 0}, {field::DateStyle, 1}, {field::WeekdayStyle, 1},
           {field::Label, 0}};
    if (rule)
        c.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(*rule)));
    return c;
}

inline Dict zoneClock(const QString& abbreviation, qint64 index, int32_t gmtDelta, double longitude = 0) {
    Dict c = cityClock(abbreviation, index, longitude, gmtDelta);
    c.insert(field::IsCityIndex, false);
    return c;
}

inline Dict withField(Dict d, const QString& key, const Value& v) {
    d.insert(key, v);
    return d;
}

inline Array arrayOf(const QList<Dict>& dicts) {
    Array a;
    for (const Dict& d : dicts)
        a.append(d);
    return a;
}

} // namespace hrl::test
