// HRL Restarter with real processes: it opens the bundle again once the process it waits
// for has gone, exactly once, never while that process runs, and never waits on nonsense.
#include "TestEnvironment.h"

#include "platform/bundles/Bundle.h"
#include "system/RestarterLaunch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

namespace hrl {
namespace {

// The path contains spaces; QProcess takes the program apart from its arguments, so it needs no
// quoting.
const QString kRestarter = QStringLiteral(HRL_TEST_BUNDLE_DIR "/Contents/Resources/HRL Restarter.app/Contents/MacOS/HRL Restarter");

// A bundle whose executable appends one line to a marker file each time it is started,
// telling whether descriptor 7 was open in it.
class MarkerBundle {
public:
    // Writes the least a launch needs: an Info.plist that names the executable and a shell script
    // under that name. Without the execute permission set at the end the script could not be
    // started.
    MarkerBundle() {
        const QString contents = dir.filePath("Marked.app/Contents");
        QDir().mkpath(contents + "/MacOS");
        QFile info(contents + "/Info.plist");
        info.open(QIODevice::WriteOnly);
        info.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleExecutable</key><string>marker</string></dict></plist>\n");
        info.close();
        QFile script(contents + "/MacOS/marker");
        script.open(QIODevice::WriteOnly);
        // The shell looks itself up under /proc by its own pid, so the check needs Linux. The
        // output is appended, so a second launch shows as a second line instead of overwriting the
        // first.
        script.write(QStringLiteral("#!/bin/sh\nif [ -e /proc/$$/fd/7 ]; then echo fd7-open; else echo started; fi >> '%1'\n")
                         .arg(markerPath())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir.filePath("Marked.app"); }
    QString markerPath() const { return dir.filePath("marker.txt"); }
    // A missing file gives an empty list, which means that the program has not been started yet.
    QStringList lines() const {
        QFile f(markerPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Waits up to `ms` for the first line; the time it took, or -1.
    qint64 waitForMarker(int ms) const {
        // Looks every 5 ms. A time of 0 is a success too, so callers compare with >= 0 and do not
        // test for truth.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() <= ms) {
            if (!lines().isEmpty())
                return t.elapsed();
            QThread::msleep(5);
        }
        return -1;
    }

    QTemporaryDir dir;
};


TEST(Restarter, ParentAlreadyGoneRelaunchesOnceAtOnce) {
    MarkerBundle bundle;
    QProcess restarter;
    QProcess ended;
    // Running a short program to its end yields a pid that was really in use and whose process has
    // gone.
    ended.start("/bin/true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(5000));
    restarter.start(kRestarter, {bundle.path(), QString::number(pid)});
    ASSERT_TRUE(restarter.waitForFinished(2000)) << "it must not wait for a process that has gone";
    EXPECT_EQ(restarter.exitCode(), 0) << restarter.readAllStandardError().toStdString();
    EXPECT_GE(bundle.waitForMarker(1000), 0);
    // Leaves time for a second launch to show up; checked at the first line, "once" would prove
    // little.
    QThread::msleep(200);
    EXPECT_EQ(bundle.lines(), QStringList{"started"});
}

// The restarter started as a child, and started on its own (adopted by the init process at
// once: its parent being pid 1 says nothing about the application).
class RestarterWaits : public ::testing::TestWithParam<bool> {};

TEST_P(RestarterWaits, ForAProcessLivingTwoSecondsThenRelaunchesWithinHalfASecond) {
    const bool detached = GetParam();
    MarkerBundle bundle;
    QProcess parent;
    // The process to wait for lives two seconds. The marker is checked after about 1.7 s, while it
    // should still be running, and again once it has ended.
    parent.start("/bin/sleep", {"2"});
    ASSERT_TRUE(parent.waitForStarted());
    const QStringList args{bundle.path(), QString::number(parent.processId())};
    QProcess restarter;
    // A detached start leaves the QProcess object unused, so the exit status can be checked only
    // for the child.
    if (detached)
        ASSERT_TRUE(QProcess::startDetached(kRestarter, args));
    else
        restarter.start(kRestarter, args);
    QThread::msleep(1700);
    EXPECT_TRUE(bundle.lines().isEmpty()) << "relaunched while the process still ran";
    ASSERT_TRUE(parent.waitForFinished(5000));
    // The half second is counted from the moment the sleep is known to have ended.
    const qint64 after = bundle.waitForMarker(500);
    EXPECT_GE(after, 0) << "no relaunch within 0.5 s of the process's end";
    // Time for an unwanted second launch to add its line.
    QThread::msleep(600);
    EXPECT_EQ(bundle.lines(), QStringList{"started"});
    if (!detached) {
        ASSERT_TRUE(restarter.waitForFinished(2000));
        EXPECT_EQ(restarter.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(restarter.exitCode(), 0);
    }
}

// Names the two runs "Child" and "Detached" in the test output instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(StartedAs, RestarterWaits, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Detached" : "Child"; });

TEST(Restarter, ArgumentsItCannotUseNeverMakeItHang) {
    struct Row {
        QStringList args; // the bundle path is put first where there is one
        bool relaunches;
    };
    // Without both arguments nothing is launched. With a bundle and a pid that cannot be waited
    // for, the bundle is opened without waiting; the last number is too large even for 64 bits.
    const Row rows[] = {
        {{}, false},
        {{"bundle"}, false},
        {{"bundle", "abc"}, true},
        {{"bundle", "0"}, true},
        {{"bundle", "-42"}, true},
        {{"bundle", "99999999999999999999"}, true},
    };
    for (const Row& r : rows) {
        MarkerBundle bundle;
        QStringList args = r.args;
        // "bundle" only marks the place of the real path, which differs for each row. The empty
        // row has no first element to replace.
        if (!args.isEmpty())
            args[0] = bundle.path();
        QProcess restarter;
        restarter.start(kRestarter, args);
        ASSERT_TRUE(restarter.waitForFinished(3000)) << args.join(' ').toStdString();
        EXPECT_EQ(restarter.exitCode() == 0, r.relaunches) << args.join(' ').toStdString();
        // A launch gets up to a second to show. Where none is expected the whole wait is always
        // spent, so it is kept to 100 ms.
        EXPECT_EQ(bundle.waitForMarker(r.relaunches ? 1000 : 100) >= 0, r.relaunches) << args.join(' ').toStdString();
    }
}

TEST(Restarter, AFailedLaunchIsReportedWithANonZeroStatus) {
    // An empty directory has no Info.plist to name an executable, so the message must mention the
    // key that was looked for. The pid "0" keeps the restarter from waiting first.
    QTemporaryDir notABundle;
    QProcess restarter;
    restarter.start(kRestarter, {notABundle.path(), "0"});
    ASSERT_TRUE(restarter.waitForFinished(3000));
    EXPECT_NE(restarter.exitCode(), 0);
    EXPECT_TRUE(restarter.readAllStandardError().contains("CFBundleExecutable"));

    // A bundle whose executable cannot be run.
    MarkerBundle bundle;
    // The script is still there and still named by the Info.plist but may not be executed, so the
    // failure comes from the start itself and not from reading the bundle.
    QFile::setPermissions(bundle.path() + "/Contents/MacOS/marker", QFile::ReadOwner);
    restarter.start(kRestarter, {bundle.path(), "0"});
    ASSERT_TRUE(restarter.waitForFinished(3000));
    EXPECT_NE(restarter.exitCode(), 0);
    EXPECT_TRUE(restarter.readAllStandardError().contains("cannot start"));
}

TEST(Restarter, DescriptorsOfItsStarterDoNotReachTheRelaunchedProgram) {
    MarkerBundle bundle;
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    QProcess restarter;
    // Runs in the child before the restarter replaces it, so descriptor 7 is opened there and not
    // in the test. A copy made by dup2 is not closed on exec, so the restarter does inherit it.
    restarter.setChildProcessModifier([fd = pipe[0]] { ::dup2(fd, 7); });
    restarter.start(kRestarter, {bundle.path(), "0"});
    ASSERT_TRUE(restarter.waitForFinished(3000));
    ::close(pipe[0]);
    ::close(pipe[1]);
    ASSERT_GE(bundle.waitForMarker(1000), 0);
    // With the descriptor passed on, the script would have written "fd7-open" instead.
    EXPECT_EQ(bundle.lines(), QStringList{"started"});
}

TEST(RestarterLaunch, StartsTheBundlesRestarterOrSaysWhyNot) {
    MarkerBundle bundle;
    QString error;
    // The bundle has no restarter inside yet, so the call must fail and name what it could not
    // start.
    EXPECT_FALSE(startRestarter(Bundle(bundle.path()), 0, &error));
    EXPECT_TRUE(error.contains("HRL Restarter")) << error.toStdString();

    const QString inside = bundle.path() + "/Contents/Resources/HRL Restarter.app/Contents/MacOS";
    QDir().mkpath(inside);
    // The link puts the real restarter where the bundle is expected to hold it, so the same call
    // can now succeed.
    ASSERT_TRUE(QFile::link(kRestarter, inside + "/HRL Restarter"));
    QProcess parent;
    parent.start("/bin/sleep", {"0.5"});
    ASSERT_TRUE(parent.waitForStarted());
    ASSERT_TRUE(startRestarter(Bundle(bundle.path()), parent.processId(), &error)) << error.toStdString();
    // The sleep lasts half a second, so the call has to return before the relaunch and the marker
    // must still be missing.
    EXPECT_TRUE(bundle.lines().isEmpty());
    ASSERT_TRUE(parent.waitForFinished(3000));
    EXPECT_GE(bundle.waitForMarker(1000), 0);
}

} // namespace
} // namespace hrl
