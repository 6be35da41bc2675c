#pragma once

#include "platform/time/TimeSource.h"

#include <vector>

namespace hrl {

// A clock that moves only when told to, with timers that fire in date order as it passes
// them. For tests: drives timer-based code without sleeping.
class ManualTimeSource final : public TimeSource {
public:
    explicit ManualTimeSource(Date start = Date()) : m_now(start) {}
    ~ManualTimeSource() override;

    Date now() const override { return m_now; }
    std::unique_ptr<Timer> makeTimer() override;

    // Moves the clock to `date`, firing every timer due on the way, in order.
    void advanceTo(Date date);
    void advance(double seconds) { advanceTo(m_now.addingSeconds(seconds)); }
    // Jumps the clock without firing anything (a clock set by the user).
    void setNow(Date date) { m_now = date; }
    int activeTimerCount() const;

private:
    class ManualTimer;
    friend class ManualTimer;
    Date m_now;
    std::vector<ManualTimer*> m_timers;
};

// Installs a ManualTimeSource for the lifetime of the guard.
class ScopedManualTime {
public:
    explicit ScopedManualTime(Date start = Date()) : source(start) { setTimeSource(&source); }
    ~ScopedManualTime() { setTimeSource(nullptr); }
    ManualTimeSource source;
};

} // namespace hrl
