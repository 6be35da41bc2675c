/*
 * Builds the paths of staged and installed update bundles under the user's generic data location,
 * and reads the application's own locations type and version. Both bundle paths start from
 * locationsUpdateDirectory, which alone checks the type.
 */
#include "LocationsUpdatePaths.h"

#include "platform/bundles/Bundle.h"

#include <QStandardPaths>

namespace hrl {

QString locationsUpdateDirectory(const QString& type) {
    // A type such as ".." or one with a slash would lead out of the folder of its own.
    if (type.isEmpty() || type == QLatin1String(".") || type == QLatin1String("..") ||
        type.contains(QLatin1Char('/')))
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vellora/Horalith4/") + type;
}

QString applicationLocationsType() {
    return Bundle::mainBundle().objectForInfoDictionaryKey(infokey::LocationsType).string();
}

QString applicationLocationsVersion() {
    return Bundle::mainBundle().objectForInfoDictionaryKey(infokey::LocationsVersion).string();
}

QString stagedLocationsBundlePath(const QString& type) {
    const QString folder = locationsUpdateDirectory(type);
    // An empty folder is passed on as it is, since appending to it would give a path at the file
    // system root.
    return folder.isEmpty() ? folder : folder + QStringLiteral("/ToBeInstalled/Updates.bundle");
}

QString installedLocationsBundlePath(const QString& type) {
    const QString folder = locationsUpdateDirectory(type);
    return folder.isEmpty() ? folder : folder + QStringLiteral("/Updates.bundle");
}

} // namespace hrl
