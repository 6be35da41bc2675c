#include "LocationsStaging.h"

#include "VLCodeSigningVerifier.h"

#include "locations/UpdateFailureLog.h"
#include "model/LocationsUpdatePaths.h"
#include "model/OperatingSystem.h"
#include "model/Versions.h"
#include "platform/DirectoryMove.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>

namespace hrl {

QString locationsBundleName() {
    return VLOperatingSystem::is10_7orLater() ? QStringLiteral("Updates.bundle")
                                              : QStringLiteral("Updates_sl.bundle");
}

int checkLocationsBundleInfo(const QString& bundlePath, const QString& type,
                             const QString& appVersion) {
    const auto info = plist::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!info || !info->isDict())
        return kWrongLocationsData;
    const Value bundleType = info->value(infokey::LocationsType),
                minimum = info->value(infokey::MinAppVersion);
    if (!bundleType.isString() || !minimum.isString())
        return kWrongLocationsData;
    if (bundleType.string() != type || HRLCompareVersions(appVersion, minimum.string()) < 0)
        return kWrongLocationsData;
    return 0;
}

bool stageLocationsBundle(const QString& bundlePath, const QString& type, const QString& appVersion,
                          UpdateError* error) {
    if (!VLCodeSigningVerifier::bundleUpdateCodeSignatureIsValidAtPath(bundlePath, error))
        return false;
    const QString staged = stagedLocationsBundlePath(type);
    if (staged.isEmpty()) {
        *error = installationError(kCannotStage,
                                   QStringLiteral("the application has no locations type"));
        return false;
    }
    if (const int code = checkLocationsBundleInfo(bundlePath, type, appVersion)) {
        *error =
            installationError(code, QStringLiteral("the bundle does not fit this application"));
        return false;
    }
    const auto fileFailure = [error](const QString& description) {
        logUpdateFailure(QStringLiteral("NSCocoaErrorDomain"), 512, description);
        *error = installationError(kCannotStage, description);
        return false;
    };
    const QFileInfo target(staged);
    if (target.exists() || target.isSymLink()) {
        if (target.isDir() && !target.isSymLink() ? !QDir(staged).removeRecursively()
                                                  : !QFile::remove(staged))
            return fileFailure(
                QStringLiteral("cannot remove the bundle waiting at %1").arg(staged));
    } else if (!QDir().mkpath(target.absolutePath())) {
        return fileFailure(QStringLiteral("cannot create %1").arg(target.absolutePath()));
    }
    QString why;
    if (!moveDirectory(bundlePath, staged, &why))
        return fileFailure(QStringLiteral("cannot move the bundle to %1: %2").arg(staged, why));
    return true;
}

} // namespace hrl
