#pragma once

#include <QString>

namespace hrl {

// "Update Failed: <domain> = <code> | <description>" in the log, for a failed file
// operation of a locations update (staging or installing).
void logUpdateFailure(const QString& domain, qint64 code, const QString& description);

} // namespace hrl
