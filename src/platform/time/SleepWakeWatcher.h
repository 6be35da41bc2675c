#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace hrl {

// Tells when the computer is about to sleep and when it has woken.
class SleepWakeWatcher {
public:
    using Handler = std::function<void()>;
    virtual ~SleepWakeWatcher() = default;

    void setSleepHandler(Handler h) { m_onSleep = std::move(h); }
    void setWakeHandler(Handler h) { m_onWake = std::move(h); }

protected:
    void reportSleep() const {
        if (m_onSleep)
            m_onSleep();
    }
    void reportWake() const {
        if (m_onWake)
            m_onWake();
    }

private:
    Handler m_onSleep;
    Handler m_onWake;
};

// logind's sleep signals on the system bus at `busAddress` when logind is there; otherwise
// (containers, minimal systems) a resume is recognised by the wall clock jumping ahead of
// the monotonic clock.
std::unique_ptr<SleepWakeWatcher> makeSleepWakeWatcher(const QString& busAddress);

} // namespace hrl
