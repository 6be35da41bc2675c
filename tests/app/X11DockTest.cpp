// The taskbar side of the program under a real X server and window manager: agent mode's
// skip-taskbar states and the icon windows carry. X11DockSession runs this program again
// inside a private Xvfb with openbox, with the X11Dock probes only.
#include "X11TestSession.h"

#include "app/AppController.h"
#include "app/ApplicationServices.h"
#include "app/DockMenuController.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/dbus/StatusItem.h"
#include "platform/dbus/TrayTextImage.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"
#include "platform/windows/WindowSystem.h"
#include "system/ActivationPolicy.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace hrl {
namespace {

// Marks the inner run: the outer test passes this name to the session helper, and the fixture
// skips its tests unless the helper finds it.
constexpr const char* kSessionVariable = "HRL_X11_DOCK_SESSION";

TEST(X11DockSession, TaskbarStatesAndIconUnderXvfbAndOpenbox) {
    // The dot in the filter matters: "X11Dock.*" matches the fixture's tests but not
    // X11DockSession, so the inner run cannot start another session.
    test::expectInnerTestsPassInX11Session(QStringLiteral("X11Dock.*"), kSessionVariable);
}

// ---- Inside the session ----

bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    // The condition is tested before the clock is looked at, so it runs at least once and one that
    // already holds returns at once. The limit is checked only between calls, so a slow condition
    // can overrun `ms`.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        // Qt's events have to be handled while waiting, or this program's own windows would never
        // be mapped or repainted. The short sleep keeps the loop from spinning when nothing is
        // pending.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

QString output(const QString& program, const QStringList& args) {
    // Blocks for up to ten seconds without handling events. A program that cannot start, or prints
    // nothing, gives an empty string, which skips() and viewable() read as false. Error output is
    // not included.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}
QString windowId(const QWidget& w) {
    // winId() makes the native window if there is none yet. The tools take the id in hexadecimal:
    // 20971527 becomes 0x1400007.
    return QStringLiteral("0x") + QString::number(w.winId(), 16);
}
QString state(const QWidget& w) {
    // Asked through a separate X client, so the answer is what the server holds and not what Qt
    // remembers.
    return output(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), windowId(w), QStringLiteral("_NET_WM_STATE")});
}
bool skips(const QWidget& w) {
    // Both states are needed for true, so `!skips` already holds once either of them is gone.
    const QString s = state(w);
    return s.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")) &&
           s.contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER"));
}
bool viewable(const QWidget& w) {
    // X reports IsViewable only when the window and all its ancestors are mapped, including a
    // frame put around it by the window manager.
    return output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId(w)})
        .contains(QLatin1String("IsViewable"));
}

// Stands in for the running application: it is always active, and requests to activate or to leave
// a loop do nothing. A forced termination aborts, so it cannot pass unnoticed.
struct Services : ApplicationServices {
    bool isActive() const override { return true; }
    void activateIgnoringOtherApps() override {}
    void abortModal() override {}
    void quitEventLoop() override {}
    void forceTerminate() override { std::abort(); }
};

class X11Dock : public ::testing::Test {
protected:
    // googletest calls TearDown even after a skip or a failed assertion here, so TearDown must
    // cope with a setup that stopped halfway.
    void SetUp() override {
        if (!test::inX11Session(kSessionVariable))
            GTEST_SKIP() << "runs inside X11DockSession";
        ASSERT_TRUE(windowSystem().hasWindowManagement());
        // The global borrows the fixture's member; TearDown clears it before that member is
        // destroyed.
        gPreferences = &prefs;
    }
    void TearDown() override {
        // The policy outlives a single test, so it is put back for the next one.
        setActivationPolicy(ActivationPolicy::Regular);
        gPreferences = nullptr;
    }
    // The window has to be viewable before its states are read. A failed ASSERT leaves only this
    // helper; the calling test goes on with the failure recorded.
    void showAndWait(QWidget& w) {
        w.resize(200, 100);
        w.show();
        ASSERT_TRUE(waitFor([&w] { return viewable(w); }, 10000)) << qPrintable(state(w));
    }
    // The order of these three members counts: `defaults` is built on the folder's path and
    // `prefs` on `defaults`, and they are destroyed in reverse.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
};

