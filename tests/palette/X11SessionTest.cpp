// The palette window under a real X server and window manager. X11Session starts a private
// Xvfb (a free display) with openbox and runs this same program's X11Probe tests inside it;
// outside that session the probes skip.
#include "../faces/FaceFixture.h"
#include "RecordingAlerts.h"
#include "RecordingSounds.h"
#include "X11TestSession.h"
#include "model/DefaultsKeys.h"
#include "faces/ClockView.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "palette/DisplayChanges.h"
#include "palette/AnchorWindow.h"
#include "palette/ClocksPalette.h"
#include "palette/GuideWindow.h"
#include "palette/MessageView.h"
#include "palette/OverlayWindow.h"
#include "palette/TransparentContentView.h"
#include "platform/process/NotificationCenter.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/plist/UserDefaults.h"
#include "platform/windows/WindowSystem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Shared by both sides: the outer test hands this name to runInX11Session, and inProbeSession()
// lets the probes run only where its value is 1.
constexpr const char* kProbeVariable = "HRL_X11_PROBE";

TEST(X11Session, PaletteWindowUnderAWindowManager) {
    // Looked up before the session starts, because run() gives back empty text for a program that
    // can't be started and the probes would then fail for an unclear reason.
    for (const char* tool : {"xwininfo", "xdotool", "xrandr", "xcompmgr"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/deps)";
    // The filter names the probe fixtures one by one. A new fixture has to be added here, or its
    // tests only ever skip.
    const test::X11SessionRun run =
        test::runInX11Session(QStringLiteral("X11Probe.*:X11PaletteProbe.*"), kProbeVariable);
    if (!run.missing.isEmpty())
        GTEST_SKIP() << qPrintable(run.missing) << " is not installed (scripts/deps)";
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    // A skipped test still leaves exit code 0, so the output is searched as well; otherwise a
    // session in which no probe ran would count as a pass.
    EXPECT_FALSE(run.output.contains(QLatin1String("SKIPPED"))) << qPrintable(run.output);
}

// Blocks for up to ten seconds without handling Qt events, then returns standard output followed
// by standard error. The exit code isn't looked at, so callers judge by the text or by the effect.
// Input sent through here is handled only when the caller next turns the event loop, usually in
// waitFor().
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// Turns the event loop between looks, since Qt learns of changes on the X server only through
// events. The condition is tested first, so one that already holds returns at once. Time is
// checked between turns only, so a condition that itself runs a program can take longer than ms.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

// The condition never holds, so the full time passes with events still being handled. Meant for
// effects that have no condition to wait for, and for showing that nothing more happens.
void settleFor(int ms) {
    waitFor([] { return false; }, ms);
}

// winId() creates the native window if there is none yet. The number is asked for afresh on each
// call, so a native window made anew is still found.
QString windowId(QWidget& w) {
    return QStringLiteral("0x") + QString::number(w.winId(), 16);
}
QString xprop(QWidget& w, const char* property) {
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), windowId(w), QString::fromLatin1(property)});
}
// Asks the X server instead of Qt: isVisible() is true as soon as show() is called, while
// IsViewable means that the window and its ancestors are mapped.
bool viewable(QWidget& w) {
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId(w)})
        .contains(QLatin1String("IsViewable"));
}

// The platform is checked too, because with the variable set but another Qt platform in use
// winId() would not be an X window that the tools can find.
bool inProbeSession() {
    return qEnvironmentVariable(kProbeVariable) == QLatin1String("1") && QGuiApplication::platformName() == "xcb";
}

// The work area is published once the window manager has finished starting.
bool windowManagerReady() {
    return waitFor(
        [] {
            // Without a property name xprop lists just the properties that are set, so finding
            // both names in the text is enough.
            const QString root = run(QStringLiteral("xprop"), {QStringLiteral("-root")});
            return root.contains(QLatin1String("_NET_SUPPORTING_WM_CHECK")) &&
                   root.contains(QLatin1String("_NET_WORKAREA"));
        },
        20000);
}

// A failed ASSERT leaves this helper only: the calling test is marked as failed but goes on. The
// short wait at the end lets late events, such as a placement by the window manager, arrive before
// the caller reads the geometry.
void showAndWait(QWidget& w) {
    w.show();
    ASSERT_TRUE(waitFor([&w] { return viewable(w); }, 10000))
        << qPrintable(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId(w)}))
        << qPrintable(run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId(w)}));
    settleFor(200);
}

