#pragma once

#include "LocationsUpdateError.h"

#include <QString>

namespace hrl {

// The name of the bundle inside a locations archive for this system.
QString locationsBundleName();

// Checks the unpacked bundle (seal, type, minimum version) and moves it to the staging path
// of `type`, replacing any bundle waiting there; the folder it came from is left to the
// download's clean-up. False with the failure in *error.
bool stageLocationsBundle(const QString& bundlePath, const QString& type, const QString& appVersion,
                          UpdateError* error);

// The Info.plist checks alone: -1007 when it is missing, lacks the type or minimum, names
// another type or needs a newer version than `appVersion`; 0 when it fits.
int checkLocationsBundleInfo(const QString& bundlePath, const QString& type,
                             const QString& appVersion);

} // namespace hrl
