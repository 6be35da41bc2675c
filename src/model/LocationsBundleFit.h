#pragma once

#include <QString>
#include <QStringList>

namespace hrl {

// The "LocationsVersion" string of the update bundle at `bundlePath`; empty when its
// Info.plist is missing or holds no string there.
QString locationsBundleVersion(const QString& bundlePath);

// Whether the update bundle at `bundlePath` may replace the locations data in use: its
// Info.plist names `type`, a minimum that `appVersion` meets, and a version newer than each
// of `inUse` (empty entries ignored). Staging and installing ask the same, so an older
// bundle never replaces a newer one.
bool locationsBundleFits(const QString& bundlePath, const QString& type, const QString& appVersion,
                         const QStringList& inUse);

} // namespace hrl