class X11Probe : public ::testing::Test {
protected:
    // A skip or a failed ASSERT in SetUp keeps the test body from running, so outside the session
    // no probe moves the pointer or changes the monitors of the display in use.
    void SetUp() override {
        if (!inProbeSession())
            GTEST_SKIP() << "runs inside X11Session";
        ASSERT_TRUE(windowManagerReady()) << "no window manager";
        ASSERT_TRUE(windowSystem().hasWindowManagement());
    }
};

TEST_F(X11Probe, LevelsDesktopsAndTaskbarReachTheWindowManager) {
    OverlayWindow window(designRect(QRect(100, 100, 200, 40)), false);
    showAndWait(window);
    // Read from the server at each call, so the checks see what was really set on the window and
    // not what the program remembers.
    auto state = [&window] { return xprop(window, "_NET_WM_STATE"); };
    EXPECT_TRUE(waitFor([&] { return state().contains(QLatin1String("_NET_WM_STATE_ABOVE")); }))
        << qPrintable(state());
    EXPECT_TRUE(state().contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")))
        << qPrintable(state());
    EXPECT_TRUE(state().contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER"))) << qPrintable(state());

    window.setNormalLevel();
    // The normal level has no state of its own; it is the absence of both others. One reading is
    // kept in s so that both are judged at the same moment.
    EXPECT_TRUE(waitFor([&] {
        const QString s = state();
        return !s.contains(QLatin1String("_ABOVE")) && !s.contains(QLatin1String("_BELOW"));
    })) << qPrintable(state());
    // Guards against a level change that leaves the window unmapped.
    EXPECT_TRUE(viewable(window));
    window.setDesktopLevel();
    EXPECT_TRUE(waitFor([&] { return state().contains(QLatin1String("_NET_WM_STATE_BELOW")); }))
        << qPrintable(state());
    EXPECT_TRUE(viewable(window));
    EXPECT_TRUE(state().contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")))
        << qPrintable(state());
    window.setFloatingLevel();
    EXPECT_TRUE(waitFor([&] { return state().contains(QLatin1String("_NET_WM_STATE_ABOVE")); }))
        << qPrintable(state());

    auto desktop = [&window] { return xprop(window, "_NET_WM_DESKTOP"); };
    window.setShowOnAllDesktops(true);
    // 4294967295 is 0xFFFFFFFF, which the window manager hints use for a window on all desktops;
    // desktops themselves count from 0.
    EXPECT_TRUE(waitFor([&] { return desktop().contains(QLatin1String("= 4294967295")); }))
        << qPrintable(desktop());
    window.setShowOnAllDesktops(false);
    EXPECT_TRUE(waitFor([&] { return desktop().contains(QLatin1String("= 0")); }))
        << qPrintable(desktop());
    // Shown again after a hide: the window manager is told again.
    window.setShowOnAllDesktops(true);
    // A window manager may drop the state and desktop of a window that is withdrawn, so both have
    // to be set again on the next show. The wait lets the hide go through first; without it the
    // checks could read values left from before.
    window.hide();
    settleFor(200);
    showAndWait(window);
    EXPECT_TRUE(waitFor([&] { return desktop().contains(QLatin1String("= 4294967295")); }))
        << qPrintable(desktop());
    EXPECT_TRUE(state().contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")))
        << qPrintable(state());
}

TEST_F(X11Probe, ATopPanelStopsADrag) {
    QWidget panel(nullptr, Qt::Window | Qt::FramelessWindowHint);
    panel.setGeometry(0, 0, 1280, 24);
    showAndWait(panel);
    // The twelve numbers are the widths reserved at the left, right, top and bottom, then a start
    // and end for each side in the same order. Here 24 pixels are reserved at the top, from x 0 to
    // 1279. The format 32c tells xprop to store them as 32-bit cardinals.
    run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowId(panel), QStringLiteral("-f"),
                                  QStringLiteral("_NET_WM_STRUT_PARTIAL"), QStringLiteral("32c"),
                                  QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                                  QStringLiteral("0, 0, 24, 0, 0, 0, 0, 0, 0, 1279, 0, 0")});
    // The strut reaches Qt by way of the window manager, as a new work area. The drag waits for
    // that, since the expected stop at 24 depends on it.
    ASSERT_TRUE(waitFor([] {
        return QGuiApplication::primaryScreen()->availableGeometry().top() == 24;
    })) << "the panel's strut never reached Qt";

    OverlayWindow window(designRect(QRect(300, 300, 200, 40)), false);
    showAndWait(window);
    ASSERT_EQ(window.geometry().topLeft(), QPoint(300, 300));
    // The press at (320, 310) is 20 right and 10 down from the window's corner. The last move to
    // (350, 5) therefore asks for (330, -5), and the panel turns that into (330, 24).
    run(QStringLiteral("xdotool"),
        {"mousemove", "320", "310", "mousedown", "1", "mousemove", "330", "200", "mousemove", "340",
         "100", "mousemove", "350", "5", "mouseup", "1"});
    // Two waits are needed because isDragged() is also false before the press has been handled;
    // waiting for the end alone could succeed before the drag began.
    ASSERT_TRUE(waitFor([&window] { return window.isDragged(); }));
    ASSERT_TRUE(waitFor([&window] { return !window.isDragged(); }));
    // The top of the window stops at the panel; x follows the pointer.
    EXPECT_EQ(window.geometry().topLeft(), QPoint(330, 24));
    // The frame is checked besides the contents, so a title bar added above the window would be
    // noticed.
    EXPECT_EQ(window.frameGeometry().top(), 24);
}

TEST_F(X11Probe, MonitorChangesReplaceThePaletteOnce) {
    OverlayWindow window(designRect(QRect(100, 100, 200, 40)), false);
    showAndWait(window);
    QStringList replacements;
    // Replacements are only written down, not carried out. The window stays where the test puts it
    // and each call can be counted.
    DisplayChangeFollower follower({[&window] { return window.windowScreenName(); },
                                    [] { return false; },
                                    [&replacements](const QString& s) { replacements << s; }});
    auto monitors = [] { return QGuiApplication::screens().size(); };
    // Two logical monitors of 640 by 800 cut the one screen into halves, the second starting at x
    // 640. The numbers after the slashes are millimetres, and the asterisk makes the left one
    // primary.
    run(QStringLiteral("xrandr"), {"--setmonitor", "*HRL-L", "640/169x800/211+0+0", "screen"});
    run(QStringLiteral("xrandr"), {"--setmonitor", "HRL-R", "640/169x800/211+640+0", "none"});
    ASSERT_TRUE(waitFor([&] { return monitors() == 2; })) << "Qt did not see the monitors";
    // Two commands, and the several screen signals they can cause, should come to a single
    // replacement. The pause gives a late second one time to show up before the count.
    settleFor(300);
    EXPECT_EQ(replacements.size(), 1) << qPrintable(replacements.join(u','));

    // On the right-hand monitor, which then goes away.
    window.move(800, 100);
    ASSERT_TRUE(waitFor([&] { return window.windowScreenName() == QLatin1String("HRL-R"); }))
        << qPrintable(window.windowScreenName());
    // Comes before clear(), so that whatever the follower still records for the first half isn't
    // counted in the second.
    follower.settle();
    replacements.clear();
    run(QStringLiteral("xrandr"), {"--delmonitor", "HRL-R"});
    ASSERT_TRUE(waitFor([&] { return monitors() == 1; }));
    settleFor(300);
    // Comparing the whole list checks the number as well as the target: one replacement, to the
    // screen that is left.
    EXPECT_EQ(replacements, QStringList{QGuiApplication::primaryScreen()->name()});
    // The probes share one X session, so each test that adds monitors has to take them away again.
    run(QStringLiteral("xrandr"), {"--delmonitor", "HRL-L"});
}

// The override doesn't call the base class, so a change of screen is recorded and nothing else
// follows from it.
class RecordingWindow final : public OverlayWindow {
public:
    using OverlayWindow::OverlayWindow;
    QStringList screensChanged;

protected:
    void screenChanged(const QString& name) override { screensChanged << name; }
};

TEST_F(X11Probe, LeavingThePrimaryScreenAsksFirst) {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    // The global points at a local object and has to be cleared before the test returns.
    gPreferences = &prefs;
    prefs.setBool(key::AlwaysShowPaletteOnPrimaryScreen, true);
    QStringList posted;
    // The handler writes to a local list, so it must be removed before the test ends; passing this
    // as the observer is what lets removeObserver(this) find it.
    NotificationCenter::defaultCenter().addObserver(
        this, msg::PalettePreferencesChangedFromPalette, QString(msg::Object),
        [&posted](const Notification& n) {
            posted << n.userInfo.value(QString(msg::PreferenceKey)).string();
        });
    run(QStringLiteral("xrandr"), {"--setmonitor", "*HRL-L", "640/169x800/211+0+0", "screen"});
    run(QStringLiteral("xrandr"), {"--setmonitor", "HRL-R", "640/169x800/211+640+0", "none"});
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }));
    ASSERT_EQ(QGuiApplication::primaryScreen()->name(), QLatin1String("HRL-L"));

    RecordingWindow window(designRect(QRect(100, 100, 200, 40)), false);
    showAndWait(window);
    test::RecordingAlerts alerts;
    alerts.answers = {1, 0}; // Cancel, then Continue
    // While the first alert is up, a press and release on the palette start no second drag end.
    alerts.duringModal = [&window, &alerts] {
        alerts.duringModal = nullptr;
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(10, 10), QPointF(110, 110), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            // sendEvent() calls the window's handlers directly, without the X server, so both
            // events arrive while the alert is still up.
            QApplication::sendEvent(&window, &e);
        }
        // Long enough for a second drag end to appear if the release had started one; it would
        // show as an extra alert in the count below.
        settleFor(400);
    };
    auto dragToTheRight = [&window] {
        // The press is 10 right and 10 down from the corner at (100, 100), so the release at (810,
        // 110) puts the corner at (800, 100), well past x 640 where the right-hand monitor begins.
        run(QStringLiteral("xdotool"), {"mousemove", "110", "110", "mousedown", "1", "mousemove",
                                        "500", "110", "mousemove", "810", "110", "mouseup", "1"});
        ASSERT_TRUE(waitFor([&window] { return window.isDragged(); }));
        ASSERT_TRUE(waitFor([&window] { return !window.isDragged(); }));
        settleFor(200);
    };

    dragToTheRight();
    EXPECT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(100, 100)); // Cancel: back where it started
    EXPECT_TRUE(prefs.boolForKey(key::AlwaysShowPaletteOnPrimaryScreen));
    EXPECT_TRUE(posted.isEmpty());

    // The same press point hits the window again only because Cancel put it back at (100, 100).
    dragToTheRight();
    EXPECT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(800, 100)); // Continue: it stays
    EXPECT_FALSE(prefs.boolForKey(key::AlwaysShowPaletteOnPrimaryScreen));
    // One entry for both drags together: the cancelled one changes nothing and posts nothing, and
    // Continue posts once with the key it switched off.
    EXPECT_EQ(posted, QStringList{QString(key::AlwaysShowPaletteOnPrimaryScreen)});
    // Leaving the primary screen this way doesn't call screenChanged(), unlike the end of an
    // anchored drag in the next test.
    EXPECT_TRUE(window.screensChanged.isEmpty());

    NotificationCenter::defaultCenter().removeObserver(this);
    gPreferences = nullptr;
    run(QStringLiteral("xrandr"), {"--delmonitor", "HRL-R"});
    run(QStringLiteral("xrandr"), {"--delmonitor", "HRL-L"});
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 1; }));
}

