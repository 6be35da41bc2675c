#pragma once

#include "platform/time/SleepWakeWatcher.h"

#include <QTimer>

namespace hrl {

// Recognises a resume without help from the system: while the machine sleeps the monotonic
// clock stands still and the wall clock does not, so a look every few seconds that finds
// the wall clock well ahead of the monotonic one has slept through a suspend.
class ClockJumpWakeWatcher final : public SleepWakeWatcher {
public:
    struct Readings {
        double wall;      // seconds, CLOCK_REALTIME
        double monotonic; // seconds, CLOCK_MONOTONIC
    };
    using Clocks = std::function<Readings()>;

    static constexpr int kCheckIntervalMs = 10000;
    // A lead below this is timer lateness or clock slewing, not a sleep.
    static constexpr double kMinimumJump = 5.0;

    // `clocks` defaults to the system's; the periodic check starts when `poll` is set.
    explicit ClockJumpWakeWatcher(Clocks clocks = {}, bool poll = true);

    // Takes new readings and reports a wake when the wall clock has jumped ahead.
    void check();

private:
    Clocks m_clocks;
    Readings m_last;
    QTimer m_timer;
};

} // namespace hrl
