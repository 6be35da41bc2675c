/*
 * Defines the category with warnings as its lowest level enabled by default.
 */
#include "PaletteLogging.h"

Q_LOGGING_CATEGORY(lcPaletteTick, "horalith.palette.tick", QtWarningMsg)