// Saves the screen when the session keeps screenshots.
void shoot(const char* name) {
    // The grab is of the whole screen and not of one widget, so the separate anchor, message and
    // guide windows are in the picture too.
    const QString shots = qEnvironmentVariable("HRL_SHOT_DIR");
    if (!shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QLatin1Char('/') + QLatin1String(name));
}

TEST_F(X11Probe, AnAnchoredDragShowsItsWindowsUnmanagedAndSavesTheCorner) {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    gPreferences = &prefs;
    test::RecordingSounds sounds;
    // The same drag is made first without and then with a compositor. The window and hot keys are
    // new in each round, while the preferences and sounds carry on, which is why the sounds are
    // counted after the loop.
    for (bool compositing : {false, true}) {
        QProcess compositor;
        if (compositing) {
            compositor.start(QStringLiteral("xcompmgr"), {});
            ASSERT_TRUE(waitFor([] { return windowSystem().compositorActive(); })) << "compositor not seen";
        }
        RecordingWindow window(designRect(QRect(500, 400, 200, 40)), false);
        // Only hands back key names. The test calls toggleAnchor() and toggleLockAnchor() itself,
        // so no key press is needed.
        struct : AnchorHotKeys {
            QStringList registerPaletteAnchorHotKeys() override { return {QStringLiteral("A"), QStringLiteral("L")}; }
        } keys;
        window.setAnchorHotKeys(&keys);
        showAndWait(window);
        // There is no mouseup here. The button stays down after xdotool ends, so the drag goes on
        // through the checks until the last xdotool call of the round releases it.
        run(QStringLiteral("xdotool"),
            {"mousemove", "510", "410", "mousedown", "1", "mousemove", "300", "300", "mousemove", "200", "200"});
        ASSERT_TRUE(waitFor([&window] { return window.isDragged() && window.messageWindow(); }));
        window.toggleAnchor();
        ASSERT_NE(window.anchorWindow(), nullptr);
        // 20 from the left and from the top: the guides show.
        run(QStringLiteral("xdotool"), {"mousemove", "30", "30"});
        // The pointer holds the window 10 right and 10 down from its corner, so (30, 30) puts it
        // at (20, 20).
        ASSERT_TRUE(waitFor([&window] { return window.pos() == QPoint(20, 20); })) << window.pos().x();
        settleFor(300);
        EXPECT_EQ(window.anchor(), 33);
        for (QWidget* w : {static_cast<QWidget*>(window.anchorWindow()), static_cast<QWidget*>(window.messageWindow()),
                           static_cast<QWidget*>(window.horizontalGuide()),
                           static_cast<QWidget*>(window.verticalGuide())}) {
            // The native window as it is now (Qt makes a translucent one afresh when shown).
            const QString id = QStringLiteral("0x") + QString::number(w->windowHandle()->winId(), 16);
            const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
            EXPECT_TRUE(info.contains(QLatin1String("IsViewable"))) << qPrintable(info);
            // Override redirect keeps the window manager from placing or decorating these windows,
            // so they appear exactly where the drag puts them.
            EXPECT_TRUE(info.contains(QLatin1String("Override Redirect State: yes"))) << qPrintable(info);
        }
        shoot(compositing ? "anchoring-compositor.png" : "anchoring-no-compositor.png");
        window.toggleLockAnchor();
        // This takes the window to (590, 390). With a size of 200 by 40 it is then 590 from the
        // left and 490 from the right, 390 from the top and 370 from the bottom. The bottom right
        // corner is now nearest, so only the lock keeps the anchor unchanged.
        run(QStringLiteral("xdotool"), {"mousemove", "600", "400"});
        ASSERT_TRUE(waitFor([&window] { return window.pos().x() == 590; }));
        settleFor(300);
        EXPECT_EQ(window.anchor(), 33); // locked: the red marker stays in its corner
        shoot(compositing ? "anchoring-locked-compositor.png" : "anchoring-locked-no-compositor.png");
        window.toggleLockAnchor();
        run(QStringLiteral("xdotool"), {"mousemove", "30", "30", "mouseup", "1"});
        ASSERT_TRUE(waitFor([&window] { return !window.isDragged(); }));
        // The helper windows belong to the drag and go with its end; the accessors then give null.
        EXPECT_EQ(window.anchorWindow(), nullptr);
        EXPECT_EQ(window.messageWindow(), nullptr);
        EXPECT_EQ(prefs.integerForKey(key::PaletteAnchor), 33);
        // The offsets are distances from the anchored corner, here the top left, so the window at
        // (20, 20) gives 20 for both.
        EXPECT_EQ(prefs.doubleForKey(key::PaletteHorizontalOffset), 20);
        EXPECT_EQ(prefs.doubleForKey(key::PaletteVerticalOffset), 20);
        EXPECT_EQ(window.screensChanged.size(), 1);
        if (compositing) {
            // The compositor has to be gone, and seen to be gone, before the test ends, because
            // the translucency probe starts by asserting that none is active.
            compositor.terminate();
            compositor.waitForFinished(5000);
            ASSERT_TRUE(waitFor([] { return !windowSystem().compositorActive(); }));
        }
    }
    // Each round pops at the anchoring, at the unlock's move to the nearest corner (bottom
    // right) and at the move back to the top left.
    EXPECT_EQ(sounds.played.size(), 6);
    gPreferences = nullptr;
}

