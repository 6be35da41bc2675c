/*
 * Declares the update logging category for sources that write to it.
 */
#pragma once

#include <QLoggingCategory>

namespace hrl {
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
}
