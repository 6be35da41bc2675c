/*
 * Defines the Qt logging category whose name logging rules can match.
 */
#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "horalith.app")
