#include "palette/PaletteLayout.h"

#include <gtest/gtest.h>

namespace hrl {
namespace {

using namespace palette_layout;

struct LayoutCase {
    const char* name;
    bool vertical;
    bool controls;
    std::vector<Size> sizesByTag;
    std::vector<Point> origins;
    Size window;
};

// Three digital clocks 80 x 20, 100 x 20 and 90 x 20 (first to last).
TEST(PaletteLayout, PlacesFacesAndSizesTheWindow) {
    const std::vector<Size> horizontal{{80, 20}, {100, 20}, {90, 20}};
    // Vertical faces share the widest width; tag 0 is the bottom face (the last clock).
    const std::vector<Size> vertical{{100, 20}, {100, 20}, {100, 20}};
    const LayoutCase cases[] = {
        {"horizontal, controls", false, true, horizontal, {{19, 4}, {103, 4}, {207, 4}}, {316, 28}},
        {"horizontal, no controls",
         false,
         false,
         horizontal,
         {{7, 4}, {91, 4}, {195, 4}},
         {289, 28}},
        {"vertical, controls", true, true, vertical, {{4, 19}, {4, 43}, {4, 67}}, {108, 106}},
        {"vertical, no controls", true, false, vertical, {{4, 4}, {4, 28}, {4, 52}}, {108, 79}},
        {"no face", false, true, {}, {}, {34, 8}},
    };
    for (const LayoutCase& c : cases) {
        const FaceLayout layout = layoutFaces(c.sizesByTag, c.vertical, c.controls);
        EXPECT_EQ(layout.origins, c.origins) << c.name;
        EXPECT_EQ(layout.window, c.window) << c.name;
    }
}

TEST(PaletteLayout, RotationFaceWindow) {
    EXPECT_EQ(layoutRotationFace({80, 20}, false, true).window, (Size{103, 28}));
    EXPECT_EQ(layoutRotationFace({80, 20}, false, true).origins.front(), (Point{19, 4}));
    EXPECT_EQ(layoutRotationFace({80, 20}, true, false).window, (Size{88, 31}));
    EXPECT_EQ(layoutRotationFace({80, 20}, true, false).origins.front(), (Point{4, 4}));
}

std::vector<ClockExtent> fiveClocksOf40() {
    std::vector<ClockExtent> clocks;
    for (qsizetype i = 0; i < 5; ++i)
        clocks.push_back({i, 40});
    return clocks;
}

// A screen 200 high: 38 + 5 x 40 + 16 = 254, then 210, then 166.
TEST(PaletteLayout, TrimsTheEndFirstThenTheStart) {
    const auto clocks = fiveClocksOf40();
    EXPECT_EQ(trimToFit(clocks, 200, true, -1), (std::pair<qsizetype, qsizetype>{0, 2}));
    // The clock that must stay shown stops the end trim at once.
    EXPECT_EQ(trimToFit(clocks, 200, true, 4), (std::pair<qsizetype, qsizetype>{2, 4}));
    EXPECT_EQ(trimToFit(clocks, 254, true, -1), (std::pair<qsizetype, qsizetype>{0, 4}));
    // Never fewer than one clock, even on no screen at all.
    EXPECT_EQ(trimToFit(clocks, 0, true, -1), (std::pair<qsizetype, qsizetype>{0, 0}));
    // An empty displayed window is left as it is.
    EXPECT_EQ(trimToFit({}, 200, true, -1), std::nullopt);
}

TEST(PaletteLayout, MaxDisplayableClocksTrimsTheStartFirst) {
    const auto clocks = fiveClocksOf40();
    EXPECT_EQ(maxDisplayableClocks(clocks, 1000, true, 0), 5);
    EXPECT_EQ(maxDisplayableClocks(clocks, 200, true, 2), 3);
    EXPECT_EQ(maxDisplayableClocks(clocks, 200, true, 0), 3);
    EXPECT_EQ(maxDisplayableClocks({}, 200, true, 0), 0);
}

TEST(PaletteLayout, ConstrainKeepsAnchorOffsetsAndStaysInside) {
    const Rect screen{{0, 0}, {1440, 877}};
    // Anchored right with offset 5: the right edge stays as the palette grows.
    EXPECT_EQ(constrainToScreen({{0, 500}, {200, 28}}, screen, 4, 5, 0).origin.x, 1235);
    EXPECT_EQ(constrainToScreen({{1235, 500}, {260, 28}}, screen, 4, 5, 0).origin.x, 1175);
    // Anchored top with offset 10.
    EXPECT_EQ(constrainToScreen({{50, 0}, {100, 28}}, screen, 32, 0, 10).origin.y, 877 - 10 - 28);
    // One point narrower than the screen is centred; wider starts at the left edge; taller
    // keeps the top edges together.
    EXPECT_EQ(constrainToScreen({{300, 500}, {1439, 28}}, screen, 0, 0, 0).origin.x, 0.5);
    EXPECT_EQ(constrainToScreen({{300, 500}, {1500, 28}}, screen, 0, 0, 0).origin.x, 0);
    EXPECT_EQ(constrainToScreen({{10, 10}, {100, 900}}, screen, 0, 0, 0).origin.y, 877 - 900);
    // Otherwise 1 point inside every edge.
    EXPECT_EQ(constrainToScreen({{-50, -50}, {100, 28}}, screen, 0, 0, 0).origin, (Point{1, 1}));
    EXPECT_EQ(constrainToScreen({{1400, 870}, {100, 28}}, screen, 0, 0, 0).origin,
              (Point{1339, 848}));
    // No screen: left edge at 0, top edge at 0.
    const Rect none = constrainToScreen({{500, 500}, {100, 28}}, Rect{}, 0, 0, 0);
    EXPECT_EQ(none.origin, (Point{0, -28}));
}

TEST(PaletteLayout, ResizeLimitsFromOneClockToAll) {
    // Controls shown, clocks 20 high: one clock, and five.
    const double one[] = {20}, five[] = {20, 20, 20, 20, 20};
    EXPECT_EQ(mainAxisExtent(one, true), 58);
    EXPECT_EQ(mainAxisExtent(five, true), 154);
    EXPECT_EQ(mainAxisExtent(one, false), 31);
}

TEST(PaletteLayout, KeepTopLeft) {
    EXPECT_EQ(keepTopLeft({{5, 862}, {10, 10}}, {316, 28}), (Rect{{5, 844}, {316, 28}}));
}

TEST(PaletteLayout, ScrollingMovesClocksAlongTheFaces) {
    const std::vector<qsizetype> horizontal{2, 3, 4}; // tag 0 shows the first displayed clock
    EXPECT_EQ(scrolledClocks(horizontal, true, false, 1), (std::vector<qsizetype>{1, 2, 3}));
    EXPECT_EQ(scrolledClocks(horizontal, false, false, 5), (std::vector<qsizetype>{3, 4, 5}));
    const std::vector<qsizetype> vertical{4, 3, 2}; // tag 0 shows the last displayed clock
    EXPECT_EQ(scrolledClocks(vertical, true, true, 1), (std::vector<qsizetype>{3, 2, 1}));
    EXPECT_EQ(scrolledClocks(vertical, false, true, 5), (std::vector<qsizetype>{5, 4, 3}));
}

} // namespace
} // namespace hrl
