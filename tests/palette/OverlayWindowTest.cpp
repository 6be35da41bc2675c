/*
 * Drives overlay windows through dragging, window levels and corner anchoring, using a synthetic
 * pointer and a manual clock. A press starts a drag, moves carry the window along, and a release
 * ends it only after a quarter of a second; that end is where anchor settings are saved and the
 * window may be placed again. The fixtures share preferences through the global gPreferences, and
 * the anchoring fixture adds recorded sounds and hot keys to the drag fixture. Tests therefore
 * advance the clock after a release before they look at the outcome.
 */
#include "palette/OverlayWindow.h"
#include "palette/AnchorWindow.h"
#include "palette/GuideWindow.h"
#include "palette/MessageView.h"
#include "RecordingAlerts.h"
#include "RecordingSounds.h"
#include "SyntheticPointer.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "palette/PaletteLevel.h"
#include "palette/ScreenAreas.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/plist/UserDefaults.h"
#include "platform/windows/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Replaces the placing hook with a log, so a window stays where the drag left it and the test can
// count how often placing was asked for.
class RecordingWindow final : public OverlayWindow {
public:
    using OverlayWindow::OverlayWindow;
    QStringList screensChanged;

protected:
    void screenChanged(const QString& name) override { screensChanged << name; }
};

using Pointer = test::SyntheticPointer;

// Members are built in the order written and destroyed in reverse: the directory outlives the
// defaults stored in it, the defaults outlive the preferences, and the manual clock outlives the
// window. Keep that order when adding members. The destructor body clears the global before the
// preferences go.
class OverlayDrag : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date(1000)};
    RecordingWindow window{designRect(QRect(100, 100, 200, 40)), false};
    Pointer pointer{window};
    OverlayDrag() { gPreferences = &prefs; }
    ~OverlayDrag() override { gPreferences = nullptr; }
    // A drag that ends on the primary screen re-places a palette kept there.
    void keepOnPrimary() { prefs.setBool(key::AlwaysShowPaletteOnPrimaryScreen, true); }
    void SetUp() override {
        window.show();
        // The positions expected in the drag tests are worked out from this start. A failed ASSERT
        // in SetUp keeps the test body from running.
        ASSERT_EQ(window.geometry(), QRect(100, 100, 200, 40));
    }
};

TEST_F(OverlayDrag, FollowsThePointerAndEndsAQuarterSecondAfterRelease) {
    pointer.press({110, 110});
    EXPECT_TRUE(window.isDragged());
    pointer.drag({160, 230});
    // The press was 10 points in from the window's origin on both axes, and that offset is kept:
    // (160, 230) - (10, 10) = (150, 220).
    EXPECT_EQ(window.pos(), QPoint(150, 220));
    pointer.release({160, 230});
    EXPECT_TRUE(window.isDragged());
    time.source.advance(0.24);
    EXPECT_TRUE(window.isDragged());
    time.source.advance(0.02);
    EXPECT_FALSE(window.isDragged());
    EXPECT_FALSE(window.mouseDownInWindow());
    // Not anchored, not kept on the primary screen: nothing to re-place.
    EXPECT_TRUE(window.screensChanged.isEmpty());
}

TEST_F(OverlayDrag, ShiftAndShiftCtrlPressesDoNotDrag) {
    for (Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
        pointer.press({110, 110}, keys);
        EXPECT_FALSE(window.isDragged());
        // The press is still noted as being in the window, although no drag begins; the two states
        // are separate.
        EXPECT_TRUE(window.mouseDownInWindow());
        pointer.drag({200, 200});
        EXPECT_EQ(window.pos(), QPoint(100, 100));
        pointer.release({200, 200});
        EXPECT_FALSE(window.mouseDownInWindow());
    }
    // Alt, Meta, Ctrl, Shift+Alt all drag.
    for (Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::MetaModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::AltModifier)}) {
        pointer.press({110, 110}, keys);
        EXPECT_TRUE(window.isDragged()) << int(keys);
        pointer.release({110, 110});
        // Lets the drag end fully. Without it the next press would continue the old drag, and its
        // modifier keys would not be tested.
        time.source.advance(0.3);
    }
}

