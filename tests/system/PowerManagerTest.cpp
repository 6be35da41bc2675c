/*
 * Checks how reports of sleep and wake turn into calls of a delegate or into posted wake
 * notifications. The first two tests give a manager a fake watcher and report by hand. The last
 * one goes through the static registration functions, whose shared manager listens to logind on
 * D-Bus; a peer on a private bus plays logind there, and the bus address must be in the
 * environment before the first registration.
 */
#include "system/PowerManager.h"

#include "platform/process/NotificationCenter.h"
#include "platform/time/SleepWakeWatcher.h"

#include "PrivateBus.h"

#include <gtest/gtest.h>

using namespace hrl;

namespace {

// The using lines make the report functions of the base class public, so a test can play the
// system.
class FakeSleepWake final : public SleepWakeWatcher {
public:
    using SleepWakeWatcher::reportSleep;
    using SleepWakeWatcher::reportWake;
};

// Counts the wake notifications of the default center while it lives.
struct WakeCounter {
    int count = 0;
    WakeCounter() {
        NotificationCenter::defaultCenter().addObserver(this, msg::PowerManagerDidWake, std::nullopt,
                                                        [this](const Notification&) { ++count; });
    }
    ~WakeCounter() { NotificationCenter::defaultCenter().removeObserver(this); }
};

} // namespace

TEST(PowerManager, WithoutDelegateEveryWakeIsPosted) {
    auto watcher = std::make_unique<FakeSleepWake>();
    // The pointer is taken before the watcher moves into the manager, which owns it from then on;
    // use it only while the manager lives.
    FakeSleepWake* fake = watcher.get();
    VLPowerManager manager(std::move(watcher));
    WakeCounter wakes;
    fake->reportSleep();
    EXPECT_EQ(wakes.count, 0);
    fake->reportWake();
    EXPECT_EQ(wakes.count, 1);
}

TEST(PowerManager, ADelegateIsCalledInsteadOfPosting) {
    auto watcher = std::make_unique<FakeSleepWake>();
    FakeSleepWake* fake = watcher.get();
    QStringList calls;
    VLPowerManager::Delegate delegate;
    delegate.powerManagerWillDemandSleep = [&](VLPowerManager&) { calls << QStringLiteral("sleep"); };
    delegate.powerManagerDidWake = [&](VLPowerManager&) { calls << QStringLiteral("wake"); };
    // The callbacks hold `calls` by reference, so it is declared before the manager and outlives
    // it.
    VLPowerManager manager(std::move(watcher), delegate);
    WakeCounter wakes;
    fake->reportSleep();
    fake->reportWake();
    EXPECT_EQ(calls, QStringList({"sleep", "wake"}));
    EXPECT_EQ(wakes.count, 0);

    // A delegate that answers neither callback: nothing happens, nothing is posted.
    auto quiet = std::make_unique<FakeSleepWake>();
    FakeSleepWake* quietFake = quiet.get();
    // An empty delegate is not the same as none: without a delegate the wake is posted, with this
    // one it is dropped.
    VLPowerManager silent(std::move(quiet), VLPowerManager::Delegate{});
    quietFake->reportSleep();
    quietFake->reportWake();
    EXPECT_EQ(wakes.count, 0);
}

// The shared manager on a private bus with a fake logind: it is made on the first
// registration, so the bus address is set before that.
TEST(PowerManager, RegisteredObserversGetOneWakePerResumeFromLogind) {
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.error().toStdString();
    test::BusPeer login1(bus.address(), QStringLiteral("org.freedesktop.login1"));
    ASSERT_TRUE(login1.isRegistered());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());

    int first = 0, second = 0, never = 0;
    // Only the addresses serve as keys, so the equal values do not matter.
    const int a = 0, b = 0, c = 0; // owner keys
    VLPowerManager::unregisterForWake(&a); // before any registration: harmless
    VLPowerManager::registerForWake(&a, [&](const Notification& n) {
        EXPECT_FALSE(n.object.has_value());
        ++first;
    });
    VLPowerManager::registerForWake(&b, [&](const Notification&) { ++second; });
    // An object filter that the manager's notifications (no object) do not carry.
    VLPowerManager::registerForWake(&c, [&](const Notification&) { ++never; }, QStringLiteral("x"));

    // logind sends true before the machine sleeps and false after it resumes, so a pair of calls
    // is one sleep and one wake.
    auto prepareForSleep = [&](bool start) {
        ASSERT_TRUE(login1.emitSignal(QStringLiteral("/org/freedesktop/login1"),
                                      QStringLiteral("org.freedesktop.login1.Manager"),
                                      QStringLiteral("PrepareForSleep"), {start}));
    };
    prepareForSleep(true);
    prepareForSleep(false);
    ASSERT_TRUE(test::waitUntil([&] { return first >= 1 && second >= 1; }));
    // The wait above ends with the first wake; settling leaves time for a doubled one before the
    // exact counts are checked.
    test::settle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(never, 0);

    VLPowerManager::unregisterForWake(&b);
    // Registered with an object filter, so the same filter is named again to take it out.
    VLPowerManager::unregisterForWake(&c, QStringLiteral("x"));
    prepareForSleep(true);
    prepareForSleep(false);
    ASSERT_TRUE(test::waitUntil([&] { return first >= 2; }));
    test::settle();
    EXPECT_EQ(first, 2);
    // Still 1 after the second resume, while the first observer went on to 2: removing one owner
    // leaves the others registered.
    EXPECT_EQ(second, 1);

    VLPowerManager::unregisterForWake(&a);
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}
