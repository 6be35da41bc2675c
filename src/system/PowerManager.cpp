/*
 * Passes a watcher's sleep and wake callbacks on, either as calls to a delegate or, on wake
 * without a delegate, as a notification. Observers register through the static methods, which
 * create the shared manager first because its watcher is the source of the wake they wait for.
 */
#include "PowerManager.h"

#include "platform/dbus/SystemBus.h"
#include "platform/time/SleepWakeWatcher.h"

namespace hrl {

VLPowerManager& VLPowerManager::defaultManager() {
    // Never deleted, so the watcher is not torn down during static destruction at exit.
    static VLPowerManager* shared = new VLPowerManager(makeSleepWakeWatcher(systemBusAddress()));
    return *shared;
}

void VLPowerManager::registerForWake(const void* observer, NotificationCenter::Handler callback,
                                     std::optional<QString> object) {
    defaultManager();
    NotificationCenter::defaultCenter().addObserver(observer, msg::PowerManagerDidWake,
                                                    std::move(object), std::move(callback));
}

void VLPowerManager::unregisterForWake(const void* observer, std::optional<QString> object) {
    defaultManager();
    NotificationCenter::defaultCenter().removeObserver(observer, msg::PowerManagerDidWake, object);
}

VLPowerManager::VLPowerManager(std::unique_ptr<SleepWakeWatcher> watcher,
                               std::optional<Delegate> delegate)
    : m_delegate(std::move(delegate)), m_watcher(std::move(watcher)) {
    m_watcher->setSleepHandler([this] { willSleep(); });
    m_watcher->setWakeHandler([this] { didWake(); });
}

// Defined here because destroying the unique_ptr needs the complete SleepWakeWatcher, which the
// header only declares.
VLPowerManager::~VLPowerManager() = default;

void VLPowerManager::willSleep() {
    if (m_delegate && m_delegate->powerManagerWillDemandSleep)
        m_delegate->powerManagerWillDemandSleep(*this);
}

void VLPowerManager::didWake() {
    // A delegate replaces the notification even when its wake callback is empty; that wake is then
    // announced nowhere.
    if (!m_delegate)
        NotificationCenter::defaultCenter().post(msg::PowerManagerDidWake);
    else if (m_delegate->powerManagerDidWake)
        m_delegate->powerManagerDidWake(*this);
}

} // namespace hrl
