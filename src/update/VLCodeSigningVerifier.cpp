/*
 * Checks a downloaded bundle in stages, from the cheap test of its name to its seal, and stops at
 * the first failure. Each refusal goes through one helper that fills in the caller's error and
 * returns false. Locations bundles and whole applications are checked against different
 * identifiers.
 */
#include "VLCodeSigningVerifier.h"

#include "model/LocationsUpdatePaths.h"
#include "platform/bundles/Bundle.h"
#include "platform/bundles/BundleSeal.h"

#include <QFileInfo>

namespace hrl {

namespace {

// The error pointer may be null, in which case only the false result tells of the failure.
bool refuse(UpdateError* error, int code, const QString& why) {
    if (error)
        *error = installationError(code, why);
    return false;
}

} // namespace

bool VLCodeSigningVerifier::bundleUpdateCodeSignatureIsValidAtPath(const QString& path,
                                                                   UpdateError* error) {
    if (QFileInfo(path).suffix() != QLatin1String("bundle"))
        return refuse(error, kSignatureInvalid, QStringLiteral("not a bundle: %1").arg(path));
    // The seal comes before the plist is read, because the type named there means nothing until
    // the seal is known to cover it.
    const BundleSeal::Status seal = BundleSeal::check(path, kLocationsUpdateIdentifier);
    if (seal != BundleSeal::Status::Valid)
        return refuse(error, kSignatureInvalid, BundleSeal::describe(seal));
    // The Info.plist read here is one the seal covers.
    const QString type = applicationLocationsType();
    // An application without a locations type of its own skips this comparison and takes a bundle
    // of any type.
    if (!type.isEmpty() &&
        Bundle(path).objectForInfoDictionaryKey(infokey::LocationsType).string() != type)
        return refuse(error, kWrongLocationsData,
                      QStringLiteral("the bundle is for another locations type"));
    return true;
}

bool VLCodeSigningVerifier::appUpdateCodeSignatureIsValidAtPath(const QString& path,
                                                                UpdateError* error) {
    if (!path.endsWith(QLatin1String(".app")))
        return refuse(error, kSignatureInvalid, QStringLiteral("not an application: %1").arg(path));
    const Bundle app(path);
    // A missing executable is reported on its own, before the seal is checked.
    if (!QFileInfo(app.executablePath()).isFile())
        return refuse(error, kSignatureInvalid,
                      QStringLiteral("the application has no executable"));
    const BundleSeal::Status seal = BundleSeal::check(path, QStringLiteral(HRL_BUNDLE_ID));
    if (seal != BundleSeal::Status::Valid)
        return refuse(error, kSignatureInvalid, BundleSeal::describe(seal));
    return true;
}

} // namespace hrl
