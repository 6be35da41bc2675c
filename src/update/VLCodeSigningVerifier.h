#pragma once

#include "LocationsUpdateError.h"

#include <QString>

namespace hrl {

// Whether a downloaded bundle was sealed by the maker for this application.
class VLCodeSigningVerifier {
public:
    // A locations update bundle ("….bundle"): sealed under the trusted key for
    // "com.vellora.Horalith4.updates" (else -1006), and, when the application has a
    // locations type, its sealed Info.plist naming the same type (else -1007).
    static bool bundleUpdateCodeSignatureIsValidAtPath(const QString& path, UpdateError* error);
    // A whole application ("….app" with an executable), sealed under the same key for the
    // running application's own identifier; any failure is -1006.
    static bool appUpdateCodeSignatureIsValidAtPath(const QString& path, UpdateError* error);
};

} // namespace hrl