TEST_F(X11Probe, AnotherScreenUnlocksTheAnchorAndTakesTheHint) {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    gPreferences = &prefs;
    // With this off, crossing to the other screen asks nothing; this test sets up no recorded
    // answers for an alert.
    prefs.setBool(key::AlwaysShowPaletteOnPrimaryScreen, false);
    test::RecordingSounds sounds;
    run(QStringLiteral("xrandr"), {"--setmonitor", "*HRL-L", "640/169x800/211+0+0", "screen"});
    run(QStringLiteral("xrandr"), {"--setmonitor", "HRL-R", "640/169x800/211+640+0", "none"});
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 2; }));

    RecordingWindow window(designRect(QRect(100, 100, 200, 40)), false);
    showAndWait(window);
    run(QStringLiteral("xdotool"), {"mousemove", "110", "110", "mousedown", "1", "mousemove", "120", "120"});
    ASSERT_TRUE(waitFor([&window] { return window.isDragged() && window.messageWindow(); }));
    window.toggleAnchor();
    window.toggleLockAnchor();
    ASSERT_EQ(window.anchor(), 33);
    // The left monitor runs from x 0 to 640, so its middle is 320. One pixel is allowed for
    // rounding.
    EXPECT_NEAR(window.messageWindow()->geometry().center().x(), 320, 1);
    EXPECT_EQ(sounds.played.size(), 1);
    // Onto the right-hand screen: the Qt screen follows the move, the next step sees it.
    QProcess move;
    // Started in the background because run() would hold back all events until both moves had been
    // sent. Here the loop handles the first move during the 0.3 seconds, which gives Qt time to
    // assign the new screen before the second move.
    move.start(QStringLiteral("xdotool"), {"mousemove", "900", "120", "sleep", "0.3", "mousemove", "905", "120"});
    ASSERT_TRUE(waitFor([&move] { return move.state() == QProcess::NotRunning; }, 10000));
    ASSERT_TRUE(waitFor([&window] { return !window.lockedAnchor(); })) << qPrintable(window.windowScreenName());
    // Held 10 in from its corner, the window ends at (895, 110). That is 255 from this monitor's
    // left edge and 185 from its right, and close to the top, so the top right corner is nearest.
    EXPECT_EQ(window.anchor(), 36); // the nearest corner there, green
    EXPECT_FALSE(window.anchorWindow()->view()->locked());
    // The 40 by 40 marker sits flush in the corner: 1240 + 40 is 1280, the monitor's right edge.
    EXPECT_EQ(window.anchorWindow()->geometry(), QRect(1240, 0, 40, 40));
    EXPECT_EQ(sounds.played.size(), 2);
    // The hint is centred on the new screen: 640 + 320 is 960.
    EXPECT_NEAR(window.messageWindow()->geometry().center().x(), 960, 1);
    run(QStringLiteral("xdotool"), {"mouseup", "1"});
    ASSERT_TRUE(waitFor([&window] { return !window.isDragged(); }));
    EXPECT_EQ(prefs.integerForKey(key::PaletteAnchor), 36);

    gPreferences = nullptr;
    run(QStringLiteral("xrandr"), {"--delmonitor", "HRL-R"});
    run(QStringLiteral("xrandr"), {"--delmonitor", "HRL-L"});
    ASSERT_TRUE(waitFor([] { return QGuiApplication::screens().size() == 1; }));
}

