/*
 * Simulates time: timers register with their source, and advanceTo steps the clock from one due
 * timer to the next, running callbacks synchronously. The source holds plain pointers and the
 * timers belong to the callers, so each side detaches from the other when destroyed and either may
 * go first.
 */
#include "platform/time/ManualTimeSource.h"

#include <algorithm>

namespace hrl {

class ManualTimeSource::ManualTimer final : public Timer {
public:
    explicit ManualTimer(ManualTimeSource* owner) : m_owner(owner) {
        m_owner->m_timers.push_back(this);
    }
    ~ManualTimer() override {
        if (m_owner)
            std::erase(m_owner->m_timers, this);
    }
    void startAt(Date fireDate, Callback callback) override {
        // A date already past is raised to the present, so the timer fires on the next advance
        // without the clock going back.
        m_fire = std::max(fireDate, m_owner ? m_owner->m_now : fireDate);
        m_interval = 0;
        m_callback = std::move(callback);
        m_active = true;
    }
    void startRepeating(Date firstFire, double interval, Callback callback) override {
        // startAt clears the interval, so it has to be set afterwards. An interval of zero or less
        // leaves a timer that fires once.
        startAt(firstFire, std::move(callback));
        m_interval = interval > 0 ? interval : 0;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    Date fireDate() const override { return m_fire; }

    void fire() {
        // The next date or the inactive state is set before the callback runs, so a stop or
        // restart made within it lasts.
        if (m_interval > 0)
            m_fire = m_fire.addingSeconds(m_interval);
        else
            m_active = false;
        // Called through a copy, because the callback may restart this timer and replace
        // m_callback while it is running.
        const Callback cb = m_callback;
        if (cb)
            cb();
    }

    ManualTimeSource* m_owner;
    Callback m_callback;
    Date m_fire;
    double m_interval = 0;
    bool m_active = false;
};

ManualTimeSource::~ManualTimeSource() {
    for (ManualTimer* t : m_timers)
        t->m_owner = nullptr;
}

std::unique_ptr<Timer> ManualTimeSource::makeTimer() { return std::make_unique<ManualTimer>(this); }

void ManualTimeSource::advanceTo(Date date) {
    // The list is searched anew after each firing, since a callback may create, stop or destroy
    // timers. With a first fire at 10 and an interval of 10, advancing from 0 to 25 fires at 10
    // and 20 and leaves 30 pending. Timers due at the same date fire in the order they were
    // created.
    for (;;) {
        ManualTimer* next = nullptr;
        for (ManualTimer* t : m_timers)
            if (t->m_active && t->m_fire <= date && (!next || t->m_fire < next->m_fire))
                next = t;
        if (!next)
            break;
        // The clock may already be past this date after setNow, and must not move back.
        m_now = std::max(m_now, next->m_fire);
        next->fire();
    }
    m_now = std::max(m_now, date);
}

int ManualTimeSource::activeTimerCount() const {
    return int(std::count_if(m_timers.begin(), m_timers.end(),
                             [](const ManualTimer* t) { return t->m_active; }));
}

} // namespace hrl
