/*
 * Reads an update bundle's Info.plist and judges from its type, minimum application version and
 * data version whether the bundle fits. The file is read anew on each call, and one that cannot be
 * read or is not a dictionary gives an empty version or no fit.
 */
#include "LocationsBundleFit.h"

#include "LocationsUpdatePaths.h"
#include "Versions.h"

#include "platform/plist/PropertyList.h"

#include <algorithm>

namespace hrl {

namespace {

std::optional<Value> bundleInfo(const QString& bundlePath) {
    auto info = plist::readFile(bundlePath + QStringLiteral("/Contents/Info.plist"));
    if (!info || !info->isDict())
        return std::nullopt;
    return info;
}

} // namespace

QString locationsBundleVersion(const QString& bundlePath) {
    const auto info = bundleInfo(bundlePath);
    return info ? info->value(infokey::LocationsVersion).string() : QString();
}

bool locationsBundleFits(const QString& bundlePath, const QString& type, const QString& appVersion,
                         const QStringList& inUse) {
    const auto info = bundleInfo(bundlePath);
    if (!info)
        return false;
    const Value bundleType = info->value(infokey::LocationsType),
                minimum = info->value(infokey::MinAppVersion),
                version = info->value(infokey::LocationsVersion);
    if (!bundleType.isString() || !minimum.isString() || !version.isString() ||
        version.string().isEmpty())
        return false;
    // An application version equal to the minimum is accepted.
    if (bundleType.string() != type || HRLCompareVersions(appVersion, minimum.string()) < 0)
        return false;
    // The version must be strictly newer, so a bundle of a version already in use does not fit. An
    // empty list passes.
    return std::all_of(inUse.begin(), inUse.end(), [&](const QString& v) {
        return v.isEmpty() || HRLCompareVersions(version.string(), v) > 0;
    });
}

} // namespace hrl
