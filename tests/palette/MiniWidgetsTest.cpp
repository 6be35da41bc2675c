/*
 * Exercises the palette's small mouse controls and its painted background on real widgets. The
 * tests build an overlay window or a single widget, send it synthetic mouse events through
 * click(), and compare image names, positions, callback counts or rendered pixels. Where a button
 * repeats, a manual clock replaces waiting, so the timing is exact.
 */
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "palette/OverlayWindow.h"
#include "palette/TransparentContentView.h"
#include "palette/VLResizeWidget.h"
#include "platform/bundles/Bundle.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/plist/UserDefaults.h"
#include "platform/time/ManualTimeSource.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Two triples, horizontal first and vertical second, each ordered active, rollover, pressed. The
// widget picks its triple by position, so the order matters.
const QStringList kScrollNames{"MiniScrollLeftActive",  "MiniScrollLeftRollover",
                               "MiniScrollLeftPressed", "MiniScrollUpActive",
                               "MiniScrollUpRollover",  "MiniScrollUpPressed"};

// Sends one half of a click, so a test can advance the clock between press and release. The real
// cursor is moved first, so code that reads QCursor::pos() sees the same point as the event. A
// release carries no held buttons, because Qt reports the state after the event.
void click(QWidget& w, QEvent::Type type) {
    const QPointF at(6, 6);
    QCursor::setPos(w.mapToGlobal(at.toPoint()));
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST(VLWidget, ImageNamesAndTheTripleInUse) {
    // Five names are one short of two triples; the widget then keeps none of them instead of a
    // partial set.
    VLWidget five(kScrollNames.mid(0, 5), VLWidget::ScrollUp, false);
    EXPECT_TRUE(five.imageNames().isEmpty());
    EXPECT_TRUE(five.shownImageName().isEmpty());
    VLWidget horizontal(kScrollNames, VLWidget::ScrollUp, false);
    EXPECT_EQ(horizontal.shownImageName(), "MiniScrollLeftActive");
    VLWidget vertical(kScrollNames, VLWidget::ScrollUp, true);
    EXPECT_EQ(vertical.shownImageName(), "MiniScrollUpActive");
    EXPECT_EQ(vertical.requiredSize(), (Size{27, 0}));
    EXPECT_EQ(horizontal.requiredSize(), (Size{0, 27}));
    // Every image the widgets name is in the bundle, 12 x 12.
    const QStringList stems{"MiniCloseBox",    "MiniResize",   "MiniScrollLeft",
                            "MiniScrollRight", "MiniScrollUp", "MiniScrollDown"};
    for (const QString& stem : stems)
        for (const char* state : {"Active", "Rollover", "Pressed"}) {
            const QString path = Bundle::mainBundle().pathForResource(stem + state, "png");
            // An image that fails to load has size 0 x 0, so a missing file fails here just as a
            // wrong size does.
            EXPECT_EQ(QImage(path).size(), QSize(12, 12)) << qPrintable(stem + state);
        }
}

TEST(VLWidget, SwitchingToVerticalMovesTheScrollButtonBesideTheCloseBox) {
    OverlayWindow window(designRect(QRect(0, 0, 316, 28)), false);
    window.addCloseBox({}, false);
    window.addScrollers({}, {}, false);
    window.addResize(nullptr, false);
    window.show();
    ASSERT_TRUE(window.hasScrollers());
    EXPECT_EQ(window.closeBox()->pos(), QPoint(4, 4));
    // A 12-point grip with a 4-point margin: 316 - 12 - 4 = 300 and 28 - 12 - 4 = 12.
    EXPECT_EQ(window.resizeGrip()->pos(), QPoint(300, 12));
    EXPECT_EQ(window.scrollUp()->pos(), QPoint(4, 19));     // below the close box
    // Stacked with a 3-point gap: 12 - 12 - 3 = -3, so in this 28-point-high window the button
    // reaches past the top edge. Side by side, the same gap gives 300 - 12 - 3 = 285.
    EXPECT_EQ(window.scrollDown()->pos(), QPoint(300, -3)); // above the grip
    window.setVerticalDisplay(true);
    EXPECT_EQ(window.scrollUp()->pos(), QPoint(19, 4));     // right of the close box
    EXPECT_EQ(window.scrollDown()->pos(), QPoint(285, 12)); // left of the grip
    click(*window.scrollUp(), QEvent::MouseButtonPress);
    EXPECT_EQ(window.scrollUp()->shownImageName(), "MiniScrollUpPressed");
    click(*window.scrollUp(), QEvent::MouseButtonRelease);
    // The widgets keep their corners as the window grows.
    window.resize(400, 60);
    // The same 16-point inset from the new size: 400 - 16 = 384 and 60 - 16 = 44.
    EXPECT_EQ(window.resizeGrip()->pos(), QPoint(384, 44));
    window.removeScrollers();
    EXPECT_FALSE(window.hasScrollers());
}

TEST(VLWidget, ScrollButtonRepeatsWhileHeld) {
    ScopedManualTime time{Date(50)};
    OverlayWindow window(designRect(QRect(0, 0, 316, 28)), false);
    int ups = 0;
    window.addScrollers([&ups] { ++ups; }, {}, false);
    window.show();
    VLWidget& up = *window.scrollUp();
    // A click scrolls once.
    click(up, QEvent::MouseButtonPress);
    // The clock stands still between press and release, so this one count comes from the click and
    // not from the repeat.
    click(up, QEvent::MouseButtonRelease);
    EXPECT_EQ(ups, 1);
    // Held: first after 0.4 s, then every 0.15 s; the release adds nothing.
    ups = 0;
    click(up, QEvent::MouseButtonPress);
    time.source.advance(0.39);
    EXPECT_EQ(ups, 0);
    time.source.advance(0.02);
    EXPECT_EQ(ups, 1);
    time.source.advance(0.15);
    EXPECT_EQ(ups, 2);
    // Counted from the press, the clock goes 0.39, 0.41, 0.56, 0.86. Repeats fall due at 0.40,
    // 0.55, 0.70 and 0.85, so this step takes in two of them.
    time.source.advance(0.30);
    EXPECT_EQ(ups, 4);
    click(up, QEvent::MouseButtonRelease);
    time.source.advance(1);
    EXPECT_EQ(ups, 4);
}

// Logs the three resize callbacks in one list, so the test can check their order as well as their
// number.
class ResizeRecorder final : public PaletteResizing {
public:
    QStringList calls;
    void prepareForResizePalette() override { calls << "prepare"; }
    void resizePalette() override { calls << "resize"; }
    void concludeResizePalette() override { calls << "conclude"; }
};

TEST(VLResizeWidget, DesktopLevelFloatsWhileTheGripIsHeld) {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    // The global points at a local object, so it is cleared again before the test returns.
    gPreferences = &prefs;
    // 2 is the desktop level, the one the window must come back to after the release.
    prefs.setInteger(key::PaletteLevel, 2);
    OverlayWindow window(designRect(QRect(100, 100, 210, 60)), false);
    window.setDesktopLevel();
    // Until the live resize comes, the palette's size is fixed.
    window.setFixedSize(210, 60);
    ResizeRecorder target;
    window.addResize(&target, false);
    window.show();
    VLResizeWidget& grip = *window.resizeGrip();
    click(grip, QEvent::MouseButtonPress);
    EXPECT_EQ(window.level(), OverlayWindow::Level::Floating);
    // Cursor and event must agree: (6, 6) plus (-30, 40) is (-24, 46) in the grip's coordinates.
    QCursor::setPos(grip.mapToGlobal(QPoint(6, 6)) + QPoint(-30, 40));
    QMouseEvent move(QEvent::MouseMove, QPointF(-24, 46), QPointF(QCursor::pos()), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&grip, &move);
    // A fixed size makes minimum and maximum equal, so the move alters neither size nor origin,
    // although the target still gets its resize call.
    EXPECT_EQ(window.geometry(), QRect(100, 100, 210, 60));
    click(grip, QEvent::MouseButtonRelease);
    EXPECT_EQ(window.level(), OverlayWindow::Level::Desktop);
    EXPECT_EQ(target.calls, (QStringList{"prepare", "resize", "conclude"}));
    gPreferences = nullptr;
}

TEST(TransparentContentView, FrameLinesAndFill) {
    TransparentContentView view;
    view.resize(40, 20);
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view.render(&image);
    // Column 0 is the outer frame line, column 1 the inner one, and (20, 10) the fill. The colour
    // tolerance is wider than the alpha one because premultiplied storage rounds colours at low
    // alpha.
    const QColor outer = image.pixelColor(0, 5), inner = image.pixelColor(1, 5),
                 fill = image.pixelColor(20, 10);
    EXPECT_NEAR(outer.alphaF(), 0.3, 0.01);
    EXPECT_NEAR(outer.redF(), 0.6, 0.02);
    EXPECT_NEAR(inner.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(inner.redF(), 0.9, 0.02);
    EXPECT_NEAR(fill.alphaF(), 0.3, 0.01);
    EXPECT_NEAR(fill.redF(), 1.0, 0.02);
    // Without a compositor: opaque, the same colours over a mid grey.
    view.setOpaqueBackdrop(true);
    image.fill(Qt::transparent);
    view.render(&image);
    EXPECT_EQ(image.pixelColor(20, 10).alpha(), 255);
    // Fill: 0.3 x 1.0 + 0.7 x 0.5 = 0.65. Inner line: 0.5 x 0.9 + 0.5 x 0.5 = 0.70.
    EXPECT_NEAR(image.pixelColor(20, 10).redF(), 0.65, 0.01);
    EXPECT_NEAR(image.pixelColor(1, 5).redF(), 0.70, 0.01);
}

} // namespace
} // namespace hrl
