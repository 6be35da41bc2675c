#pragma once

#include "platform/plist/Date.h"

#include <optional>

namespace hrl {

// What the Software Update pane reads and sets of the updater, which stores each setting
// and reschedules its checks.
class SoftwareUpdateSettings {
public:
    virtual ~SoftwareUpdateSettings() = default;
    virtual bool automaticallyCheckForUpdates() const = 0;
    virtual void setAutomaticallyCheckForUpdates(bool check) = 0;
    virtual bool downloadLocationsInBackground() const = 0;
    virtual void setDownloadLocationsInBackground(bool download) = 0;
    // When the last check started; nothing before the first.
    virtual std::optional<Date> updateDate() const = 0;
    virtual qint64 updateResult() const = 0;
    // A check the user asked for (or the running check's window brought forward).
    virtual void checkForUpdates() = 0;
};

} // namespace hrl
