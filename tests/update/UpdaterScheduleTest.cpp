// The updater's schedule of automatic checks and the user's request, with drivers that only
// record what they were asked.
#include "UpdateFixture.h"

#include "model/MessageNames.h"
#include "platform/process/NotificationCenter.h"
#include "system/PowerManager.h"

#include <QPointer>
#include <QWidget>

namespace hrl {
namespace {

using Kind = VLSoftwareUpdater::DriverKind;

// Stands in for a real check. It stores the URL it is given and then does nothing until a test
// calls finish(), so each test decides how long a check runs.
struct FakeDriver final : UpdateDriver {
    explicit FakeDriver(Kind k) : kind(k) {}
    bool isScheduled() const override { return kind == Kind::Scheduled; }
    void checkForUpdatesAtURL(const QUrl& u) override { url = u; }
    QWidget* checkForUpdatesWindow() const override { return window; }
    bool finished() const override { return done; }
    // Finishes within the call, so the updater gets the finish notice while it is still inside its
    // own call to cancelUpdate().
    void cancelUpdate() override {
        cancelled = true;
        finish();
    }
    bool applicationShouldTerminate() override { return mayQuit; }
    // done is set before the notice is posted, so an observer that asks finished() while handling
    // it gets true. The identifier lets the updater tell its own driver from others.
    void finish() {
        done = true;
        NotificationCenter::defaultCenter().post(msg::UpdateDriverFinished, identifier());
    }
    Kind kind;
    QUrl url;
    // Null means a check without a window. A test that sets it keeps ownership of the widget.
    QWidget* window = nullptr;
    bool done = false;
    bool cancelled = false;
    bool mayQuit = true;
};

// The factory passed to the updater notes each driver it makes, so the size of made is the number
// of checks started so far and its last entry the latest one.
class UpdaterSchedule : public test::UpdateFixture {
protected:
    // Borrowed pointers: the updater owns the drivers, and an entry dangles once its driver has
    // been deleted. Declared before the updater, so it outlives it and the factory can append for
    // as long as the updater exists.
    QList<FakeDriver*> made;
    VLSoftwareUpdater updater{defaults, [this](VLSoftwareUpdater&, Kind kind) {
                                  auto d = std::make_unique<FakeDriver>(kind);
                                  // The address has to be noted before the return hands the driver
                                  // over.
                                  made << d.get();
                                  return d;
                              }};

    UpdaterSchedule() { updater.setShell(&shell); }

