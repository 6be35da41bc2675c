/*
 * Repairs the stored preferences at the start, one step after another in a fixed sequence. The
 * city, zone, date format and time format steps return optional lists, which are held here and
 * handed to the later steps for panes, the default clock format and clocks.
 */
#include "Preferences.h"

namespace hrl {

void HRLPreferences::updateAndValidate() {
    // First, so that no repair step runs while the check runs ahead.
    m_citiesCheckedAhead = takeStoredCitiesCheckedAhead();
    _renamePreferences();
    m_locationsUpdated = _updateLocations();
    const std::optional<Array> cities = _validateCities();
    const std::optional<Array> zones = _validateTimeZones();
    _validateDSTRules();
    const std::optional<Array> dateFormats = _validateDateFormats();
    const std::optional<Array> timeFormats = _validateTimeFormats();
    // Takes the lists of both the city and the zone step, so it cannot move above either.
    _validatePanesWithCities(cities, zones);
    _validatePalettePreferences();
    _validateDockPreferences();
    _validateMenuBarPreferences();
    _validateMenusPreferences();
    _validateLabelPreferences();
    _validateWeatherPreferences();
    _validateSoftwareUpdatePreferences();
    _validateDefaultClockFormat(dateFormats, timeFormats);
    _validateClocks(cities, zones, dateFormats, timeFormats);
}

} // namespace hrl
