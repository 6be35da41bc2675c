// Global hot keys and keyboard layouts in a real X11 session: a private Xvfb with openbox,
// keys typed by xdotool, layouts switched by setxkbmap. The session runs this program again
// inside it on the xcb platform, with the X11Child tests only.
#include "RecordingAlerts.h"
#include "X11TestSession.h"

#include "app/AppController.h"
#include "app/ApplicationServices.h"
#include "app/HotKeyTable.h"
#include "app/PaletteHotKeys.h"
#include "controls/shortcuts/VLKeyCombinationCenter.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/keys/KeyboardLayout.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace hrl {
namespace {

// Only the presence of this variable is tested, so an empty value also counts as being inside the
// session. The outer test hands the name to runInX11Session and every X11Child test looks for it
// in SetUp, so both sides must keep using this constant.
constexpr const char* kChildVariable = "HRL_X11_SESSION_CHILD";

bool inSession() {
    return qEnvironmentVariableIsSet(kChildVariable);
}

// The outer half: it starts the session, lets the X11Child tests run there, and judges them by
// exit code and printed output. A tool that is not installed skips the test instead of failing it.
TEST(X11Session, HotKeysAndLayoutsUnderXvfbAndOpenbox) {
    for (const char* tool : {"xdotool", "setxkbmap"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    if (inSession())
        GTEST_SKIP() << "already inside the session";
    const test::X11SessionRun run = test::runInX11Session(
        QStringLiteral("X11Child.*"), kChildVariable, QStringLiteral("1024x768x24"));
    if (!run.missing.isEmpty())
        GTEST_SKIP() << qPrintable(run.missing) << " is not installed";
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    // Google Test also exits with 0 when tests skip themselves, and each X11Child test does so if
    // it does not find the variable. The output is therefore searched as well: a single SKIPPED
    // fails the outer test.
    EXPECT_TRUE(run.output.contains(QLatin1String("[  PASSED  ]")) &&
                !run.output.contains(QLatin1String("SKIPPED")))
        << qPrintable(run.output);
}

// ---- Inside the session ----

bool waitFor(const std::function<bool()>& done, int ms = 3000) {
    QElapsedTimer timer;
    timer.start();
    // Key presses and layout changes reach the program as events, so they must be processed here
    // or the condition could never come true. The short sleep keeps the loop from using a whole
    // processor.
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asked again after the loop, so a condition that comes true right at the time limit still
    // counts. `done` may thus run many times and must have no side effects.
    return done();
}

// Lets whatever the server sends settle, then tells whether `happened` stayed false.
bool staysFalse(const std::function<bool()>& happened, int ms = 400) {
    // A passing check takes the full `ms`, since only the lapse of time shows that nothing came.
    return !waitFor(happened, ms);
}

// Blocks until the program has ended. The assertion leaves only this helper: a failed command is
// recorded as a failure, but the calling test goes on.
void run(const QString& program, const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(program, arguments), 0) << program.toStdString();
}
void type(const char* keys) {
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
}

// Does nothing, except that forceTerminate aborts the process: a controller that gets that far
// ends the inner run with a failure the outer test sees in the exit code.
struct Services : ApplicationServices {
    bool isActive() const override { return true; }
    void activateIgnoringOtherApps() override {}
    void abortModal() override {}
    void quitEventLoop() override {}
    void forceTerminate() override { std::abort(); }
};

// Writes into a list that belongs to the fixture, so the record outlives the palette, which the
// controller receives as a unique_ptr.
struct Palette : ClocksPaletteWindow {
    explicit Palette(QStringList& c) : calls(c) {}
    void orderFront(bool) override { calls << "front"; }
    void close() override { calls << "close"; }
    bool isDragged() const override { return false; }
    QStringList& calls;
};

// Records which anchor action a hot key set off. `object` is the target handed out for the keys,
// so an Anchoring must live until they are unregistered.
struct Anchoring : AnchoringPalette {
    QObject object;
    QStringList calls;
    QObject* hotKeyTarget() override { return &object; }
    void toggleAnchor() override { calls << "anchor"; }
    void toggleLockAnchor() override { calls << "lock"; }
};

// The program's own show/hide key over a recording palette.
class X11Child : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
    // the xcb platform, the preferences and the controller being there.
    void SetUp() override {
        if (!inSession())
            GTEST_SKIP() << "runs inside the X11 session only";
        ASSERT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
        gPreferences = &prefs;
        prefs.setBool(key::UsePaletteShortcut, true);
        // On this platform kCommand is Ctrl and kOption is Alt, so virtual key code 40 with both
        // is what typing "ctrl+alt+k" has to hit.
        setShortcut(40, keymod::kCommand | keymod::kOption); // Ctrl+Alt+K
        AppCollaborators with;
        with.makeClocksPalette = [this] { return std::make_unique<Palette>(paletteCalls); };
        delegate = std::make_unique<AppController>(services, std::move(with));
        keys.setShowHideTarget(delegate.get(), [this] { delegate->showAndHideClocksPalette(); });
    }
    // The global pointer must not outlive `prefs`, which dies with the fixture.
    void TearDown() override { gPreferences = nullptr; }
    void setShortcut(quint16 code, quint32 modifiers) {
        prefs.setDict(key::PaletteShortcut, Dict{{field::Character, 0},
                                                 {field::Modifiers, qint64(modifiers)},
                                                 {field::VirtualKeyCode, code}});
    }
    // The order of the members matters: `defaults` needs the directory, `prefs` needs `defaults`,
    // and `keys` needs the table and `prefs`. Destruction runs backwards, so `keys`, whose
    // callback uses `delegate`, goes before the controller, and the controller goes before the
    // services and the list its palette writes to.
    QTemporaryDir dir;
    UserDefaults defaults{QString::fromLatin1(UserDefaults::kApplicationDomain), dir.path()};
    HRLPreferences prefs{defaults};
    Services services;
    QStringList paletteCalls;
    std::unique_ptr<AppController> delegate;
    HRLHotKeyTable table;
    PaletteHotKeys keys{table, &prefs};
};

TEST_F(X11Child, ShowHideKeyTogglesThePaletteAlsoWithNumLock) {
    keys.registerShowHidePaletteHotKey();
    ASSERT_TRUE(keys.showHideHotKey());
    type("ctrl+alt+k");
    EXPECT_TRUE(waitFor([&] { return paletteCalls == QStringList{"front"}; }))
        << paletteCalls.join(',').toStdString();
    type("ctrl+alt+k");
    EXPECT_TRUE(waitFor([&] { return paletteCalls.size() == 2; }));
    EXPECT_EQ(paletteCalls.value(1), QStringLiteral("close"));

    // In X, Num Lock is a modifier bit like Ctrl, so a grab for exactly Ctrl+Alt does not match
    // while it is on. The third call arrives only if that variant is grabbed too.
    type("Num_Lock");
    type("ctrl+alt+k");
    EXPECT_TRUE(waitFor([&] { return paletteCalls.size() == 3; }));
    // Switched off again because the lock state belongs to the server and would carry over to the
    // presses and tests that follow.
    type("Num_Lock");
    type("ctrl+shift+alt+k"); // another combination: not ours
    EXPECT_TRUE(staysFalse([&] { return paletteCalls.size() > 3; }));

    keys.unregisterShowHidePaletteHotKey();
    EXPECT_EQ(keys.showHideHotKey(), std::nullopt);
    type("ctrl+alt+k");
    EXPECT_TRUE(staysFalse([&] { return paletteCalls.size() > 3; }));
}

// The key pressed while a window of the program has the focus (as after Ctrl+0 in the main
// window) is still the hot key, press after press.
TEST_F(X11Child, ShowHideKeyTogglesWhileTheProgramHasTheFocus) {
    QWidget window;
    window.show();
    window.activateWindow();
    // The window manager gives the focus asynchronously. Typing before the window is active would
    // test the case without focus again.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
    keys.registerShowHidePaletteHotKey();
    ASSERT_TRUE(keys.showHideHotKey());
    const QStringList expected{"front", "close", "front", "close"};
    // Each press waits for its own call before the next is typed, so a lost or doubled press is
    // reported with its number. The order is compared once at the end.
    for (int press = 1; press <= expected.size(); ++press) {
        type("ctrl+alt+k");
        EXPECT_TRUE(waitFor([&] { return paletteCalls.size() == press; })) << "press " << press;
    }
    EXPECT_EQ(paletteCalls, expected);
}

TEST_F(X11Child, AKeyAnotherClientHoldsIsRefusedAndLeavesNoGrab) {
    // A second connection is a separate client to the server, so its grabs compete with the
    // program's own.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    // X key codes are the evdev codes plus 8, so J is 44 here, while the table below is asked for
    // the same key by its virtual key code 38.
    const xcb_keycode_t j = 36 + 8; // evdev KEY_J
    const uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    auto grab = [&](uint16_t modifiers) {
        // The checked request waits for the server's verdict: null means granted, an error means
        // refused, for instance because another client holds the combination. The caller owns the
        // error and must free it.
        xcb_generic_error_t* error = xcb_request_check(
            other, xcb_grab_key_checked(other, 1, root, modifiers, j, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC));
        const bool ok = !error;
        std::free(error);
        return ok;
    };
    ASSERT_TRUE(grab(ctrlAlt));

    const auto before = table.table();
    QObject target;
    EXPECT_EQ(table.registerHotKeyCode(38, keymod::kCommand | keymod::kOption, &target, [] {}),
              std::nullopt);
    EXPECT_EQ(table.table().keys(), before.keys());
    // None of the variants with Caps Lock or Num Lock stayed with us: the other client gets them.
    EXPECT_TRUE(grab(ctrlAlt | XCB_MOD_MASK_LOCK));
    // The server refuses a combination held by another client, so a granted grab proves that the
    // program kept nothing. Mod2 is where Num Lock usually sits.
    EXPECT_TRUE(grab(ctrlAlt | XCB_MOD_MASK_2));
    xcb_disconnect(other);
}

TEST_F(X11Child, AnchorKeysDuringADragThenTheShortcutAgain) {
    // Virtual key code 0 is the A key. The shortcut is deliberately the same Ctrl+A that the
    // anchor keys claim next.
    setShortcut(0, keymod::kCommand); // Ctrl+A
    keys.registerShowHidePaletteHotKey();
    Anchoring palette;
    EXPECT_EQ(keys.registerPaletteAnchorHotKeys(palette), (QStringList{"A", "L"}));
    type("ctrl+a");
    type("ctrl+l");
    EXPECT_TRUE(waitFor([&] { return palette.calls.size() == 2; }));
    EXPECT_EQ(palette.calls, (QStringList{"anchor", "lock"}));
    // While the anchor keys are registered, Ctrl+A goes to the palette's anchor only and must not
    // show the clocks palette as well.
    EXPECT_TRUE(paletteCalls.isEmpty());

    keys.unregisterPaletteAnchorHotKeys();
    type("ctrl+a");
    EXPECT_TRUE(waitFor([&] { return paletteCalls == QStringList{"front"}; }));
    EXPECT_EQ(palette.calls.size(), 2);
}

TEST_F(X11Child, LayoutChangeIsAnnouncedAndRenamesTheAnchorKeys) {
    int notices = 0;
    // The callback holds a reference to the local counter, so the observer has to be removed
    // before the test returns.
    NotificationCenter::defaultCenter().addObserver(this, kKeyboardSelectionDidChangeNotification,
                                                    std::nullopt,
                                                    [&](const Notification&) { ++notices; });
    EXPECT_EQ(VLKeyCombinationCenter::sharedCenter().stringToVirtualKeyCode(QStringLiteral("A")),
              0);
    run(QStringLiteral("setxkbmap"), {QStringLiteral("ru")});
    EXPECT_TRUE(waitFor([&] { return notices > 0; }));
    Anchoring palette;
    // Under the Russian layout the letter keys give Cyrillic letters, so "A" and "L" are not on
    // offer and the keys become "2" and "3".
    EXPECT_EQ(keys.registerPaletteAnchorHotKeys(palette), (QStringList{"2", "3"}));
    type("ctrl+2");
    EXPECT_TRUE(waitFor([&] { return palette.calls == QStringList{"anchor"}; }));
    keys.unregisterPaletteAnchorHotKeys();

    // Set back to zero so that only a notice of the second change can satisfy the wait. Returning
    // to "us" also matters for later tests, as the layout belongs to the server.
    notices = 0;
    run(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
    EXPECT_TRUE(waitFor([&] { return notices > 0; }));
    EXPECT_EQ(VLKeyCombinationCenter::sharedCenter().virtualKeyCodeToString(0),
              QStringLiteral("A"));
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(X11Child, MenuKeysWorkInAWindowWithoutMenuBarAndAreRefusedWithoutTheIcon) {
    test::RecordingAlerts alerts;
    delegate->awakeFromNib();
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &window; }));
    type("ctrl+0"); // the clocks palette
    EXPECT_TRUE(waitFor([&] { return paletteCalls == QStringList{"front"}; }));

    delegate->closeClocksPalette();
    // Cleared after the close, which may itself have been recorded, so the list can show that the
    // refused key brought nothing to the front.
    paletteCalls.clear();
    delegate->setApplicationIconInDockIsVisible(false);
    type("ctrl+0");
    EXPECT_TRUE(waitFor([&] { return alerts.beeps == 1; }));
    EXPECT_TRUE(paletteCalls.isEmpty());
}

} // namespace
} // namespace hrl
