#pragma once

#include <QLoggingCategory>

// "horalith.palette.tick" (off unless turned on) notes each tick with its time.
Q_DECLARE_LOGGING_CATEGORY(lcPaletteTick)
