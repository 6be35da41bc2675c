/*
 * Defines the logging category under which the update code writes.
 */
#include "UpdateLogging.h"

namespace hrl {
Q_LOGGING_CATEGORY(lcUpdate, "hrl.update")
}
