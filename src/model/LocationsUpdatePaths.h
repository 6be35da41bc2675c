#pragma once

#include <QLatin1String>
#include <QString>

namespace hrl {

// Where downloaded locations data lives for one locations type: a bundle is staged under
// "ToBeInstalled" by the download and moved to its installed place at the next launch.
// Both lie in "$XDG_DATA_HOME/Vellora/Horalith4/<type>/".
QString locationsUpdateDirectory(const QString& locationsType);
QString stagedLocationsBundlePath(const QString& locationsType);
QString installedLocationsBundlePath(const QString& locationsType);

// Keys of an update bundle's Info.plist.
namespace bundlekey {
inline constexpr QLatin1String LocationsVersion{"com.vellora.Horalith.LocationsVersion"};
inline constexpr QLatin1String MinAppVersion{"com.vellora.Horalith.MinAppVersion"};
// The application's own Info.plist: the locations type it uses.
inline constexpr QLatin1String LocationsType{"com.vellora.Horalith.LocationsType"};
} // namespace bundlekey

} // namespace hrl
