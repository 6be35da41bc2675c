/*
 * Defines the logging category lcPreferences, which filter rules address as horalith.preferences.
 */
#include "PreferencesLogging.h"

Q_LOGGING_CATEGORY(lcPreferences, "horalith.preferences")