TEST_F(X11Probe, CompositorMakesTheBackgroundTranslucent) {
    // A window of plain colour behind the palette (a compositor paints its own root).
    QWidget desk(nullptr, Qt::Window | Qt::FramelessWindowHint);
    desk.setGeometry(120, 240, 480, 180);
    desk.setStyleSheet(QStringLiteral("background: #204080"));
    showAndWait(desk);
    OverlayWindow window(designRect(QRect(200, 300, 316, 60)), false);
    window.addCloseBox({}, false);
    window.addScrollers({}, {}, false);
    window.addResize(nullptr, false);
    showAndWait(window);
    // Drawn in full again after a stacking change and a hide.
    window.setNormalLevel();
    window.hide();
    showAndWait(window);
    window.setFloatingLevel();
    // The first grab expects the opaque look, so a compositor still running from elsewhere has to
    // be ruled out here.
    ASSERT_FALSE(windowSystem().compositorActive());
    const QString shots = qEnvironmentVariable("HRL_SHOT_DIR");
    auto grab = [&shots](const char* name) {
        settleFor(400);
        // Taken from the screen, so that the picture holds the blended result and not just what
        // the palette painted.
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (!shots.isEmpty())
            image.save(shots + QLatin1Char('/') + QLatin1String(name));
        return image;
    };
    // The desk reaches from x 120 to 600 and the palette starts at x 200, so one point lies on the
    // palette and the other on bare desk at the same height.
    const QPoint inside(350, 345), beside(180, 345);

    // No compositor: opaque grey (white 1.0 at 0.3 over a mid grey).
    EXPECT_TRUE(window.contentView()->opaqueBackdrop());
    QImage image = grab("palette-no-compositor.png");
    // 0.3 x 255 + 0.7 x 128 is about 166. Red is the telling channel: if the desk's red of 0x20
    // shone through it would be about 99, whereas the desk's blue of 0x80 would give 166 either
    // way.
    EXPECT_NEAR(qRed(image.pixel(inside)), 166, 3);
    EXPECT_NEAR(qBlue(image.pixel(inside)), 166, 3);

    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(waitFor([] { return windowSystem().compositorActive(); })) << "compositor not seen";
    // The window was already on screen when the compositor started, so it has to change over while
    // shown.
    EXPECT_FALSE(window.contentView()->opaqueBackdrop());
    image = grab("palette-compositor.png");
    // With the desk's colour of 0x20, 0x40 and 0x80 the blend comes to about 99, 121 and 166.
    const QRgb below = image.pixel(beside), over = image.pixel(inside);
    EXPECT_EQ(below, qRgb(0x20, 0x40, 0x80));
    // White at 0.3 over the desktop beside it.
    EXPECT_NEAR(qRed(over), 0.3 * 255 + 0.7 * qRed(below), 3);
    EXPECT_NEAR(qGreen(over), 0.3 * 255 + 0.7 * qGreen(below), 3);
    EXPECT_NEAR(qBlue(over), 0.3 * 255 + 0.7 * qBlue(below), 3);

    compositor.terminate();
    compositor.waitForFinished(5000);
    ASSERT_TRUE(waitFor([] { return !windowSystem().compositorActive(); }))
        << "compositor end not seen";
    // The change must also work backwards; a translucent background has nothing to blend it once
    // the compositor is gone.
    EXPECT_TRUE(window.contentView()->opaqueBackdrop());
    image = grab("palette-compositor-stopped.png");
    EXPECT_NEAR(qRed(image.pixel(inside)), 166, 3);
}