    // Seconds from the test clock's present to the next check, or nothing when no check is
    // scheduled. The clock moves only when a test advances it, so most expectations can be exact.
    std::optional<double> delay() const {
        const std::optional<Date> next = updater.nextCheckDate();
        return next ? std::optional<double>(next->secondsSince(now())) : std::nullopt;
    }
    FakeDriver* current() const { return static_cast<FakeDriver*>(updater.updateDriver()); }
};

// The next check is due one interval after the last, but no sooner than 20 s from now. With one
// day, 10 h ago leaves 14 h, while 30 h ago is overdue and gives 20 s. A last check in the future
// is not trusted: a full interval counts from now.
TEST_F(UpdaterSchedule, TheNextCheckFollowsTheLastOneByTheInterval) {
    defaults.setObject(key::CheckForUpdates, true);
    struct Case {
        const char* what;
        std::optional<double> lastAgo; // seconds before now
        // Result -3 replaces the interval by one hour: 600 s after such a check 3000 s remain,
        // although the frequency is seven days.
        qint64 result;
        std::optional<qint64> frequency;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"no last check", std::nullopt, -5, 1, 20},
        {"30 h ago, one day", 30 * 3600.0, 0, 1, 20},
        {"10 h ago", 10 * 3600.0, 0, 1, 14 * 3600.0},
        {"in the future", -3600.0, 0, 1, 86400},
        {"no connection 10 min ago", 600.0, -3, 7, 3000},
        {"frequency 0", 5.0, 0, 0, 20},
        {"three days, 1 day ago", 86400.0, 4, 3, 2 * 86400.0},
    };
    // All three inputs are written for every case, so none carries over from the case before.
    for (const Case& c : cases) {
        updater.setUpdateDate(c.lastAgo ? std::optional<Date>(now().addingSeconds(-*c.lastAgo))
                                        : std::nullopt);
        updater.setUpdateResult(c.result);
        defaults.setObject(key::CheckForUpdates_v2_Frequency, *c.frequency);
        // Called directly, so the case does not have to wait out the one-second delay that follows
        // a change of settings.
        updater._scheduleNextUpdateCheck();
        EXPECT_EQ(delay(), c.expected) << c.what;
    }
    defaults.setObject(key::CheckForUpdates, false);
    updater._scheduleNextUpdateCheck();
    EXPECT_EQ(delay(), std::nullopt);
}

TEST_F(UpdaterSchedule, WithoutAFrequencyValueAtAllTheIntervalIsOneDay) {
    // A separate store in its own folder, in which no frequency was ever written. That differs
    // from a stored 0, which the table above covers.
    UserDefaults bare(QStringLiteral("com.vellora.Horalith4"), dir.filePath("bare"));
    VLSoftwareUpdater plain(
        bare, [](VLSoftwareUpdater&, Kind kind) { return std::make_unique<FakeDriver>(kind); });
    EXPECT_EQ(plain.checkForUpdatesInterval(), 86400);
    // One second short of four days: the conversion to whole days rounds down, giving 3.
    plain.setCheckForUpdatesInterval(3 * 86400 + 86399);
    EXPECT_EQ(plain.checkForUpdatesFrequency(), 3);
}

TEST_F(UpdaterSchedule, TheFirstCheckStartsTwentySecondsAfterSetUpWithAScheduledDriver) {
    defaults.setObject(key::CheckForUpdates, true);
    updater.setupUpdater();
    EXPECT_EQ(delay(), 20);
    // Just short of the 20 s nothing may have started; moving on to the scheduled date itself is
    // enough to start the check.
    time.source.advance(19.9);
    EXPECT_TRUE(made.isEmpty());
    time.source.advanceTo(*updater.nextCheckDate());
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->kind, Kind::Scheduled);
    EXPECT_EQ(made[0]->url.scheme(), "https");
    EXPECT_EQ(made[0]->url.path(), "/updates/pad/horalithX_v2.plist");
    // The check counts from its start, and nothing is scheduled while it runs.
    EXPECT_EQ(updater.updateDate(), now());
    EXPECT_EQ(delay(), std::nullopt);
    made[0]->finish();
    EXPECT_EQ(updater.updateDriver(), nullptr);
    // A full day again, because the clock has not moved since the check started.
    EXPECT_EQ(delay(), 86400);
    updater.cleanupUpdater();
    EXPECT_EQ(delay(), std::nullopt);
}

TEST_F(UpdaterSchedule, TheEndCancelsACheckStillRunning) {
    updater.setupUpdater();
    updater.checkForUpdates();
    ASSERT_EQ(made.size(), 1);
    // A quit that went ahead without asking, as a signal's does.
    updater.cleanupUpdater();
    // The driver can still be read here because its deletion is put off until the event loop runs.
    EXPECT_TRUE(made[0]->cancelled);
    EXPECT_EQ(updater.updateDriver(), nullptr);
}

TEST_F(UpdaterSchedule, SettingChangesWithinASecondRescheduleOnce) {
    updater.setupUpdater();
    EXPECT_EQ(delay(), std::nullopt);
    updater.setAutomaticallyCheckForUpdates(true);
    time.source.advance(0.5);
    updater.setCheckForUpdatesFrequency(2);
    // The changes come at 0 s and 0.5 s and the clock now stands at 1.2 s. The second change
    // restarted the one-second wait, so the reschedule is due at 1.5 s and not at 1.0 s.
    time.source.advance(0.7); // the first change's reschedule would have run by now
    EXPECT_EQ(delay(), std::nullopt);
    time.source.advance(0.4);
    ASSERT_TRUE(delay());
    // The clock is at 1.6 s and the reschedule ran at 1.5 s, so 0.1 s of the 20 s has passed. The
    // tolerance covers rounding in the sums.
    EXPECT_NEAR(*delay(), 19.9, 1e-6);
    // Switching checks off stops the pending timer a second later.
    updater.setAutomaticallyCheckForUpdates(false);
    EXPECT_TRUE(delay());
    time.source.advance(1.0);
    EXPECT_EQ(delay(), std::nullopt);
}