TEST_F(OverlayDrag, APressWithinTheQuarterSecondContinuesTheDrag) {
    keepOnPrimary();
    pointer.press({110, 110});
    pointer.drag({130, 110});
    pointer.release({130, 110});
    time.source.advance(0.2);
    pointer.press({130, 110});
    // Far longer than the quarter second: the second press must have cancelled the pending end, or
    // the drag would be over by now.
    time.source.advance(1);
    EXPECT_TRUE(window.isDragged());
    // The same drag goes on from where it was: the pressed offset still holds.
    pointer.drag({140, 150});
    // Still the 10-point offset of the first press: (140, 150) - (10, 10).
    EXPECT_EQ(window.pos(), QPoint(130, 140));
    pointer.release({140, 150});
    time.source.advance(0.25);
    EXPECT_FALSE(window.isDragged());
    EXPECT_EQ(window.screensChanged.size(), 1); // one drag end for the two presses
}

TEST_F(OverlayDrag, APressWithoutMovingChangesNothing) {
    // With this setting a moved window would be placed again, so the empty list below shows that a
    // press without a move skips that step.
    keepOnPrimary();
    pointer.press({110, 110});
    pointer.release({110, 110});
    time.source.advance(0.3);
    EXPECT_FALSE(window.isDragged());
    EXPECT_TRUE(window.screensChanged.isEmpty());
    EXPECT_EQ(window.pos(), QPoint(100, 100));
}

TEST_F(OverlayDrag, ALostReleaseStillEndsTheDrag) {
    // The grab taken away.
    pointer.press({110, 110});
    pointer.drag({120, 120});
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(&window, &ungrab);
    time.source.advance(0.3);
    EXPECT_FALSE(window.isDragged());

    // The first move without a button.
    pointer.press({120, 120});
    pointer.drag({130, 130});
    // A move with no button held means that the release went missing, so it starts the end of the
    // drag.
    pointer.hover({140, 140});
    EXPECT_EQ(window.pos(), QPoint(120, 120)); // that move does not move the window
    time.source.advance(0.3);
    EXPECT_FALSE(window.isDragged());

    // The window hidden mid-drag.
    pointer.press({125, 125});
    pointer.drag({135, 135});
    window.hide();
    time.source.advance(0.3);
    EXPECT_FALSE(window.isDragged());
}

// A Wayland session: no window manager to ask, and windows are placed by the compositor.
class WaylandLike final : public WindowSystem {
public:
    bool hasWindowManagement() const override { return false; }
    bool canPlaceWindows() const override { return false; }
    void setSkipTaskbar(QWindow*, bool) override {}
    void setOnAllDesktops(QWindow*, bool) override {}
    bool compositorActive() const override { return true; }
};

TEST_F(OverlayDrag, WhereTheCompositorPlacesWindowsTheDragLeavesTheOriginAlone) {
    WaylandLike wayland;
    // Installs a pointer to a local object, so the test must reset it before returning, as its
    // last line does.
    setWindowSystem(&wayland);
    keepOnPrimary();
    pointer.press({110, 110});
    EXPECT_TRUE(window.isDragged());
    pointer.drag({300, 300});
    // The drag state runs as usual, but the window is not moved.
    EXPECT_EQ(window.pos(), QPoint(100, 100));
    pointer.release({300, 300});
    time.source.advance(0.3);
    EXPECT_FALSE(window.isDragged());
    // Where it went is not known: nothing is re-placed or saved.
    EXPECT_TRUE(window.screensChanged.isEmpty());
    setWindowSystem(nullptr);
}

