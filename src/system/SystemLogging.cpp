/*
 * Defines the logging category "horalith.system" for the system code's messages.
 */
#include "SystemLogging.h"

Q_LOGGING_CATEGORY(lcSystem, "horalith.system")
