#pragma once

#include <functional>
#include <memory>
#include <unicode/timezone.h>

namespace hrl {

// The system's local time zone and the notice that it changed.
class TimeZoneWatcher {
public:
    using Handler = std::function<void()>;
    virtual ~TimeZoneWatcher() = default;

    // The local zone as of the last reset (ICU's default zone for the host watcher).
    virtual std::unique_ptr<icu::TimeZone> systemTimeZone() const = 0;
    // Reads the host's zone afresh and makes it the local zone of the whole program.
    virtual void resetSystemTimeZone() = 0;

    void setTimeZoneChangeHandler(Handler h) { m_onChange = std::move(h); }

protected:
    void reportTimeZoneChange() const {
        if (m_onChange)
            m_onChange();
    }

private:
    Handler m_onChange;
};

} // namespace hrl