TEST_F(UpdaterSchedule, AChangeDuringACheckWaitsForItsEnd) {
    defaults.setObject(key::CheckForUpdates, true);
    updater.setupUpdater();
    updater.checkForUpdates();
    ASSERT_EQ(made.size(), 1);
    updater.setCheckForUpdatesFrequency(3);
    time.source.advance(5);
    // The one-second wait is long over, yet nothing is scheduled while the driver is running.
    EXPECT_EQ(delay(), std::nullopt);
    made[0]->finish();
    // The new interval counts from the start of the check, five seconds ago, not from its end.
    EXPECT_EQ(delay(), 3 * 86400 - 5);
}

TEST_F(UpdaterSchedule, WakeAndDateChangesRescheduleAtOnce) {
    updater.setupUpdater();
    // Writing to the store directly bypasses the updater's setters, so the reschedule seen next
    // can come only from the notice. The clock is not advanced, which shows that there is no
    // one-second wait here.
    defaults.setObject(key::CheckForUpdates, true); // behind the updater's back
    NotificationCenter::defaultCenter().post(msg::DateTimeDidChange);
    EXPECT_EQ(delay(), 20);
    updater.setUpdateDate(now().addingSeconds(-3600));
    NotificationCenter::defaultCenter().post(msg::PowerManagerDidWake);
    EXPECT_EQ(delay(), 86400 - 3600);
}

TEST_F(UpdaterSchedule, TheUsersRequest) {
    updater.setupUpdater();
    // No check runs: a user-initiated one starts.
    updater.checkForUpdates();
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->kind, Kind::UserInitiated);
    // It has a window: only the window comes forward.
    QWidget window;
    made[0]->window = &window;
    // The shell is made inactive first, and the request then counts one activation and makes no
    // second driver.
    shell.active = false;
    updater.checkForUpdates();
    EXPECT_EQ(made.size(), 1);
    EXPECT_EQ(shell.activations, 1);
    made[0]->finish();

    // A scheduled check without a window is replaced 0.1 s later.
    updater.checkForUpdatesInBackground();
    ASSERT_EQ(made.size(), 2);
    FakeDriver* scheduled = made[1];
    updater.checkForUpdates();
    // The scheduled driver is cancelled at once, but its replacement comes later: none after 0.05
    // s, one after 0.11 s.
    EXPECT_TRUE(scheduled->cancelled);
    EXPECT_EQ(made.size(), 2);
    time.source.advance(0.05);
    EXPECT_EQ(made.size(), 2);
    time.source.advance(0.06);
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(made[2]->kind, Kind::UserInitiated);

    // A user-initiated check without a window: nothing happens.
    updater.checkForUpdates();
    EXPECT_EQ(made.size(), 3);
    EXPECT_FALSE(made[2]->cancelled);
}

TEST_F(UpdaterSchedule, AnotherDriversNoticeIsIgnoredAndTheDriverGoesLater) {
    updater.setupUpdater();
    updater.checkForUpdates();
    // A finish notice with a foreign identifier must leave the running driver in place.
    NotificationCenter::defaultCenter().post(msg::UpdateDriverFinished,
                                             QStringLiteral("VLUpdateDriver-elsewhere"));
    EXPECT_EQ(updater.updateDriver(), made[0]);
    EXPECT_TRUE(updater.updateInProgress());
    EXPECT_EQ(updater.applicationShouldTerminate(), SoftwareUpdater::TerminateReply::Now);
    // While a check runs, the answer to a quit request depends on what the driver allows.
    made[0]->mayQuit = false;
    EXPECT_EQ(updater.applicationShouldTerminate(), SoftwareUpdater::TerminateReply::Cancel);
    QPointer<UpdateDriver> driver = made[0];
    made[0]->finish();
    EXPECT_EQ(updater.updateDriver(), nullptr);
    // finish() is still executing on the driver when the updater handles the notice, so deleting
    // it there would destroy an object in use. The updater lets go of it at once and the deletion
    // follows in drain().
    EXPECT_FALSE(driver.isNull()); // not inside its own notice
    drain();
    EXPECT_TRUE(driver.isNull());
}

} // namespace
} // namespace hrl
