#pragma once

#include "LocationsUpdateError.h"

#include "platform/bundles/DirectoryMove.h"

#include <QString>

namespace hrl {

// The name of the bundle inside a locations archive for this system.
QString locationsBundleName();

// Checks the unpacked bundle (seal, type, minimum version, newer than the data in use: the
// settings' version, the application's own and the installed bundle's) and moves it to the
// staging path of `type`; a bundle waiting there is replaced only once the new one is all
// in place beside it. The folder it came from is left to the download's clean-up. False
// with the failure in *error.
bool stageLocationsBundle(const QString& bundlePath, const QString& type, const QString& appVersion,
                          UpdateError* error, const DirectoryMover& move = moveDirectory);

} // namespace hrl
