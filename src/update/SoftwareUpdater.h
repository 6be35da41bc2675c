#pragma once

namespace hrl {

// What the application delegate asks of the updater.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;
    enum class TerminateReply { Now, Cancel, Later };
    virtual void setupUpdater() = 0;
    virtual void setShowResultWhenAppIsActive(bool show) = 0;
    // Later: the updater answers through the delegate's replyToApplicationShouldTerminate.
    virtual TerminateReply applicationShouldTerminate() = 0;
    virtual void cleanupUpdater() = 0;
    // The Check for Updates command.
    virtual void checkForUpdates() = 0;
};

} // namespace hrl
