/*
 * Runs chosen tests of this same executable again inside a virtual X server with a window manager,
 * for behaviour the offscreen platform cannot show. The outer test calls
 * expectInnerTestsPassInX11Session(), which starts the child and judges its exit code and output;
 * the inner tests recognise their surroundings with inX11Session(). An environment variable named
 * by the caller marks the child, which also keeps it from starting a further session.
 * closeByWindowManager() is for use within such a session.
 */
#include "X11TestSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace hrl::test {

X11SessionRun runInX11Session(const QString& gtestFilter, const char* variable,
                              const QString& screen) {
    X11SessionRun result;
    for (const char* tool : {"flock", "xvfb-run", "Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            // The first tool not found is named and nothing is started, so the caller can skip.
            result.missing = QString::fromLatin1(tool);
            return result;
        }
    QProcess session;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Marks the child for inX11Session(). The platform is forced to xcb because the child would
    // otherwise inherit the offscreen one.
    env.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    session.setProcessEnvironment(env);
    session.setProcessChannelMode(QProcess::MergedChannels);
    // One session at a time: xvfb-run -a picks its display by looking for a free lock file,
    // so two sessions starting together can pick the same display, and the second then
    // talks to the first one's server.
    const QString lock = QDir::temp().filePath(QStringLiteral("horalith-x11-tests.lock"));
    // flock holds the lock until the whole session ends. The shell receives the executable as $0
    // and the filter as $1, so neither needs quoting. It polls for openbox about 200 times at 0.1
    // second, some 20 seconds, before giving up with code 3, and saves the tests' status before
    // killing openbox so that this is what it returns.
    session.start(
        QStringLiteral("flock"),
        {lock, QStringLiteral("xvfb-run"), QStringLiteral("-a"), QStringLiteral("-s"),
         QStringLiteral("-screen 0 %1 -nolisten tcp").arg(screen), QStringLiteral("sh"),
         QStringLiteral("-c"),
         // Openbox announces itself before it manages new windows: give it a moment.
         QStringLiteral("openbox >/dev/null 2>&1 & n=0; "
                        "until xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; do "
                        "n=$((n+1)); [ $n -gt 200 ] && { echo 'openbox did not start'; exit 3; }; "
                        "sleep 0.1; done; sleep 0.5; \"$0\" --gtest_filter=\"$1\"; s=$?; "
                        "kill $! 2>/dev/null; exit $s"),
         QCoreApplication::applicationFilePath(), gtestFilter});
    // The 240 seconds include any wait for the lock. After a timeout exitCode keeps its initial
    // value, and the output so far is still returned.
    if (!session.waitForFinished(240000)) {
        session.kill();
        session.waitForFinished();
    } else {
        result.exitCode = session.exitCode();
    }
    result.output = QString::fromLocal8Bit(session.readAll());
    return result;
}

void expectInnerTestsPassInX11Session(const QString& gtestFilter, const char* variable) {
    if (inX11Session(variable))
        GTEST_SKIP() << "already inside the session";
    const X11SessionRun run = runInX11Session(gtestFilter, variable);
    if (!run.missing.isEmpty())
        GTEST_SKIP() << qPrintable(run.missing) << " is not installed (scripts/deps)";
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    // Skipped tests also leave exit code 0, so the output is searched to make sure that none was
    // skipped.
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ]")) &&
                !run.output.contains(QLatin1String("SKIPPED")))
        << qPrintable(run.output);
}

// Both are needed: the variable could be set by hand while the application runs on another
// platform.
bool inX11Session(const char* variable) {
    return qEnvironmentVariable(variable) == QLatin1String("1") &&
           QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

bool managedByWindowManager(WId id) {
    QProcess list;
    list.start(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    if (!list.waitForFinished(10000))
        return false;
    // Each line starts with the window id in hex, such as 0x01400007; base 0 makes the conversion
    // honour the 0x prefix.
    for (const QByteArray& line : list.readAllStandardOutput().split('\n'))
        if (QString::fromLatin1(line.split(' ').value(0)).toULongLong(nullptr, 0) == id)
            return true;
    return false;
}

} // namespace

bool closeByWindowManager(const QWidget& window) {
    const WId id = window.winId();
    const QDeadlineTimer deadline(20000);
    // A window is listed only once the window manager has taken it over, and until then it could
    // not be closed by way of it.
    while (!managedByWindowManager(id)) {
        if (deadline.hasExpired())
            return false;
        // A nested event loop rather than a sleep, so that the window keeps handling the events
        // that showing it brings.
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // -i makes wmctrl read the argument as an id instead of a title. Success means the request was
    // sent; the window handles it when the event loop next runs.
    return QProcess::execute(QStringLiteral("wmctrl"),
                             {QStringLiteral("-i"), QStringLiteral("-c"),
                              QStringLiteral("0x") + QString::number(id, 16)}) == 0;
}

} // namespace hrl::test