// A palette of real faces over a clock list of its own.
class X11PaletteProbe : public test::FaceTest {
protected:
    void SetUp() override {
        if (!inProbeSession())
            GTEST_SKIP() << "runs inside X11Session";
        ASSERT_TRUE(windowManagerReady()) << "no window manager";
    }
    // Reads the clock list and not the faces, so a reorder is checked in the data itself.
    QStringList names() const {
        QStringList out;
        for (qsizetype i = 0; i < list->numClocks(); ++i)
            out << list->clockAtIndex(i).value(field::City).string();
        return out;
    }
    // Runs xdotool while the program goes on handling events (a drag runs its own loop);
    // `watch` looks at every turn.
    void xdotool(const QStringList& args, const std::function<void()>& watch = {}) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        // A process that never started is also NotRunning, so without this check the wait below
        // would succeed at once with no input sent.
        ASSERT_TRUE(p.waitForStarted());
        // The watcher runs before the process state is looked at, so it gets a look even in the
        // turn that finds xdotool finished.
        EXPECT_TRUE(waitFor(
            [&] {
                if (watch)
                    watch();
                return p.state() == QProcess::NotRunning;
            },
            20000));
    }
};

// xdotool takes x and y as separate arguments, so a point becomes two strings that can be joined
// into a longer command.
QStringList coordinates(QPoint p) { return {QString::number(p.x()), QString::number(p.y())}; }

