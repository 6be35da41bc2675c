#pragma once

#include "UpdateList.h"

#include <QString>

namespace hrl {

// What a check found, as it is recorded in the updater's keys and acted on.
struct UpdateEvaluation {
    enum class Outcome { UpToDate, Locations, Application };
    int row = 0;  // which case of the decision decided (1 to 18)
    int code = 0; // "CheckForUpdates_v2_Result"
    QString newVersion;
    QString newLocationsVersion;
    QString minSystemVersion; // empty: the key is removed
    // "DownloadURL", "ReleaseNotesURL" (strings) and "DownloadURLs" (the archives' items).
    Dict URLs;
    Outcome outcome = Outcome::UpToDate;
};

// Item tests of the evaluation, all under the version comparator.
bool hostSupportsAppUpdateItem(const Dict& item, const QString& systemVersion);
bool appUpdateItemContainsNewVersion(const Dict& item, const QString& appVersion);
bool appUpdateItemContainsUpdate(const Dict& item, const QString& appVersion,
                                 const QString& systemVersion);
bool appSupportsLocDownloadURLItem(const Dict& item, const QString& appVersion);

// Decides what a valid update list offers an application of version `appVersion` on system
// `systemVersion`, using locations of type `locationsType`, installed at `locationsVersion`.
UpdateEvaluation evaluateUpdateList(const UpdateList& list, const QString& appVersion,
                                    const QString& systemVersion, const QString& locationsType,
                                    const QString& locationsVersion);

} // namespace hrl
