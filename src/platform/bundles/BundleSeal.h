#pragma once

#include "platform/plist/Value.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace hrl {

// The seal of a bundle directory: "Contents/_CodeSignature/CodeResources", an XML property
// list {"Identifier": string, "Files": {relative path: SHA-256 of the file}} naming every
// regular file of the bundle but the two seal files, and "Contents/_CodeSignature/Signature",
// the Ed25519 signature of CodeResources' exact bytes. A sealed bundle holds nothing but
// folders and the files named; a link, a device or an extra file breaks the seal.
class BundleSeal {
public:
    enum class Status {
        Valid,
        NoTrustedKey,    // no key to check against: nothing is trusted
        Unsealed,        // a seal file is missing, unreadable or of the wrong shape
        BadSignature,    // the signature does not match CodeResources under the key
        WrongIdentifier, // sealed, but for another identifier
        Altered,         // the bundle's files differ from what the seal names
    };

    static QString codeResourcesPath(const QString& bundlePath);
    static QString signaturePath(const QString& bundlePath);

    // The build's trusted key (raw 32 bytes; empty when the build has none), unless a test
    // set one.
    static QByteArray trustedPublicKey();
    static void setTrustedPublicKeyForTesting(const std::optional<QByteArray>& rawKey);

    static Status check(const QString& bundlePath, const QString& identifier,
                        const QByteArray& rawPublicKey);
    static Status check(const QString& bundlePath, const QString& identifier) {
        return check(bundlePath, identifier, trustedPublicKey());
    }

    // The digests of the bundle as it stands (for the maker's sealing tool); nothing, with
    // the reason in *error, when the bundle holds anything but folders and regular files.
    static std::optional<Dict> fileDigests(const QString& bundlePath, QString* error = nullptr);
    static QByteArray codeResources(const QString& identifier, const Dict& digests);

    static QString describe(Status status);
};

} // namespace hrl