TEST(OverlayWindow, LevelsKeepTheWindowAndTakeFocusOnlyWhenNormal) {
    OverlayWindow window(designRect(QRect(50, 50, 100, 30)), false);
    window.show();
    // Kept for comparison. Changing flags with QWidget::setWindowFlags hides the window and may
    // replace its native handle, so the level setters must apply them in a way that avoids both.
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    struct Case {
        void (OverlayWindow::*set)();
        Qt::WindowFlags on, off;
    } cases[] = {
        {&OverlayWindow::setNormalLevel,
         {},
         Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus},
        {&OverlayWindow::setDesktopLevel,
         Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus, Qt::WindowStaysOnTopHint},
        {&OverlayWindow::setFloatingLevel, Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus,
         Qt::WindowStaysOnBottomHint},
    };
    // The cases run in turn on one window, so each level must also clear the hints its predecessor
    // set: floating follows desktop and has to drop the stay-on-bottom hint.
    for (const Case& c : cases) {
        (window.*c.set)();
        EXPECT_EQ(window.windowHandle(), handle); // not re-created
        EXPECT_TRUE(window.isVisible());
        // The widget and its native window hold separate copies of the flags, and both must show
        // the new level.
        for (const Qt::WindowFlags& f : {window.windowFlags(), handle->flags()}) {
            EXPECT_TRUE(f.testFlags(Qt::Window | Qt::FramelessWindowHint | c.on));
            // Unlike testFlags above, which needs the whole set, this fails if even one unwanted
            // bit is present.
            EXPECT_FALSE(f & c.off);
        }
    }
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
}

} // namespace
} // namespace hrl

namespace hrl {
namespace {

// An unknown setting such as 7 falls back to floating, the same as 0.
TEST(PaletteLevel, FromTheSetting) {
    OverlayWindow window(designRect(QRect(0, 0, 50, 20)), false);
    const std::pair<qint64, OverlayWindow::Level> cases[] = {{0, OverlayWindow::Level::Floating},
                                                             {1, OverlayWindow::Level::Normal},
                                                             {2, OverlayWindow::Level::Desktop},
                                                             {7, OverlayWindow::Level::Floating}};
    for (const auto& [setting, level] : cases) {
        applyPaletteLevel(window, setting);
        EXPECT_EQ(window.level(), level) << setting;
    }
    // The desktop level is enough by itself; at other levels the second argument decides.
    EXPECT_TRUE(paletteOnAllDesktops(2, false));
    EXPECT_TRUE(paletteOnAllDesktops(0, true));
    EXPECT_FALSE(paletteOnAllDesktops(1, false));
}

} // namespace
} // namespace hrl

