#pragma once

namespace hrl {

class Bundle;
class HRLPreferences;

// The bundle that holds the locations data and their names: the installed locations update
// bundle, else the application's own. Null until the locations update of the start has run.
extern Bundle* gLocationsBundle;

// Applies a pending locations update at start-up. The locations module provides it; without
// one, the application's own data is used.
class LocationsUpdateEngine {
public:
    virtual ~LocationsUpdateEngine() = default;
    // Sets gLocationsBundle; true when an update was applied at this start.
    virtual bool updateLocations(HRLPreferences& preferences) = 0;
};

} // namespace hrl