TEST_F(X11PaletteProbe, AClockDraggedOverTheFacesReordersAndOneLetGoOutsidePuffs) {
    QList<Dict> records;
    for (const char* name : {"A", "B", "Longer name C", "D"}) {
        Dict c = utcClock();
        c.insert(field::City, QString::fromLatin1(name));
        records << c;
    }
    clocks(records);
    // Stored before the palette is made, so the frame is there whenever it is read.
    preferences.setString(key::PaletteFrame, QStringLiteral("{{100, 500}, {10, 10}}"));
    ClocksPalette palette(nullptr, list.get(), service.get());
    palette.orderFront();
    showAndWait(palette);
    // The view is looked up by tag at each call, as a reorder or a hidden clock can change which
    // face stands where.
    auto global = [&palette](qint64 tag) {
        const ClockView* v = palette.viewWithTag(tag);
        return QRect(v->mapToGlobal(QPoint(0, 0)), v->size());
    };
    // Both rectangles are taken before the drag, because the faces may move while it goes on. In
    // the command, the small move of 3 pixels comes before the long one, and the sleeps give the
    // program time to handle each step.
    const QRect b = global(1), c = global(2);
    // Ctrl (command) and a press on B's face start its drag; over C's far end it moves on.
    xdotool(QStringList{"mousemove"} + coordinates(b.center()) +
            QStringList{"keydown", "ctrl", "mousedown", "1", "sleep", "0.3", "mousemove"} +
            coordinates(b.center() + QPoint(3, 0)) + QStringList{"sleep", "0.3", "mousemove"} +
            coordinates(QPoint(c.right() - 2, c.center().y())) +
            QStringList{"sleep", "0.5", "mouseup", "1", "keyup", "ctrl", "sleep", "0.3"});
    settleFor(300);
    // B goes from position 1 to 2 and C takes its place; A and D stay where they were.
    EXPECT_EQ(names(), (QStringList{"A", "Longer name C", "B", "D"}));
    EXPECT_EQ(palette.numViews(), 4);
    // No clock counts as dragged once the button is up.
    EXPECT_EQ(palette.draggedClockIndex(), -1);

    // A's face dragged away and let go far below: hidden, with a puff where it was let go.
    const QPoint away = global(0).center() + QPoint(0, 200);
    // Stays true after one sighting, as the puff may be gone again by the time the drag command
    // has finished.
    bool puffed = false;
    auto lookForPuff = [&puffed, away] {
        // The puff is recognised by its traits alone: a visible top-level window with the tooltip
        // flags that covers the point of release.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowFlags().testFlag(Qt::ToolTip) && w->geometry().contains(away))
                puffed = true;
    };
    // The search also runs during the command, since the release is handled while xdotool is still
    // in its closing sleeps.
    xdotool(QStringList{"mousemove"} + coordinates(global(0).center()) +
                QStringList{"keydown", "ctrl", "mousedown", "1", "sleep", "0.3", "mousemove"} +
                coordinates(global(0).center() + QPoint(0, 100)) + QStringList{"sleep", "0.3", "mousemove"} +
                coordinates(away) + QStringList{"sleep", "0.5", "mouseup", "1", "keyup", "ctrl", "sleep", "0.2"},
            lookForPuff);
    // Allows one more second for a puff that appears only after the command has ended.
    waitFor([&] {
        lookForPuff();
        return puffed;
    }, 1000);
    EXPECT_TRUE(puffed);
    // The clock is hidden, not removed: it keeps index 0 in the list while the palette goes from
    // four faces to three.
    EXPECT_FALSE(list->isVisibleAtIndex(0));
    EXPECT_EQ(palette.numViews(), 3);
    palette.close();
}

