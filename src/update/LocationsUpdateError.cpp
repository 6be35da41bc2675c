/*
 * Chooses the alert's message key for an installation error code; codes without a case, such as
 * kDownloadFailed and kNoTemporaryFolder, share the first key.
 */
#include "LocationsUpdateError.h"

namespace hrl {

QString installationFailureMessageKey(int code) {
    switch (code) {
    case kUnzipFailed:
        return QStringLiteral("UpdateFailedMessage2");
    case kSignatureInvalid:
        return QStringLiteral("UpdateFailedMessage3");
    case kWrongLocationsData:
        return QStringLiteral("UpdateFailedMessage4");
    case kCannotStage:
        return QStringLiteral("UpdateFailedMessage5");
    default:
        return QStringLiteral("UpdateFailedMessage1");
    }
}

} // namespace hrl
