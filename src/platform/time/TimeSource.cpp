/*
 * Keeps program time behind one replaceable source and builds timers on QTimer that aim at an
 * absolute date. A timer sleeps in bounded steps and compares the clock with its target at each
 * wake-up, so a long wait or a changed clock only leads to another step. Timers read the time
 * through hrl::now(), so they follow whichever source is installed.
 */
#include "platform/time/TimeSource.h"

#include <QDateTime>
#include <QTimer>
#include <climits>
#include <cmath>

namespace hrl {

namespace {

class SystemTimer final : public Timer {
public:
    SystemTimer() {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { onTimeout(); });
    }
    void startAt(Date fireDate, Callback callback) override {
        m_callback = std::move(callback);
        m_interval = 0;
        arm(fireDate);
    }
    void startRepeating(Date firstFire, double interval, Callback callback) override {
        m_callback = std::move(callback);
        // Zero or a negative interval makes this a one-shot timer.
        m_interval = interval > 0 ? interval : 0;
        arm(firstFire);
    }
    void stop() override {
        m_timer.stop();
        m_active = false;
    }
    bool isActive() const override { return m_active; }
    Date fireDate() const override { return m_fire; }

private:
    void arm(Date fire) {
        m_fire = fire;
        m_active = true;
        schedule();
    }
    void schedule() {
        // Rounding up avoids waking a fraction early: 0.4 ms left becomes 1 ms, while a past date
        // is clamped to 0.
        const double ms = std::ceil(m_fire.secondsSince(hrl::now()) * 1000.0);
        // Far targets are approached in steps no longer than a day.
        const double step = std::clamp(ms, 0.0, 86400000.0);
        m_timer.start(int(step));
    }
    void onTimeout() {
        if (hrl::now() < m_fire) {
            schedule();
            return;
        }
        if (m_interval > 0) {
            // Next fire strictly in the future, without catching up missed ticks.
            const double behind = hrl::now().secondsSince(m_fire);
            // With a target of 100, an interval of 10 and now at 125, floor(2.5) + 1 = 3 intervals
            // give 130.
            m_fire = m_fire.addingSeconds(m_interval * (std::floor(behind / m_interval) + 1));
            schedule();
        } else {
            m_active = false;
        }
        if (m_callback) {
            const Callback cb = m_callback; // the callback may restart or destroy us
            cb();
        }
    }

    QTimer m_timer;
    Callback m_callback;
    Date m_fire;
    double m_interval = 0;
    bool m_active = false;
};

class SystemTimeSource final : public TimeSource {
public:
    Date now() const override {
        return Date::fromUnix(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    }
    std::unique_ptr<Timer> makeTimer() override { return std::make_unique<SystemTimer>(); }
};

SystemTimeSource gSystemTime;
// Not null at any time, since setTimeSource() swaps null for the system source.
TimeSource* gCurrent = &gSystemTime;

} // namespace

TimeSource& timeSource() { return *gCurrent; }
void setTimeSource(TimeSource* source) { gCurrent = source ? source : &gSystemTime; }

} // namespace hrl
