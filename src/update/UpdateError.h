#pragma once

#include <QLatin1String>
#include <QString>

namespace hrl {

// An error of a check or of an installation: its domain, its code and a description for the
// log.
struct UpdateError {
    QString domain;
    qint64 code = 0;
    QString description;
};

namespace updateerror {
inline constexpr QLatin1String URLDomain{"NSURLErrorDomain"};
inline constexpr QLatin1String CheckDomain{"VLSoftwareUpdateCheckErrorDomain"};
inline constexpr QLatin1String InstallationDomain{"VLSoftwareUpdateInstallationErrorDomain"};

// The connection's own codes.
inline constexpr qint64 TimedOut = -1001;
inline constexpr qint64 CannotFindHost = -1003;
inline constexpr qint64 CannotConnectToHost = -1004;
inline constexpr qint64 NetworkConnectionLost = -1005;
inline constexpr qint64 RedirectRefused = -1008;
inline constexpr qint64 NotConnectedToInternet = -1009;
inline constexpr qint64 SecureConnectionFailed = -1200;
inline constexpr qint64 Unknown = -1;
// The check's codes.
inline constexpr qint64 InvalidUpdateList = -1000;
inline constexpr qint64 Cancelled = -1001;
} // namespace updateerror

// A missing connection: no network, or the connection was closed under the check.
bool errorIsNotConnectedToInternet(const UpdateError& error);

} // namespace hrl
