#pragma once

#include "platform/time/SystemClockWatcher.h"

#include <QObject>

class QSocketNotifier;

namespace hrl {

// A timerfd on CLOCK_REALTIME armed for a far date with TFD_TIMER_CANCEL_ON_SET: the kernel
// cancels it, and wakes our socket notifier, whenever the clock is set.
class TimerFdClockWatcher final : public QObject, public SystemClockWatcher {
    Q_OBJECT
public:
    TimerFdClockWatcher();
    ~TimerFdClockWatcher() override;

    bool isWatching() const { return m_fd >= 0; }
    // Takes the path of a cancelled timer (re-arm, report). Setting the clock needs
    // privileges, so tests come in here.
    void injectClockSet();

private:
    void onReadable();
    bool arm();
    void clockWasSet();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace hrl
