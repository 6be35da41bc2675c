/*
 * Turns the kernel's cancellation of a real-time timer into a clock-set report. The descriptor is
 * armed once at construction, a socket notifier wakes onReadable() from the event loop, and each
 * wake-up arms it again to go on watching.
 */
#include "platform/time/TimerFdClockWatcher.h"

#include "platform/process/Logging.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/timerfd.h>
#include <unistd.h>

namespace hrl {

TimerFdClockWatcher::TimerFdClockWatcher() {
    m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0 || !arm()) {
        // Logged before close(), which could overwrite errno.
        qCWarning(lcPlatform) << "cannot watch for clock changes:" << std::strerror(errno);
        if (m_fd >= 0)
            ::close(m_fd);
        // Makes isWatching() false, so injectClockSet() does nothing and the destructor skips the
        // close.
        m_fd = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TimerFdClockWatcher::onReadable);
}

TimerFdClockWatcher::~TimerFdClockWatcher() {
    // The notifier goes before the descriptor it watches is closed.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TimerFdClockWatcher::arm() {
    // An absolute expiry that is never reached (year 2286 fits any 64-bit time_t); only the
    // cancellation matters.
    itimerspec spec{};
    spec.it_value.tv_sec = 9999999999;
    return timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void TimerFdClockWatcher::onReadable() {
    uint64_t expirations = 0;
    const ssize_t n = ::read(m_fd, &expirations, sizeof expirations);
    // Other failures, such as EAGAIN when nothing is pending, are ignored.
    if (n < 0 && errno == ECANCELED)
        clockWasSet();
    else if (n == ssize_t(sizeof expirations))
        arm(); // the far date was reached after all: keep watching
}

void TimerFdClockWatcher::injectClockSet() {
    if (isWatching())
        clockWasSet();
}

void TimerFdClockWatcher::clockWasSet() {
    // Re-armed before the handler runs; a failure is logged and the report still goes out.
    if (!arm())
        qCWarning(lcPlatform) << "cannot re-arm the clock watch:" << std::strerror(errno);
    reportClockSet();
}

std::unique_ptr<SystemClockWatcher> makeSystemClockWatcher() {
    return std::make_unique<TimerFdClockWatcher>();
}

} // namespace hrl
