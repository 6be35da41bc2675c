/*
 * Checks two ways of noticing that the machine slept, and the factory that chooses between them.
 * The clock-jump watcher is fed readings by hand; the logind watcher listens on a private bus
 * where a test peer plays logind. The factory is expected to take logind when its name is on the
 * bus and clock jumps otherwise. Tests that need a bus skip the rest when it does not run.
 */
#include "platform/time/ClockJumpWakeWatcher.h"
#include "platform/time/LogindSleepWatcher.h"
#include "platform/time/SleepWakeWatcher.h"

#include "PrivateBus.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace hrl;

TEST(ClockJumpWakeWatcher, AWallClockAheadOfTheMonotonicClockIsAResume) {
    // The watcher reads this variable through a lambda that captures it by reference, so adding to
    // it is how time passes here.
    ClockJumpWakeWatcher::Readings clocks{1000.0, 50.0};
    ClockJumpWakeWatcher watcher([&] { return clocks; }, false);
    int wakes = 0;
    watcher.setWakeHandler([&] { ++wakes; });

    struct Step {
        double wall, monotonic;
        int wakes;
    };
    // The last column is the running total of wakes, not those of one step. A lead of 2.5 s is
    // tolerated and one of 20 s counts. The last jump follows a step back of 610 s against the
    // monotonic clock, so it is seen only if the watcher compares with its latest check and not
    // with the furthest lead so far.
    const Step steps[] = {
        {10, 10, 0},   // running normally
        {12.5, 10, 0}, // a late check or a slewed clock
        {3610, 10, 1}, // an hour asleep
        {-600, 10, 1}, // the clock set back
        {10, 10, 1},
        {30, 10, 2},   // 20 s asleep
    };
    for (const Step& s : steps) {
        clocks.wall += s.wall;
        clocks.monotonic += s.monotonic;
        watcher.check();
        EXPECT_EQ(wakes, s.wakes) << clocks.wall;
    }
}

TEST(SleepWakeWatcher, FallsBackToClockJumpsWithoutLogind) {
    // No bus at all: decided at once, without waiting for time-outs.
    QElapsedTimer elapsed;
    elapsed.start();
    auto none = makeSleepWakeWatcher(QStringLiteral("unix:path=/nonexistent/horalith-bus"));
    EXPECT_NE(dynamic_cast<ClockJumpWakeWatcher*>(none.get()), nullptr);
    EXPECT_LT(elapsed.elapsed(), 2000);

    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.error().toStdString();
    // A bus without logind.
    auto withoutLogind = makeSleepWakeWatcher(bus.address());
    EXPECT_NE(dynamic_cast<ClockJumpWakeWatcher*>(withoutLogind.get()), nullptr);

    // Owning the login1 name is enough for the factory; this peer has sent no signal when the
    // choice is made.
    test::BusPeer login1(bus.address(), QStringLiteral("org.freedesktop.login1"));
    ASSERT_TRUE(login1.isRegistered());
    auto withLogind = makeSleepWakeWatcher(bus.address());
    EXPECT_NE(dynamic_cast<LogindSleepWatcher*>(withLogind.get()), nullptr);
}

TEST(LogindSleepWatcher, PrepareForSleepReportsSleepThenWake) {
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.error().toStdString();
    test::BusPeer login1(bus.address(), QStringLiteral("org.freedesktop.login1"));
    ASSERT_TRUE(login1.isRegistered());

    LogindSleepWatcher watcher(bus.address());
    ASSERT_TRUE(watcher.isWatching());
    QStringList events;
    watcher.setSleepHandler([&] { events << QStringLiteral("sleep"); });
    watcher.setWakeHandler([&] { events << QStringLiteral("wake"); });

    auto prepare = [&](bool start) {
        return login1.emitSignal(QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"),
                                 QStringLiteral("PrepareForSleep"), {start});
    };
    ASSERT_TRUE(prepare(true));
    ASSERT_TRUE(prepare(false));
    ASSERT_TRUE(test::waitUntil([&] { return events.size() >= 2; }));
    // Settling after both events have come gives a surplus one time to arrive before the exact
    // comparison.
    test::settle();
    EXPECT_EQ(events, QStringList({"sleep", "wake"}));

    // The same signal from another peer is not logind's.
    test::BusPeer impostor(bus.address(), QStringLiteral("org.example.Impostor"));
    // From logind, false would report a wake, so a count still at 2 shows that the sender matters
    // as well as the path, interface and member.
    ASSERT_TRUE(impostor.emitSignal(QStringLiteral("/org/freedesktop/login1"),
                                    QStringLiteral("org.freedesktop.login1.Manager"),
                                    QStringLiteral("PrepareForSleep"), {false}));
    test::settle();
    EXPECT_EQ(events.size(), 2);
}
