#pragma once

#include "UpdateError.h"

namespace hrl {

inline constexpr QLatin1String kInstallationErrorDomain = updateerror::InstallationDomain;

// The failures of downloading, checking and staging a locations update.
enum InstallationErrorCode : int {
    kNoSuitableArchive = -1002, // no address for this version, or the file is not a zip archive
    kNoTemporaryFolder = -1003,
    kDownloadFailed = -1004,
    kUnzipFailed = -1005,
    kSignatureInvalid = -1006,
    kWrongLocationsData = -1007, // another locations type, or a newer application needed
    kCannotStage = -1008,
};

inline UpdateError installationError(int code, const QString& description = {}) {
    return UpdateError{QString(kInstallationErrorDomain), code, description};
}

// The key of the message the failure alert shows for `code`.
QString installationFailureMessageKey(int code);

} // namespace hrl
