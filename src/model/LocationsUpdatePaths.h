#pragma once

#include <QLatin1String>
#include <QString>

// Where locations update bundles wait and live, and the Info.plist keys that describe the
// locations data of the application and of an update bundle.
namespace hrl {

namespace infokey {
inline constexpr QLatin1String LocationsType{"com.vellora.Horalith.LocationsType"};
inline constexpr QLatin1String LocationsVersion{"com.vellora.Horalith.LocationsVersion"};
inline constexpr QLatin1String MinAppVersion{"com.vellora.Horalith.MinAppVersion"};
} // namespace infokey

// The identifier an update bundle's seal must carry.
inline constexpr QLatin1String kLocationsUpdateIdentifier{"com.vellora.Horalith4.updates"};

// The main bundle's locations type and data version; empty when missing.
QString applicationLocationsType();
QString applicationLocationsVersion();

// "$XDG_DATA_HOME/Vellora/Horalith4/<type>", the folder of one type's update bundles;
// "<that>/ToBeInstalled/Updates.bundle" and
// ".../<type>/Updates.bundle"; empty for a type that is not one plain path component.
QString locationsUpdateDirectory(const QString& type);
QString stagedLocationsBundlePath(const QString& type);
QString installedLocationsBundlePath(const QString& type);

} // namespace hrl