TEST_F(X11Dock, HidingTheIconTakesEveryWindowOutOfTheTaskbar) {
    prefs.setBool(key::ShowClocksInMenuBar, true);
    Services services;
    AppController controller(services, {});
    int notices = 0;
    NotificationCenter::defaultCenter().addObserver(this, QString(msg::DockIconVisibilityChanged),
                                                    QString(msg::Object),
                                                    [&notices](const Notification&) { ++notices; });
    QMainWindow mapped;
    mapped.menuBar()->addMenu(QStringLiteral("File"));
    QWidget palette; // a window that stays out of the taskbar by its own wish
    showAndWait(mapped);
    showAndWait(palette);
    // windowHandle() is null until the native window exists, so this comes after the window was
    // shown. The window manager answers later, hence the wait that follows.
    windowSystem().setSkipTaskbar(palette.windowHandle(), true);
    ASSERT_TRUE(waitFor([&] { return skips(palette); }));
    EXPECT_FALSE(skips(mapped)) << qPrintable(state(mapped));

    // As the Preferences switch does it: the policy, then the delegate.
    setActivationPolicy(ActivationPolicy::Accessory);
    controller.setApplicationIconInDockIsVisible(false);
    EXPECT_TRUE(waitFor([&] { return skips(mapped); })) << qPrintable(state(mapped));
    EXPECT_FALSE(mapped.menuBar()->isVisible());
    // Created only after the policy changed, unlike `mapped`, which had to be changed while on
    // screen.
    QWidget later;
    showAndWait(later);
    // Already when the window manager took it.
    EXPECT_TRUE(skips(later)) << qPrintable(state(later));
    // Shown again, with a fresh native window.
    later.hide();
    later.setWindowFlags(later.windowFlags() | Qt::FramelessWindowHint);
    showAndWait(later);
    // The same X window mapped again: the window manager may clear the old mapping's states
    // after the new ones were written; the program tells it again once the window is mapped.
    EXPECT_TRUE(waitFor([&] { return skips(later); })) << qPrintable(state(later));

    setActivationPolicy(ActivationPolicy::Regular);
    controller.setApplicationIconInDockIsVisible(true);
    // Waits for both windows, as the window manager handles each request in its own time.
    EXPECT_TRUE(waitFor([&] { return !skips(mapped) && !skips(later); }))
        << qPrintable(state(mapped)) << qPrintable(state(later));
    EXPECT_TRUE(mapped.menuBar()->isVisible());
    // Read after the other windows have changed back, so restoring them must not have cleared the
    // state `palette` asked for itself.
    EXPECT_TRUE(skips(palette)) << "its own wish stays";
    QWidget regular;
    showAndWait(regular);
    EXPECT_FALSE(skips(regular));
    // The windows shown in between must not add notices; only the two switches count.
    EXPECT_EQ(notices, 2) << "one notice each way";
    // The observer's lambda holds a reference to the local `notices`, so it has to go before this
    // function returns.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// The client windows the window manager lists for process `pid`.
QStringList clientsOf(qint64 pid) {
    QStringList ids;
    const QString list = output(QStringLiteral("xprop"),
                                {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
    // xprop prints the list as "... window id # 0x1400007, 0x1600003", so the ids are what follows
    // the '#', split at commas. Without a '#' the property is absent or xprop gave nothing, and
    // the list stays empty.
    const qsizetype hash = list.indexOf(u'#');
    if (hash < 0)
        return ids;
    for (QString id : list.mid(hash + 1).split(u',', Qt::SkipEmptyParts)) {
        id = id.trimmed();
        const QString owner = output(QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID")});
        // The "= " is part of the match, so that process 12 is not found in "= 312".
        if (owner.trimmed().endsWith(QStringLiteral("= %1").arg(pid)))
            ids << id;
    }
    return ids;
}

// The program started under a home of its own with these settings; the Info.plist overlay
// hides its icon when `hidden`. Ended (and waited for) when this goes.
class ProgramRun {
public:
    // Everything the program reads at startup is written before it is started: the folders, the
    // settings and, if wanted, the overlay. The settings file carries the same domain name as the
    // fixture's `defaults` but lies in this object's own home.
    ProgramRun(const Dict& settings, bool hidden, bool withSessionBus = true) {
        const QString config = m_home.filePath(QStringLiteral(".config"));
        QDir().mkpath(config);
        QDir().mkpath(m_home.filePath(QStringLiteral("runtime")));
        // The XDG rules want the runtime folder open to its owner alone, mode 0700.
        QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_written = plist::writeFile(config + QStringLiteral("/com.vellora.Horalith4.plist"), settings);
        if (hidden) {
            QDir().mkpath(config + QStringLiteral("/Vellora/Horalith4"));
            plist::writeFile(config + QStringLiteral("/Vellora/Horalith4/Info.plist"),
                             Dict{{"NSUIElement", "1"}});
        }
        // Starts from the full environment, so the session's DISPLAY reaches the program; only
        // what would tie it to the real home or to the test run is replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("runtime")));
        env.remove(QString::fromLatin1(kSessionVariable));
        // An address no client can connect to. Merely removing the variable would not do, as D-Bus
        // libraries then look for a bus in other ways.
        if (!withSessionBus)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        m_program.setProcessEnvironment(env);
        // Merged, so output() carries warnings as well as normal output into the failure messages.
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        m_program.start(QStringLiteral(HRL_EXECUTABLE), {});
        m_program.waitForStarted(10000);
    }
    ~ProgramRun() {
        // The program is asked to end first and killed after ten seconds. It must be gone before
        // `m_home` is removed; `m_home` is declared before `m_program` and so destroyed after it.
        m_program.terminate();
        if (!m_program.waitForFinished(10000)) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }
    // The settings file was written and the program runs.
    bool started() const { return m_written && m_program.processId() > 0; }
    // 0 while no process runs, which is how started() notices a failed start.
    qint64 pid() const { return m_program.processId(); }
    // Takes what has arrived since the last call, so a second call does not repeat it.
    std::string output() { return m_program.readAll().toStdString(); }

private:
    QTemporaryDir m_home;
    QProcess m_program;
    bool m_written = false;
};

TEST_F(X11Dock, TheProgramStartsAsTheInfoPlistSays) {
    // Each pass gets its own ProgramRun, so the first program has ended and its home is gone
    // before the next starts.
    for (bool hidden : {true, false}) {
        ProgramRun program(Dict{{"SLAAccepted", true},
                                {"CheckForUpdatesAlertShown", true},
                                {"ShowPaneWindow", true},
                                {"ShowPalette", false},
                                {"AlwaysShowPaletteAtStartup", false},
                                {"ShowClocksInMenuBar", false},
                                {"AllowHideIconAndStatusItem", true},
                                {"HideDockIcon", hidden}},
                           hidden);
        ASSERT_TRUE(program.started());
        QStringList windows;
        // The condition also stores what it found: `windows` keeps the first list that was not
        // empty, and the loop below checks those ids.
        EXPECT_TRUE(waitFor([&] { return !(windows = clientsOf(program.pid())).isEmpty(); }, 15000))
            << program.output();
        // As the window manager first saw it.
        for (const QString& id : windows) {
            const QString s = output(QStringLiteral("xprop"),
                                     {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
            // Compared with `hidden` instead of tested for true, so one line covers both passes:
            // the state must be there with the icon hidden and missing with it shown.
            EXPECT_EQ(s.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")), hidden)
                << qPrintable(s);
        }
    }
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // `false` lets the server create the atom if nobody has named it yet. The caller owns an xcb
    // reply and releases it with free(), which accepts null.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

xcb_connection_t* x11Connection() {
    // The connection belongs to Qt and must not be closed here. It exists only on the xcb
    // platform, which the private session provides.
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// The process that set `window`'s _NET_WM_PID; 0 when none did.
qint64 windowPid(xcb_window_t window) {
    xcb_connection_t* c = x11Connection();
    // At most one 32-bit value is requested. A window that vanished in the meantime gives a null
    // reply and ends as 0, like one without the property.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, false, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1), nullptr);
    qint64 pid = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        pid = *static_cast<const quint32*>(xcb_get_property_value(r));
    std::free(r);
    return pid;
}

// Every window under `parent`, with the parent of each.
void windowTree(xcb_window_t parent, QList<std::pair<xcb_window_t, xcb_window_t>>& out) {
    xcb_connection_t* c = x11Connection();
    // Goes down depth first, adding each window before its own children. Windows can vanish during
    // the walk; the subtree of such a window is left out.
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr);
    if (!r)
        return;
    const xcb_window_t* children = xcb_query_tree_children(r);
    const int count = xcb_query_tree_children_length(r);
    for (int i = 0; i < count; ++i) {
        out.append({children[i], parent});
        windowTree(children[i], out);
    }
    std::free(r);
}

// A viewable window of process `pid` held inside a window of process `host` (a tray's
// embedding), or nothing.
bool embeddedIn(qint64 pid, qint64 host) {
    xcb_connection_t* c = x11Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    QList<std::pair<xcb_window_t, xcb_window_t>> tree;
    windowTree(root, tree);
    // Maps each window to its parent for the climb below. The root has no entry, so a lookup past
    // it gives 0 and ends the loop.
    QHash<xcb_window_t, xcb_window_t> parents;
    for (const auto& [window, parent] : tree)
        parents.insert(window, parent);
    for (const auto& [window, parent] : tree) {
        if (windowPid(window) != pid)
            continue;
        // An icon window that exists but is not on screen does not count as embedded.
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable)
            continue;
        // Climbs all the way up because a tray may put wrappers of its own around the icon. With
        // root > panel > wrapper > icon and no process id on the wrapper, the first step finds 0
        // and the second finds the host.
        for (xcb_window_t up = parent; up && up != root; up = parents.value(up))
            if (windowPid(up) == host)
                return true;
    }
    return false;
}

bool systemTrayRuns() {
    xcb_connection_t* c = x11Connection();
    // Under the system tray protocol, the tray of screen 0 is whoever owns this selection; no
    // owner means no tray.
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, atom(c, "_NET_SYSTEM_TRAY_S0")), nullptr);
    const bool owned = r && r->owner != XCB_WINDOW_NONE;
    std::free(r);
    return owned;
}

// A panel with only a system tray (the tray protocol of X11 hosts without a status notifier
// watcher), its icons 24 pixels square; it stops with the object.
class TrayPanel {
public:
    // googletest's ASSERT macros cannot be used in a constructor, so a missing tint2 or a tray
    // that never appears is noted in `m_error` for the test to assert on.
    TrayPanel() {
        const QString tint2 = QStandardPaths::findExecutable(QStringLiteral("tint2"));
        if (tint2.isEmpty()) {
            m_error = "tint2 is not installed (scripts/deps)";
            return;
        }
        QFile rc(m_dir.filePath(QStringLiteral("tint2rc")));
        if (!rc.open(QIODevice::WriteOnly))
            return;
        rc.write("panel_items = S\npanel_size = 100% 32\npanel_position = bottom center horizontal\n"
                 "systray_padding = 0 4 2\nsystray_icon_size = 24\n");
        // Closed before the start, so that the whole text is on disk when tint2 reads it.
        rc.close();
        m_panel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_panel.start(tint2, {QStringLiteral("-c"), rc.fileName()});
        // A started process is not yet a tray. Waiting for the selection's owner means the program
        // under test finds one already running.
        if (!m_panel.waitForStarted(10000) || !waitFor(systemTrayRuns, 10000))
            m_error = "tint2 took no system tray";
    }
    ~TrayPanel() {
        // Also runs when tint2 was never started; these calls then do nothing and return at once.
        m_panel.terminate();
        if (!m_panel.waitForFinished(5000))
            m_panel.kill();
        m_panel.waitForFinished();
    }
    const char* error() const { return m_error; }
    qint64 pid() const { return m_panel.processId(); }

private:
    QTemporaryDir m_dir;
    QProcess m_panel;
    const char* m_error = nullptr;
};

TEST_F(X11Dock, WithTheIconHiddenTheStatusItemIsTheWayIn) {
    TrayPanel panel;
    ASSERT_EQ(panel.error(), nullptr) << panel.error();

    // Menu-bar clocks off, and the icon and the status item may not both be hidden.
    const Dict settings{{"SLAAccepted", true},
                        {"CheckForUpdatesAlertShown", true},
                        {"ShowPaneWindow", false},
                        {"ShowPalette", false},
                        {"AlwaysShowPaletteAtStartup", false},
                        {"ShowClocksInMenuBar", false},
                        {"AllowHideIconAndStatusItem", false},
                        {"HideDockIcon", true}};
    {
        // Run without a session bus, so the status item has to use the classic X11 tray, the only
        // kind this panel offers. The enclosing braces end this program before the next one
        // starts.
        ProgramRun program(settings, true, false);
        ASSERT_TRUE(program.started());
        EXPECT_TRUE(waitFor([&] { return embeddedIn(program.pid(), panel.pid()); }, 15000))
            << program.output();
    }
    // Allowed to hide both, the program shows nothing in the tray.
    {
        Dict allowed = settings;
        // insert() replaces the value under the same key in the copy; the other settings stay
        // equal, so this one alone explains a different result.
        allowed.insert("AllowHideIconAndStatusItem", true);
        ProgramRun program(allowed, true, false);
        ASSERT_TRUE(program.started());
        // Absence can only be watched for a while: when the test passes, this takes the full three
        // seconds.
        EXPECT_FALSE(waitFor([&] { return embeddedIn(program.pid(), panel.pid()); }, 3000))
            << program.output();
    }
}

// The pixels of a window as the X server holds them.
QImage windowImage(xcb_window_t window) {
    xcb_connection_t* c = x11Connection();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!g)
        return {};
    const int w = g->width, h = g->height;
    std::free(g);
    // The server refuses the request for a window that is not viewable, which gives a null reply
    // and so an empty image.
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(w), uint16_t(h), ~0u),
        nullptr);
    QImage image;
    // Expects four bytes per pixel, so 24 x 24 needs 2304. QImage merely borrows the reply's
    // buffer, and the copy lets it outlive the free() that follows.
    if (r && xcb_get_image_data_length(r) >= w * h * 4)
        image = QImage(xcb_get_image_data(r), w, h, QImage::Format_RGB32).copy();
    std::free(r);
    return image;
}

// The dark pixels (the digits on their light plate, the panel's edge left out), cropped to
// where they are and set on a 16 x 16 grid: a host that draws the icon a little smaller or
// off centre still compares.
QSet<QPoint> ink(const QImage& image) {
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(255);
    QRect inked;
    // Leaves out two pixels on each side. For an empty image, as windowImage() returns on failure,
    // the loops do not run and the result is an empty set.
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < image.width() - 2; ++x)
            if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 110) {
                mask.setPixel(x, y, 0);
                // Grows the rectangle to take in each dark pixel; it ends as the bounds of all of
                // them.
                inked |= QRect(x, y, 1, 1);
            }
    QSet<QPoint> grid;
    if (inked.isEmpty())
        return grid;
    // Cropping removes the offset and stretching removes the size, proportions included, so only
    // the shape is left to compare. Smooth scaling makes greys, which the loop below splits at
    // half.
    const QImage scaled = mask.copy(inked).scaled(16, 16, Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qGray(scaled.pixel(x, y)) < 128)
                grid.insert(QPoint(x, y));
    return grid;
}