namespace hrl {
namespace {

using test::RecordingSounds;

// Stands in for the hot key registration and counts both directions, so a test can tell whether
// registrations are balanced. The returned letters turn up in the hint texts as Ctrl+A and Ctrl+L.
struct RecordingKeys final : AnchorHotKeys {
    int registered = 0, unregistered = 0;
    QStringList registerPaletteAnchorHotKeys() override {
        ++registered;
        return {QStringLiteral("A"), QStringLiteral("L")};
    }
    void unregisterPaletteAnchorHotKeys() override { ++unregistered; }
};

// The offscreen screen is 800 x 800; the window starts at Qt (100, 100), 200 x 40.
class OverlayAnchoring : public OverlayDrag {
protected:
    RecordingSounds sounds;
    RecordingKeys keys;
    OverlayAnchoring() {
        window.setAnchorHotKeys(&keys);
        // Differs from the values these tests expect to be saved, 33 and 0, so a later read shows
        // whether the drag wrote the setting.
        prefs.setInteger(key::PaletteAnchor, 36);
    }
    // Releases and waits past the quarter second, since saving and cleaning up happen at the
    // delayed end and not at the release.
    void endDrag(QPoint at) {
        pointer.release(at);
        time.source.advance(0.3);
        ASSERT_FALSE(window.isDragged());
    }
    // Reads through the message window unchecked, so call it only while a drag has the hint up.
    QString hint() const { return window.messageWindow()->view()->message(); }
    // Everything of the drag's anchoring is gone.
    void expectAllGone() {
        EXPECT_EQ(window.anchorWindow(), nullptr);
        EXPECT_EQ(window.horizontalGuide(), nullptr);
        EXPECT_EQ(window.verticalGuide(), nullptr);
        EXPECT_EQ(window.messageWindow(), nullptr);
        // Compares the two counts instead of expecting a fixed number, so it works after any
        // number of drags.
        EXPECT_EQ(keys.unregistered, keys.registered);
    }
};

TEST_F(OverlayAnchoring, TheKeyWithoutAMoveSavesTheCornerAndOffsets) {
    window.toggleAnchor(); // not dragged: nothing
    EXPECT_EQ(window.anchorWindow(), nullptr);
    pointer.press({110, 110});
    // The hot keys are taken at the press, before any movement, so that anchoring works without
    // moving the window.
    EXPECT_EQ(keys.registered, 1);
    ASSERT_NE(window.messageWindow(), nullptr);
    EXPECT_TRUE(window.messageWindow()->isVisible());
    EXPECT_EQ(hint(), "Press Ctrl+A to anchor the palette to the nearest corner");
    // Centred on the working area.
    const QRect h = window.messageWindow()->geometry();
    // The screen is 800 wide, so the middle is 400. QRect::center() rounds for even sizes, hence
    // the tolerance of 1.
    EXPECT_NEAR(h.center().x(), 400, 1);
    EXPECT_NEAR(h.center().y(), 400, 1);
    EXPECT_TRUE(window.messageWindow()->windowFlags().testFlags(Qt::ToolTip | Qt::WindowTransparentForInput |
                                                                Qt::WindowDoesNotAcceptFocus));

    window.toggleAnchor();
    // 33 is the top-left corner, the nearest to a window at (100, 100), and the marker sits there
    // at (0, 0).
    EXPECT_EQ(window.anchor(), 33);
    ASSERT_NE(window.anchorWindow(), nullptr);
    EXPECT_TRUE(window.anchorWindow()->isVisible());
    EXPECT_EQ(window.anchorWindow()->geometry(), QRect(0, 0, 40, 40));
    EXPECT_FALSE(window.anchorWindow()->view()->locked());
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
    EXPECT_EQ(hint(), "Press Ctrl+L to lock the anchor to its corner\nPress Ctrl+A to release the anchor");
    // 100 from the left and from the top: the guides show.
    EXPECT_TRUE(window.horizontalGuide()->isVisible());
    // Released where it was pressed. Using the key is enough to make the end of the drag save,
    // unlike a plain press without a move.
    endDrag({110, 110});
    expectAllGone();
    EXPECT_EQ(prefs.integerForKey(key::PaletteAnchor), 33);
    EXPECT_EQ(prefs.doubleForKey(key::PaletteHorizontalOffset), 100);
    EXPECT_EQ(prefs.doubleForKey(key::PaletteVerticalOffset), 100);
    EXPECT_EQ(window.screensChanged.size(), 1); // anchored: re-placed
}

TEST_F(OverlayAnchoring, ADragWithoutTheKeySavesNoAnchor) {
    pointer.press({110, 110});
    pointer.drag({150, 150});
    endDrag({150, 150});
    expectAllGone();
    // The earlier 36 is overwritten: moving the palette without pressing the key drops its former
    // anchor.
    EXPECT_EQ(prefs.integerForKey(key::PaletteAnchor), 0);
    EXPECT_EQ(prefs.doubleForKey(key::PaletteHorizontalOffset), 5.0);
    EXPECT_EQ(prefs.doubleForKey(key::PaletteVerticalOffset), 5.0);
    EXPECT_TRUE(window.screensChanged.isEmpty());
    EXPECT_TRUE(sounds.played.isEmpty());
}

TEST_F(OverlayAnchoring, GuidesShowAtEqualDistancesAndTheLockHoldsTheCorner) {
    pointer.press({110, 110});
    window.toggleAnchor();
    pointer.drag({30, 30}); // 20 from the left and from the top
    ASSERT_TRUE(window.horizontalGuide()->isVisible());
    // The pointer at (30, 30) less the 10-point offset puts the window at (20, 20). The guides
    // cross there, one point thick and spanning the 800-point screen.
    EXPECT_EQ(window.horizontalGuide()->geometry(), QRect(0, 20, 800, 1));
    EXPECT_EQ(window.verticalGuide()->geometry(), QRect(20, 0, 1, 800));
    pointer.drag({30, 31}); // 20 and 21
    // A difference of one point between the two distances is enough to hide both guides.
    EXPECT_FALSE(window.horizontalGuide()->isVisible());
    EXPECT_FALSE(window.verticalGuide()->isVisible());

    window.toggleLockAnchor();
    EXPECT_TRUE(window.lockedAnchor());
    EXPECT_TRUE(window.anchorWindow()->view()->locked());
    EXPECT_EQ(hint(), "Press Ctrl+L to unlock the anchor\nPress Ctrl+A to release the anchor");
    // To the far corner: the red marker stays; the guides follow the palette.
    pointer.drag({790, 770});
    // The window is now at (780, 760), nearest the bottom-right corner, yet the locked anchor
    // stays at the top left and no second sound is played.
    EXPECT_EQ(window.anchor(), 33);
    EXPECT_EQ(window.anchorWindow()->geometry(), QRect(0, 0, 40, 40));
    EXPECT_EQ(sounds.played.size(), 1);
    window.toggleLockAnchor(); // unlocked: the nearest corner again, and a pop
    // 12 is the bottom-right corner. Unlocking picks it at once, without waiting for another move;
    // the 40-point marker goes to 800 - 40 = 760.
    EXPECT_EQ(window.anchor(), 12);
    EXPECT_EQ(window.anchorWindow()->geometry(), QRect(760, 760, 40, 40));
    EXPECT_FALSE(window.anchorWindow()->view()->locked());
    EXPECT_EQ(sounds.played.size(), 2);
    // Unanchored again: the marker and guides go, the hint stays.
    window.toggleAnchor();
    EXPECT_EQ(window.anchor(), 0);
    EXPECT_EQ(window.anchorWindow(), nullptr);
    EXPECT_EQ(hint(), "Press Ctrl+A to anchor the palette to the nearest corner");
    endDrag({790, 770});
    // What counts is the state when the drag ends: an anchor set and then released during it is
    // saved as none.
    EXPECT_EQ(prefs.integerForKey(key::PaletteAnchor), 0);
}

TEST_F(OverlayAnchoring, KeysAndWindowsGoAtEveryEnd) {
    // The release lost with the grab.
    pointer.press({110, 110});
    window.toggleAnchor();
    QEvent ungrab(QEvent::UngrabMouse);
    QApplication::sendEvent(&window, &ungrab);
    time.source.advance(0.3);
    expectAllGone();
    // A lost grab still saves, just as an ordinary release does.
    EXPECT_EQ(prefs.integerForKey(key::PaletteAnchor), 33);

    // The window closed mid-drag: all goes at once and nothing is saved.
    prefs.setInteger(key::PaletteAnchor, 36);
    pointer.press({110, 110});
    window.toggleAnchor();
    pointer.drag({150, 150});
    // Ends the drag without the quarter-second wait: the checks below run before the clock moves.
    // Advancing it afterwards shows that no timer left over from the drag saves anything later.
    window.abandonDrag();
    window.hide();
    EXPECT_FALSE(window.isDragged());
    expectAllGone();
    time.source.advance(0.3);
    EXPECT_EQ(prefs.integerForKey(key::PaletteAnchor), 36);
    EXPECT_EQ(keys.registered, 2);

    // Let go of while the hint is up: the keys go with it.
    {
        // No release is sent here. Leaving the block destroys the window in the middle of its
        // drag, and its destruction has to give the hot keys back, which brings both counts to 3.
        RecordingWindow doomed{designRect(QRect(300, 300, 100, 40)), false};
        doomed.setAnchorHotKeys(&keys);
        doomed.show();
        Pointer p{doomed};
        p.press({310, 310});
    }
    EXPECT_EQ(keys.registered, 3);
    EXPECT_EQ(keys.unregistered, 3);
}

} // namespace
} // namespace hrl
