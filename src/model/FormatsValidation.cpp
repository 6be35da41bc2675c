// Start-up completion of the user's date and time formats.
#include "Preferences.h"

#include "DateAndTimeFormats.h"
#include "DefaultsKeys.h"

#include "platform/bundles/Bundle.h"

namespace hrl {

namespace {

// Loads the list from the main bundle when there is none; else completes each format with
// `complete` and stores the list. Formats that are not dictionaries are dropped.
std::optional<Array> validateFormats(HRLPreferences& prefs, const QString& key, void (*complete)(Dict&)) {
    const Value stored = prefs.objectForKey(key);
    if (!stored.isArray()) {
        prefs._loadDefaultValuesForKey(key, Bundle::mainBundle());
        return std::nullopt;
    }
    Array formats;
    for (const Value& v : stored.array()) {
        if (!v.isDict())
            continue;
        Dict f = v.dict();
        complete(f);
        formats.append(f);
    }
    prefs.setArray(key, formats);
    return formats;
}

void completeDateFormat(Dict& f) {
    if (!f.contains(field::ShowYear))
        f.insert(field::ShowYear, true);
    if (!f.contains(field::ShowDayOfYear)) {
        f.insert(field::ShowDayOfYear, false);
        f.insert(field::LeadingZerosForDayOfYear, true);
    }
    if (!f.contains(field::FormatPattern))
        f.insert(field::FormatPattern, HRLDateFormatPattern(f, true));
}

void completeTimeFormat(Dict& f) {
    if (!f.contains(field::Midnight))
        f.insert(field::Midnight, 0);
    if (!f.contains(field::FormatPattern))
        f.insert(field::FormatPattern, Value(HRLTimeFormatPatterns(f, true)));
}

} // namespace

std::optional<Array> HRLPreferences::_validateDateFormats() {
    return validateFormats(*this, key::DateFormats, completeDateFormat);
}

std::optional<Array> HRLPreferences::_validateTimeFormats() {
    return validateFormats(*this, key::TimeFormats, completeTimeFormat);
}

} // namespace hrl
