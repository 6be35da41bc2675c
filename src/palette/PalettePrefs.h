#pragma once

#include "model/Preferences.h"

#include <QLatin1String>

namespace hrl::palette_prefs {

// Shorthands for the palette's many reads of its settings.
inline bool boolPref(QLatin1String key) { return gPreferences->boolForKey(key); }
inline qint64 intPref(QLatin1String key) { return gPreferences->integerForKey(key); }

} // namespace hrl::palette_prefs