// How much two inks overlap: shared cells over all cells inked in either.
double overlap(const QSet<QPoint>& a, const QSet<QPoint>& b) {
    // intersect() changes the set it is called on, hence the copy. With 50 and 60 cells, 40 of
    // them shared, `either` is 70 and the result about 0.57.
    const qsizetype both = QSet<QPoint>(a).intersect(b).size();
    const qsizetype either = a.size() + b.size() - both;
    // Two empty sets give 0 and not 1, so an icon that could not be read never passes for a match.
    return either ? double(both) / double(either) : 0;
}

TEST_F(X11Dock, TheClassicTrayShowsTheTimeInTheIcon) {
    TrayPanel panel;
    ASSERT_EQ(panel.error(), nullptr) << panel.error();
    StatusItem item(QDBusConnection(QStringLiteral("none")), true); // no bus: the classic tray
    item.setImage(QImage(11, 10, QImage::Format_ARGB32)); // the label, replaced here
    item.setTitle(QStringLiteral("10:42"));
    item.setIconText(QStringLiteral("10:42"));
    item.show();
    ASSERT_EQ(item.presentation(), StatusItem::Presentation::TrayIcon);
    EXPECT_TRUE(item.drawsTextInIcon());
    // Qt's class for the classic tray icon is private, so its widget is found by class name among
    // the top-level ones. Null until it is visible.
    const auto iconWindow = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QLatin1String(w->metaObject()->className()) == "QSystemTrayIconSys" &&
                w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_TRUE(waitFor([&] { return iconWindow() && embeddedIn(QCoreApplication::applicationPid(),
                                                                 panel.pid()); },
                        10000));
    // Taken only once the icon sits in the panel, so the reference pictures are drawn at the size
    // it has there.
    const QSize side = iconWindow()->size();
    ASSERT_GE(side.height(), 16);
    QFont bold = QGuiApplication::font();
    bold.setBold(true);
    const QSet<QPoint> time = ink(trayTextImage(QStringLiteral("10:42"), side, bold));
    const QSet<QPoint> other = ink(trayTextImage(QStringLiteral("07:15"), side, bold));
    // More than 40 of the 256 cells must be inked, so the comparison rests on real digits and not
    // on a few specks.
    ASSERT_GT(time.size(), 40);
    // Read back from the tray's window: the digits of the time, not of another time.
    QSet<QPoint> shown;
    ASSERT_TRUE(waitFor(
        [&] {
            // The widget is looked up again on each try, in case it was not ready or has been
            // replaced. `shown` lives outside the lambda for the failure message and the last
            // check.
            const QWidget* icon = iconWindow();
            shown = icon ? ink(windowImage(xcb_window_t(icon->winId()))) : QSet<QPoint>();
            return overlap(shown, time) > 0.75;
        },
        10000))
        << overlap(shown, time);
    // The gap between 0.6 and 0.75 keeps the two verdicts apart: the picture must be clearly the
    // right time and clearly not the other.
    EXPECT_LT(overlap(shown, other), 0.6) << "a different time reads the same";
}

