#include "PaletteLogging.h"

Q_LOGGING_CATEGORY(lcPalette, "horalith.palette")
