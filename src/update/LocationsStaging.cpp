/*
 * Names the bundle an archive should hold and moves an unpacked one to its staging path. The
 * signature, the staging path and the fit are checked in that order before anything on disk is
 * changed, and the first failure ends the work.
 */
#include "LocationsStaging.h"

#include "VLCodeSigningVerifier.h"

#include "locations/UpdateFailureLog.h"
#include "model/LocationsBundleFit.h"
#include "model/LocationsUpdatePaths.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"

#include <QDir>
#include <QFileInfo>

namespace hrl {

QString locationsBundleName() {
    return VLOperatingSystem::is10_7orLater() ? QStringLiteral("Updates.bundle")
                                              : QStringLiteral("Updates_sl.bundle");
}

bool stageLocationsBundle(const QString& bundlePath, const QString& type, const QString& appVersion,
                          UpdateError* error, const DirectoryMover& move) {
    if (!VLCodeSigningVerifier::bundleUpdateCodeSignatureIsValidAtPath(bundlePath, error))
        return false;
    const QString staged = stagedLocationsBundlePath(type);
    if (staged.isEmpty()) {
        *error = installationError(kCannotStage,
                                   QStringLiteral("the application has no locations type"));
        return false;
    }
    // The versions the new bundle is measured against; the failure text joins them with slashes,
    // as in "1.2/1.1/1.2".
    const QStringList inUse{gPreferences ? gPreferences->locationsVersion() : QString(),
                            applicationLocationsVersion(),
                            locationsBundleVersion(installedLocationsBundlePath(type))};
    if (!locationsBundleFits(bundlePath, type, appVersion, inUse)) {
        *error = installationError(
            kWrongLocationsData,
            QStringLiteral("the bundle does not fit this application or is not newer than %1")
                .arg(inUse.join(QLatin1Char('/'))));
        return false;
    }
    // The staging folder's parent may not exist yet and has to be there before the move.
    const QString parent = QFileInfo(staged).absolutePath();
    QString why;
    // Each failing step leaves its reason in why and falls through to the shared report below;
    // only a completed move returns from the chain.
    if (!QDir().mkpath(parent))
        why = QStringLiteral("cannot create %1").arg(parent);
    else if (!replaceDirectory(bundlePath, staged, &why, move))
        why = QStringLiteral("cannot move the bundle to %1: %2").arg(staged, why);
    else
        return true;
    logUpdateFailure(QStringLiteral("NSCocoaErrorDomain"), 512, why);
    *error = installationError(kCannotStage, why);
    return false;
}

} // namespace hrl
