/*
 * Tests the timers from makeTimer under two clocks. With a manual time source in scope, now() and
 * the timers follow a clock that the test advances, so order and dates can be compared exactly.
 * Under system time the Qt event loop has to be run by hand, and the checks are bounds.
 */
#include "platform/time/ManualTimeSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace hrl;

TEST(ManualTime, TimersFireInDateOrderAsTheClockPasses) {
    ScopedManualTime time(Date(1000));
    QStringList fired;
    auto a = makeTimer(), b = makeTimer(), r = makeTimer();
    a->startAt(Date(1010), [&] { fired << QStringLiteral("a@%1").arg(now().timeIntervalSinceReferenceDate()); });
    b->startAt(Date(1005), [&] { fired << QStringLiteral("b@%1").arg(now().timeIntervalSinceReferenceDate()); });
    r->startRepeating(Date(1003), 4, [&] { fired << QStringLiteral("r@%1").arg(now().timeIntervalSinceReferenceDate()); });
    // The clock goes from 1000 to 1010, and now() inside a callback gives that timer's own date,
    // not the end of the advance. The repeating timer fires at 1003 and 1007; its next date, 1011,
    // lies outside.
    time.source.advance(10);
    EXPECT_EQ(fired, QStringList({"r@1003", "b@1005", "r@1007", "a@1010"}));
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(r->isActive());
    r->stop();
    EXPECT_EQ(time.source.activeTimerCount(), 0);
}

TEST(SystemTime, AFarTargetDoesNotFireEarly) {
    // 60 days is beyond a millisecond int: the timer must wait, not fire at once.
    auto t = makeTimer();
    bool fired = false;
    // 60 * 86400 s is 5,184,000,000 ms, while a 32-bit int ends at 2,147,483,647.
    t->startAt(now().addingSeconds(60 * 86400.0), [&] { fired = true; });
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(t->isActive());

    auto soon = makeTimer();
    bool soonFired = false;
    soon->startAt(now().addingSeconds(0.02), [&] { soonFired = true; });
    wait.restart();
    // The 5 s limit turns a timer that does not fire into a failure instead of a hang.
    while (!soonFired && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(soonFired);
    EXPECT_GE(now(), soon->fireDate());
}