// The icon property of a window as the X server holds it: width, height, ARGB pixels.
QImage netWmIcon(const QWidget& w) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const char name[] = "_NET_WM_ICON";
    // `true` asks only for an atom that already exists. The length leaves out the name's closing
    // zero byte.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, true, sizeof name - 1, name), nullptr);
    // The limit counts 32-bit units, not bytes. A 128 x 128 icon needs 2 + 16384 = 16386 of them,
    // far below 1 << 20.
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c,
                               xcb_get_property(c, false, xcb_window_t(w.winId()), atom->atom,
                                                XCB_ATOM_CARDINAL, 0, 1 << 20),
                               nullptr);
    std::free(atom);
    QImage image;
    // Eight bytes hold the width and height, which must be there before they are read. The second
    // length check then makes sure all pixels arrived: 65544 bytes for 128 x 128. Only the first
    // picture in the property is read.
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 8) {
        const auto* v = static_cast<const quint32*>(xcb_get_property_value(r));
        const int width = int(v[0]), height = int(v[1]);
        if (xcb_get_property_value_length(r) >= (2 + width * height) * 4) {
            image = QImage(width, height, QImage::Format_ARGB32);
            // Pixels follow the two sizes row by row: in a picture 128 wide, x 3 and y 1 is
            // v[133].
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.setPixel(x, y, v[2 + y * width + x]);
        }
    }
    std::free(r);
    return image;
}

TEST_F(X11Dock, TheTaskbarIconIsThePictureSet) {
    QWidget window;
    showAndWait(window);
    QImage face(128, 128, QImage::Format_ARGB32);
    face.fill(Qt::transparent);
    {
        // The inner block ends the painter before `face` is handed on or compared.
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        // The partly transparent fill and the smoothed edge bring in alpha values between clear
        // and opaque, so the comparison below also covers how alpha is carried.
        p.setBrush(QColor(20, 120, 200, 217));
        p.drawEllipse(QRect(8, 8, 112, 112));
        p.fillRect(QRect(60, 20, 8, 50), Qt::black);
    }
    WindowIconSink sink;
    sink.setApplicationIconImage(face);
    // An exact comparison, pixel by pixel. The window was shown before the icon was set, so the
    // change has to reach a window already on screen.
    EXPECT_TRUE(waitFor([&] { return netWmIcon(window) == face; }));
    sink.setNormalApplicationIcon();
    EXPECT_TRUE(waitFor([&] {
        const QImage normal = netWmIcon(window);
        // A missing icon also differs from `face`, so the null check is needed to demand that a
        // picture was really put back.
        return !normal.isNull() && normal != face;
    }));
}

} // namespace
} // namespace hrl
