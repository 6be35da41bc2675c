#pragma once

#include <functional>
#include <memory>

namespace hrl {

// Tells when the system's wall clock was set (by the user, NTP stepping it, a resume), as
// opposed to its normal running.
class SystemClockWatcher {
public:
    using Handler = std::function<void()>;
    virtual ~SystemClockWatcher() = default;
    void setClockSetHandler(Handler h) { m_onClockSet = std::move(h); }

protected:
    void reportClockSet() const {
        if (m_onClockSet)
            m_onClockSet();
    }

private:
    Handler m_onClockSet;
};

std::unique_ptr<SystemClockWatcher> makeSystemClockWatcher();

} // namespace hrl
