#include "LocationsUpdatePaths.h"

#include <QDir>
#include <QStandardPaths>

namespace hrl {

QString locationsUpdateDirectory(const QString& locationsType) {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(dataHome).filePath(QStringLiteral("Vellora/Horalith4/") + locationsType);
}

QString stagedLocationsBundlePath(const QString& locationsType) {
    return locationsUpdateDirectory(locationsType) +
           QStringLiteral("/ToBeInstalled/Updates.bundle");
}

QString installedLocationsBundlePath(const QString& locationsType) {
    return locationsUpdateDirectory(locationsType) + QStringLiteral("/Updates.bundle");
}

} // namespace hrl
