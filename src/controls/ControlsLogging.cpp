/*
 * Defines the logging category lcControls under the name horalith.controls.
 */
#include "ControlsLogging.h"

Q_LOGGING_CATEGORY(lcControls, "horalith.controls")
