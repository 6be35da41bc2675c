#pragma once

#include "platform/dbus/SystemBus.h"
#include "platform/time/SleepWakeWatcher.h"

#include <QObject>

namespace hrl {

// org.freedesktop.login1.Manager's PrepareForSleep(b): true before a suspend or hibernation,
// false once the system has resumed. No sleep is delayed or refused: the program only needs
// to recompute its timers afterwards.
class LogindSleepWatcher final : public QObject, public SleepWakeWatcher {
    Q_OBJECT
public:
    explicit LogindSleepWatcher(const QString& busAddress);
    // Connected to a bus on which logind runs or can be started.
    bool isWatching() const { return m_watching; }

private Q_SLOTS:
    void onPrepareForSleep(bool start);

private:
    BusConnection m_bus;
    bool m_watching = false;
};

} // namespace hrl
