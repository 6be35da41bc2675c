#pragma once

#include "platform/plist/Value.h"

namespace hrl {

class Bundle;

// What the factory defaults take from the system at the moment they are built.
struct SystemFontInfo {
    QString family;
    double size = 13.0; // design points (= logical pixels)
    // The desktop's general font, in design points.
    static SystemFontInfo current();
};

// The factory value of every setting, built on the first call and the same dictionary on
// every later call.
const Dict& HRLRegisteredDefaults();
// The builder behind it, for a given system font and main bundle.
Dict HRLBuildRegisteredDefaults(const SystemFontInfo& font, const Bundle& mainBundle);

// The nested records, as registered.
Dict HRLDefaultClockFormat();
Dict HRLDefaultMenuOptions();
Dict HRLDefaultMeetingPlanner();
Array HRLDefaultLabels();

} // namespace hrl
