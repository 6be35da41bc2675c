/*
 * Compares how far the wall and monotonic clocks have moved between two looks and reports a wake
 * when the wall clock gained enough. The constructor takes the first readings, so the first check
 * already has a baseline.
 */
#include "platform/time/ClockJumpWakeWatcher.h"

#include <ctime>

namespace hrl {

namespace {

double seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

ClockJumpWakeWatcher::Readings systemReadings() {
    return {seconds(CLOCK_REALTIME), seconds(CLOCK_MONOTONIC)};
}

} // namespace

ClockJumpWakeWatcher::ClockJumpWakeWatcher(Clocks clocks, bool poll)
    : m_clocks(clocks ? std::move(clocks) : Clocks(systemReadings)), m_last(m_clocks()) {
    if (!poll)
        return;
    m_timer.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
    m_timer.start(kCheckIntervalMs);
}

void ClockJumpWakeWatcher::check() {
    const Readings now = m_clocks();
    // After a 60 second suspend between looks, wall +70 and monotonic +10 give a lead of 60. A
    // late timer moves both clocks alike and adds nothing.
    const double lead = (now.wall - m_last.wall) - (now.monotonic - m_last.monotonic);
    // Stored before the report, so the same jump is not counted again.
    m_last = now;
    if (lead >= kMinimumJump)
        reportWake();
}

} // namespace hrl
