#include "palette/PaletteGeometry.h"
#include "palette/VLWidget.h"

#include <gtest/gtest.h>

namespace hrl {
namespace {

// A 1440 x 900 primary screen with a 23-point top strip, optionally a second screen above it.
std::vector<ScreenArea> screens(bool secondAbove) {
    std::vector<ScreenArea> s{{"main", {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 877}}}};
    if (secondAbove)
        s.push_back({"above", {{0, 900}, {1280, 800}}, {{0, 900}, {1280, 800}}});
    return s;
}

TEST(PaletteGeometry, ScreenFrameCutsOnlyTheTopStrip) {
    const auto s = screens(true);
    EXPECT_EQ(screenFrame(s, {}, "main"), (Rect{{0, 0}, {1440, 877}}));
    // A screen whose visible area reaches its top gives its full frame.
    EXPECT_EQ(screenFrame(s, {}, "above"), (Rect{{0, 900}, {1280, 800}}));
    // The display override wins over the window's screen; an unknown one falls back.
    EXPECT_EQ(screenFrame(s, "above", "main"), (Rect{{0, 900}, {1280, 800}}));
    EXPECT_EQ(screenFrame(s, "gone", "nowhere"), (Rect{{0, 0}, {1440, 877}}));
    // A bottom panel is not cut off.
    const std::vector<ScreenArea> panel{{"p", {{0, 0}, {1000, 800}}, {{0, 40}, {1000, 760}}}};
    EXPECT_EQ(screenFrame(panel, {}, "p"), (Rect{{0, 0}, {1000, 800}}));
    EXPECT_EQ(screenFrame({}, {}, {}), Rect{});
}

TEST(PaletteGeometry, MenuBarFrame) {
    EXPECT_EQ(menuBarFrame(screens(false)), (Rect{{0, 878}, {1440, 23}}));
    EXPECT_EQ(menuBarFrame({}), (Rect{{0, 1}, {0, 0}}));
    EXPECT_EQ(screensMaxY(screens(true)), 1700);
    EXPECT_EQ(screensMaxY({}), 0);
}

TEST(PaletteGeometry, DragStepsStopUnderTheTopStrip) {
    const Size size{100, 28};
    const auto one = screens(false);
    const Rect strip = menuBarFrame(one);
    // Dragged upwards into the strip: the top stays at the visible area's top.
    EXPECT_EQ(dragStepOrigin({50, 860}, size, strip, screensMaxY(one), one), (Point{50, 877 - 28}));
    EXPECT_EQ(dragStepOrigin({50, 890}, size, strip, screensMaxY(one), one), (Point{50, 877 - 28}));
    // Anywhere else the pointer rules, partly off screen edges included.
    EXPECT_EQ(dragStepOrigin({-60, 300}, size, strip, screensMaxY(one), one), (Point{-60, 300}));

    // With a screen above, the window passes through the strip towards it.
    const auto two = screens(true);
    EXPECT_EQ(dragStepOrigin({50, 870}, size, strip, screensMaxY(two), two), (Point{50, 870}));
    // ... but not where nothing lies above (x beyond the upper screen's width).
    EXPECT_EQ(dragStepOrigin({1300, 870}, size, strip, screensMaxY(two), two),
              (Point{1300, 877 - 28}));
}

TEST(PaletteGeometry, ReleaseWithinTheStripDropsBelowIt) {
    const auto one = screens(false);
    const Rect strip = menuBarFrame(one);
    // Wholly within the strip's height band and touching no other screen.
    EXPECT_EQ(releasedOrigin({{50, 880}, {100, 20}}, strip, one), (Point{50, 877 - 20}));
    EXPECT_EQ(releasedOrigin({{50, 500}, {100, 20}}, strip, one), (Point{50, 500}));
    // Touching the screen above: left where it is.
    const auto two = screens(true);
    EXPECT_EQ(releasedOrigin({{50, 881}, {100, 20}}, strip, two), (Point{50, 881}));
}

TEST(PaletteGeometry, SeedFrame) {
    EXPECT_EQ(seedPaletteFrame(Rect{{0, 0}, {1440, 877}}), (Rect{{5, 862}, {10, 10}}));
    EXPECT_EQ(seedPaletteFrame(std::nullopt), (Rect{{5, -15}, {10, 10}}));
}

TEST(PaletteGeometry, GripResizeStaysWithinLimitsAndKeepsTheTop) {
    const Rect frame{{100, 500}, {210, 60}};
    const Size min{200, 40}, max{400, 300};
    // 30 points left on a window 10 wider than its minimum: 10 only.
    EXPECT_EQ(resizedFrame(frame, min, max, -30, 0), (Rect{{100, 500}, {200, 60}}));
    // Down by 25: taller, bottom lower, top unchanged.
    const Rect down = resizedFrame(frame, min, max, 0, 25);
    EXPECT_EQ(down, (Rect{{100, 475}, {210, 85}}));
    EXPECT_EQ(down.maxY(), frame.maxY());
    // Minimum equal to maximum: nothing moves.
    EXPECT_EQ(resizedFrame(frame, frame.size, frame.size, 50, -50), frame);
}

TEST(PaletteGeometry, WidgetCorners) {
    const Rect b{{0, 0}, {316, 28}};
    struct Case {
        int type;
        bool vertical;
        Point origin;
    } cases[] = {
        {VLWidget::CloseBox, false, {4, 12}},
        {VLWidget::CloseBox, true, {4, 12}},
        {VLWidget::ResizeGrip, false, {300, 4}},
        {VLWidget::ResizeGrip, true, {300, 4}},
        {VLWidget::ScrollUp, true, {19, 12}},
        {VLWidget::ScrollUp, false, {4, -3}},
        {VLWidget::ScrollDown, true, {285, 4}},
        {VLWidget::ScrollDown, false, {300, 19}},
        {7, false, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widgetOrigin(c.type, c.vertical, b), c.origin) << c.type << " " << c.vertical;
    // The bottom-left constants are absolute, not offset by the bounds' origin.
    EXPECT_EQ(widgetOrigin(VLWidget::ScrollUp, true, {{10, 10}, {100, 100}}), (Point{19, 94}));
}

} // namespace
} // namespace hrl
