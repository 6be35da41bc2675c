/*
 * Builds one default clock from the machine's location and stores it as the whole clock list. The
 * nearest matching city supplies the name, zone labels, location and DST data; without a match the
 * machine's own location and a freshly initialised rule take their place. The display settings are
 * then copied from the stored default format, and the finished dictionary goes to the preferences
 * as a one-element array.
 */
#include "Preferences.h"

#include "DSTRules.h"
#include "DefaultsKeys.h"
#include "LocationRecords.h"
#include "SystemLocation.h"

namespace hrl {

void HRLPreferences::_loadDefaultClock() {
    MachineLocation here;
    HRLGetSystemMachineLocation(here);
    // Stays -1 unless the city lookup writes to it, and is stored in the clock whether or not a
    // city came back.
    qsizetype index = -1;
    const std::optional<Dict> city = HRLNearestCityWithGMTDelta(locationsForKey(key::Cities), here.latitude, here.longitude, here.gmtDelta, &index);

    Dict clock{{field::Index, qint64(index)}, {QStringLiteral("IsCityIndex"), true},
               {QStringLiteral("AlternateText"), ""}, {QStringLiteral("Time Zone"), ""},
               {QStringLiteral("HasDST"), false}, {QStringLiteral("UseBeats"), false},
               {field::Visible, true}, {field::VisibleInDock, true}, {field::VisibleInMenuBar, true}};
    if (city) {
        clock.insert(field::City, city->value(field::City));
        // A value that is not a string becomes an empty string, so both labels are strings in the
        // clock.
        clock.insert(field::STZ, city->value(field::STZ).isString() ? city->value(field::STZ) : Value(""));
        clock.insert(field::DTZ, city->value(field::DTZ).isString() ? city->value(field::DTZ) : Value(""));
        clock.insert(field::Loc, city->value(field::Loc));
        clock.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(dstInfo(city->value(field::DSTInfo).data()))));
        // Copied on condition, so that a key the city lacks stays absent from the clock too.
        for (const QLatin1String k : {field::DSTInfo2, field::DSTAllYearRound})
            if (city->contains(k))
                clock.insert(k, city->value(k));
    } else {
        DSTInfo rule;
        HRLDSTInfoInit(rule);
        clock.insert(field::City, "N/A");
        clock.insert(field::STZ, "");
        clock.insert(field::DTZ, "");
        clock.insert(field::Loc, Value::fromData(dataWithMachineLoc(here)));
        clock.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(rule)));
    }
    const Dict format = dictForKey(key::DefaultClockFormat);
    for (const QLatin1String k : {field::ShowSeconds, field::ShowWeekday, field::ShowDate, field::ShowDateChange,
                                  field::ShowOffset, field::ShowUTCOffset, field::ShowTimeZone, field::ShowCity,
                                  field::TimeFormat, field::DateFormat, field::DateStyle, field::WeekdayStyle,
                                  field::Label})
        clock.insert(k, format.value(k));
    // Replaces the stored array; clocks it held before are not merged in.
    setArray(key::Clocks, Array{clock});
}

} // namespace hrl
