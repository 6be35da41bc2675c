/*
 * Defines the logging categories, whose output Qt's logging rules can switch by name.
 */
#include "platform/process/Logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "horalith.platform")
Q_LOGGING_CATEGORY(lcDefaults, "horalith.defaults")