TEST_F(X11PaletteProbe, ThePointerOverThePaletteFadesItsFacesIn) {
    preferences.setDouble(key::PaletteOpacity, 0.5);
    clocks({utcClock(true), utcClock()});
    preferences.setString(key::PaletteFrame, QStringLiteral("{{300, 500}, {10, 10}}"));
    // The pointer is parked away from the palette before it is shown, so that moving onto it later
    // gives a real enter event.
    run(QStringLiteral("xdotool"), {"mousemove", "1000", "700"});
    ClocksPalette palette(nullptr, list.get(), service.get());
    palette.orderFront();
    showAndWait(palette);
    EXPECT_TRUE(palette.hasTrackingRect());
    EXPECT_FALSE(palette.fadeRunning());
    shoot("fade-pointer-away.png");
    run(QStringLiteral("xdotool"), QStringList{"mousemove"} + coordinates(palette.geometry().center()));
    ASSERT_TRUE(waitFor([&palette] { return palette.fadeRunning(); })) << "no enter event";
    // The fade follows the fixture's time source, so it moves only when stepped. Twenty steps of
    // 0.05 make one second, enough to reach full opacity.
    for (int i = 0; i < 20; ++i)
        time.source.advance(0.05);
    EXPECT_EQ(palette.viewWithTag(0)->opacity(), 1.0);
    settleFor(200);
    shoot("fade-pointer-over.png");
    run(QStringLiteral("xdotool"), {"mousemove", "1000", "700"});
    ASSERT_TRUE(waitFor([&palette] { return palette.fadeRunning(); })) << "no leave event";
    // Forty steps make two seconds, enough for the way back to the stored 0.5. The other face is
    // checked this time, and the fade has to stop by itself.
    for (int i = 0; i < 40; ++i)
        time.source.advance(0.05);
    EXPECT_EQ(palette.viewWithTag(1)->opacity(), 0.5);
    EXPECT_FALSE(palette.fadeRunning());
    palette.close();
}

} // namespace
} // namespace hrl
