#include "platform/time/TimerFdClockWatcher.h"

#include "PrivateBus.h"

#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace hrl;

TEST(TimerFdClockWatcher, ReportsEachClockSetOnce) {
    TimerFdClockWatcher watcher;
    ASSERT_TRUE(watcher.isWatching());
    int sets = 0;
    watcher.setClockSetHandler([&] { ++sets; });

    // The clock running normally says nothing.
    test::settle(100);
    EXPECT_EQ(sets, 0);

    watcher.injectClockSet();
    EXPECT_EQ(sets, 1);
    EXPECT_TRUE(watcher.isWatching());
    test::settle(50);
    EXPECT_EQ(sets, 1); // re-armed, not left firing
}

// Sets the machine's clock: runs alone (see tests/CMakeLists.txt).
TEST(SystemClockSet, TheKernelCancelsTheWatchersTimer) {
    // Setting the clock needs CAP_SYS_TIME; it is set to the time it already shows.
    if (geteuid() != 0)
        GTEST_SKIP() << "setting the clock needs root; the injected path is tested instead";
    TimerFdClockWatcher watcher;
    ASSERT_TRUE(watcher.isWatching());
    int sets = 0;
    watcher.setClockSetHandler([&] { ++sets; });

    timespec wall{}, mono0{}, mono1{};
    clock_gettime(CLOCK_MONOTONIC, &mono0);
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &mono1);
    wall.tv_nsec += mono1.tv_nsec - mono0.tv_nsec; // what passed between the readings
    wall.tv_sec += mono1.tv_sec - mono0.tv_sec + (wall.tv_nsec >= 1000000000) - (wall.tv_nsec < 0);
    wall.tv_nsec = (wall.tv_nsec % 1000000000 + 1000000000) % 1000000000;
    if (clock_settime(CLOCK_REALTIME, &wall) != 0)
        GTEST_SKIP() << "this root may not set the clock (no CAP_SYS_TIME)";

    EXPECT_TRUE(test::waitUntil([&] { return sets > 0; }, 3000));
    test::settle(50);
    EXPECT_EQ(sets, 1);
}
