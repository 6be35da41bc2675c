/*
 * Writes a failed update operation as one warning line in the locations update logging category.
 */
#include "UpdateFailureLog.h"

#include "platform/text/TextFormat.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocationsUpdate, "horalith.locations.update")

namespace hrl {

void logUpdateFailure(const QString& domain, qint64 code, const QString& description) {
    // noquote() keeps Qt from wrapping the text in quotation marks.
    qCWarning(lcLocationsUpdate).noquote()
        << formatText(QStringLiteral("Update Failed: %@ = %ld | %@"), {domain, code, description});
}

} // namespace hrl
