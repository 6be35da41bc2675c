#pragma once

#include "platform/plist/Date.h"

#include <functional>
#include <memory>

namespace hrl {

// A one-shot or repeating timer on the main event loop, armed for an absolute date so that
// targets beyond the range of a millisecond int are reached in steps.
class Timer {
public:
    using Callback = std::function<void()>;
    virtual ~Timer() = default;
    // Fires once at `fireDate` (at once when it has passed).
    virtual void startAt(Date fireDate, Callback callback) = 0;
    // Fires first at `firstFire`, then every `interval` seconds.
    virtual void startRepeating(Date firstFire, double interval, Callback callback) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual Date fireDate() const = 0;
};

// The source of the current time and of timers; tests install a manual one.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual Date now() const = 0;
    virtual std::unique_ptr<Timer> makeTimer() = 0;
};

TimeSource& timeSource();
// Installs a source (not owned); nullptr restores the system clock.
void setTimeSource(TimeSource* source);
inline Date now() { return timeSource().now(); }
inline std::unique_ptr<Timer> makeTimer() { return timeSource().makeTimer(); }

} // namespace hrl
