#pragma once

#include "platform/process/NotificationCenter.h"

#include <QLatin1String>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace hrl {

class SleepWakeWatcher;

namespace msg {
// Posted on every wake from sleep, no object, no user info.
inline constexpr QLatin1String PowerManagerDidWake{"VLPowerManagerDidWakeNotification"};
} // namespace msg

// Connects the program to the system's sleep and wake. The shared manager posts
// "VLPowerManagerDidWakeNotification" after each wake; components whose timers must be
// recomputed then register for it. Sleep is never delayed or refused.
class VLPowerManager {
public:
    // A manager with a delegate calls it instead of posting; each callback is optional.
    struct Delegate {
        std::function<void(VLPowerManager&)> powerManagerDidWake;
        std::function<void(VLPowerManager&)> powerManagerWillDemandSleep;
    };

    // The shared manager, watching the system bus (DBUS_SYSTEM_BUS_ADDRESS, else the
    // standard one); made on first use, kept for the whole run.
    static VLPowerManager& defaultManager();

    // Makes sure the shared manager exists, then observes "VLPowerManagerDidWakeNotification"
    // for `observer` (an owner key, as the notification center's) with that object filter.
    static void registerForWake(const void* observer, NotificationCenter::Handler callback,
                                std::optional<QString> object = std::nullopt);
    // Removes those observations; no object removes all of the observer's wake observations.
    // Harmless for an observer that never registered.
    static void unregisterForWake(const void* observer,
                                  std::optional<QString> object = std::nullopt);

    // Scheduling an automatic wake needs privileges the program does not have.
    static bool autoWakeSupported() { return false; }

    explicit VLPowerManager(std::unique_ptr<SleepWakeWatcher> watcher,
                            std::optional<Delegate> delegate = std::nullopt);
    ~VLPowerManager();
    VLPowerManager(const VLPowerManager&) = delete;
    VLPowerManager& operator=(const VLPowerManager&) = delete;

private:
    void willSleep();
    void didWake();

    std::optional<Delegate> m_delegate;
    std::unique_ptr<SleepWakeWatcher> m_watcher;
};

} // namespace hrl
