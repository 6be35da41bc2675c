/*
 * Checks the geometry and texts used when a palette is anchored to a screen corner. Rectangles are
 * an origin and a size with y growing upwards, and an anchor is a set of bits joining a horizontal
 * and a vertical edge, with 0 for no anchor. The same anchor values run through corner choice,
 * offsets, guides, marker frames and hints.
 */
#include "palette/Anchoring.h"

#include <gtest/gtest.h>

namespace hrl {
namespace {

using namespace anchoring;

const Rect kScreen{{0, 0}, {800, 600}};

// The bits add up as left 1, right 4, bottom 8 and top 32, so 33 is top left. The centred window
// has gaps of 350 left and right and 280 above and below, hence the tie.
TEST(Anchoring, NearestCornerCountsGapsByDistance) {
    struct Case {
        const char* name;
        Rect window;
        qint64 anchor;
    } cases[] = {
        {"centred: ties go left and top", {{350, 280}, {100, 40}}, 33},
        {"near the bottom left", {{30, 20}, {100, 40}}, 9},
        {"near the bottom right", {{650, 20}, {100, 40}}, 12},
        {"near the top right", {{650, 500}, {100, 40}}, 36},
        {"sticking out on the left, low", {{-50, 10}, {100, 40}}, 9},
        {"sticking out past the right and the top", {{760, 580}, {100, 40}}, 36},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestAnchorInScreen(c.window, kScreen), c.anchor) << c.name;
}

// Offsets run from the anchored edge inwards: 600 - (540 + 40) = 20 from the top, negative once
// the window sticks out. Guides need equal offsets, but equal negative ones show none. Without an
// anchor both offsets are a fixed 5, whatever the window's position.
TEST(Anchoring, OffsetsAndGuides) {
    struct Case {
        const char* name;
        Rect window;
        qint64 anchor;
        double h, v;
        bool guides;
    } cases[] = {
        {"20 and 20 from the top left", {{20, 540}, {100, 40}}, 33, 20, 20, true},
        {"20 and 21", {{20, 539}, {100, 40}}, 33, 20, 21, false},
        {"sticking out by 5 both ways", {{-5, 565}, {100, 40}}, 33, -5, -5, false},
        {"bottom right", {{680, 20}, {100, 40}}, 12, 20, 20, true},
        {"not anchored", {{20, 20}, {100, 40}}, 0, 5.0, 5.0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(horizontalOffset(c.window, kScreen, c.anchor), c.h) << c.name;
        EXPECT_EQ(verticalOffset(c.window, kScreen, c.anchor), c.v) << c.name;
        EXPECT_EQ(guidesShown(c.h, c.v), c.guides) << c.name;
    }
    // Along the palette's outermost row and column at its anchored edges.
    EXPECT_EQ(horizontalGuideAtOffset(kScreen, 33, 20), (Rect{{0, 579}, {800, 1}}));
    EXPECT_EQ(verticalGuideAtOffset(kScreen, 33, 20), (Rect{{20, 0}, {1, 600}}));
    EXPECT_EQ(horizontalGuideAtOffset(kScreen, 12, 20), (Rect{{0, 20}, {800, 1}}));
    // The guide is one point thick, so from the right it starts at 800 - 20 - 1 = 779.
    EXPECT_EQ(verticalGuideAtOffset(kScreen, 12, 20), (Rect{{779, 0}, {1, 600}}));
    // No anchor means no edge to measure from, and the guide is an empty rectangle.
    EXPECT_EQ(horizontalGuideAtOffset(kScreen, 0, 20), Rect{});
    EXPECT_EQ(verticalGuideAtOffset(kScreen, 0, 20), Rect{});
}

// The screen's origin is not zero, so a frame that ignored it would fail. A marker is 40 long
// along an axis where it touches an edge and 80 where it is centred: 100 + 400 - 40 = 460. An axis
// without a bit gets position and length 0.
TEST(Anchoring, MarkerFramesForEveryBit) {
    const Rect s{{100, 50}, {800, 600}};
    struct Case {
        qint64 anchor;
        Rect frame;
        Point centre; // in bounds of the frame's size
    } cases[] = {
        {Left | Bottom, {{100, 50}, {40, 40}}, {0, 0}},
        {Right | Bottom, {{860, 50}, {40, 40}}, {40, 0}},
        {Left | Top, {{100, 610}, {40, 40}}, {0, 40}},
        {Right | Top, {{860, 610}, {40, 40}}, {40, 40}},
        {HorizontalCentre | VerticalCentre, {{460, 310}, {80, 80}}, {40, 40}},
        {Left | VerticalCentre, {{100, 310}, {40, 80}}, {0, 40}},
        {HorizontalCentre | Top, {{460, 610}, {80, 40}}, {40, 40}},
        {Right, {{860, 0}, {40, 0}}, {40, 0}},
        {0, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(anchorWindowFrame(s, kMarkerRadius, c.anchor), c.frame) << c.anchor;
        EXPECT_EQ(markerCentre(Rect{{0, 0}, c.frame.size}, c.anchor), c.centre) << c.anchor;
    }
}

TEST(Anchoring, TheHintsThreeTexts) {
    const QStringList keys{QStringLiteral("A"), QStringLiteral("L")};
    // The first key name anchors or releases, the second locks or unlocks.
    EXPECT_EQ(hintMessage(0, false, keys),
              "Press Ctrl+A to anchor the palette to the nearest corner");
    EXPECT_EQ(hintMessage(33, false, keys),
              "Press Ctrl+L to lock the anchor to its corner\nPress Ctrl+A to release the anchor");
    EXPECT_EQ(hintMessage(33, true, keys),
              "Press Ctrl+L to unlock the anchor\nPress Ctrl+A to release the anchor");
    // Without the two names the texts keep their places empty.
    EXPECT_EQ(hintMessage(0, false, {QStringLiteral("A")}),
              "Press Ctrl+ to anchor the palette to the nearest corner");
    EXPECT_EQ(centredIn(Size{200, 64}, Rect{{100, 50}, {800, 600}}), (Rect{{400, 318}, {200, 64}}));
}

} // namespace
} // namespace hrl
