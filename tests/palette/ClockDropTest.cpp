#include "palette/ClockDrop.h"

#include <gtest/gtest.h>

namespace hrl {
namespace {

using namespace clock_drop;

TEST(ClockDrop, TakesOnlyOurFacesIndexes) {
    EXPECT_EQ(decodeClockIndex(encodeClockIndex(2), 4), 2);
    EXPECT_EQ(encodeClockIndex(1), QByteArray("\x01\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(decodeClockIndex(encodeClockIndex(4), 4), std::nullopt);
    EXPECT_EQ(decodeClockIndex(encodeClockIndex(-1), 4), std::nullopt);
    EXPECT_EQ(decodeClockIndex(QByteArray("\x01\0\0\0", 4), 4), std::nullopt);
    EXPECT_EQ(decodeClockIndex(QByteArray(9, '\0'), 4), std::nullopt);
    EXPECT_EQ(decodeClockIndex(QByteArray("\0\0\0\0\0\0\0\x01", 8), 4),
              std::nullopt); // big-endian 1
}

// Four clocks in a horizontal palette; the second (index 1, 80 wide) has been lifted out,
// leaving its gap at x = 103. The third face is 100 wide.
std::vector<FaceSlot> liftedHorizontal() {
    return {{0, {{19, 4}, {80, 20}}}, {2, {{187, 4}, {100, 20}}}, {3, {{291, 4}, {80, 20}}}};
}

TEST(ClockDrop, HorizontalReorderOnlyInTheBandNearTheGap) {
    auto faces = liftedHorizontal();
    const Size dragged{80, 20};
    // Over the third face but outside the 80-point band at its right end.
    EXPECT_EQ(reorderTarget(faces, {200, 10}, dragged, false, 1), std::nullopt);
    EXPECT_EQ(reorderTarget(faces, {100, 10}, dragged, false, 1), std::nullopt); // the gap
    ASSERT_EQ(reorderTarget(faces, {210, 10}, dragged, false, 1), 2);

    // The list then reads 1, 3, 2, 4.
    EXPECT_EQ(movedOrder(4, 1, 2), (std::vector<qsizetype>{0, 2, 1, 3}));
    shiftFacesForReorder(faces, 1, 2, /*next visible after 1*/ 2, false, step(dragged, false));
    EXPECT_EQ(faces[1].index, 1);
    EXPECT_EQ(faces[1].frame.origin.x, 103);
    EXPECT_EQ(faces[0].frame.origin.x, 19);
    EXPECT_EQ(faces[2].frame.origin.x, 291);
    // Moving back over the first face's left band.
    EXPECT_EQ(reorderTarget(faces, {20, 10}, dragged, false, 2), 0);
}

TEST(ClockDrop, VerticalReorderInTheBottomBandOfTheFaceBelow) {
    // Vertical: tag 0 is the bottom face (the last clock). Clock 1 of four lifted out;
    // faces are 40 high, the dragged one 20.
    std::vector<FaceSlot> faces{
        {3, {{4, 19}, {100, 40}}}, {2, {{4, 63}, {100, 40}}}, {0, {{4, 151}, {100, 40}}}};
    const Size dragged{100, 20};
    EXPECT_EQ(reorderTarget(faces, {50, 95}, dragged, true, 1),
              std::nullopt); // top half of clock 2
    ASSERT_EQ(reorderTarget(faces, {50, 70}, dragged, true, 1), 2);
    shiftFacesForReorder(faces, 1, 2, 2, true, step(dragged, true));
    EXPECT_EQ(faces[1].index, 1);
    EXPECT_EQ(faces[1].frame.origin.y, 87); // up by one step into the gap
    // Upwards, over the top band of the face above.
    EXPECT_EQ(reorderTarget(faces, {50, 185}, dragged, true, 2), 0);
    EXPECT_EQ(reorderTarget(faces, {50, 160}, dragged, true, 2), std::nullopt);
}

TEST(ClockDrop, LeavingShrinksOnTheSideAwayFromTheAnchor) {
    const Rect r{{100, 100}, {300, 200}};
    // Horizontal: the right edge stays only when anchored right.
    EXPECT_EQ(shrunkForExit(r, 84, false, 0), (Rect{{100, 100}, {216, 200}}));
    EXPECT_EQ(shrunkForExit(r, 84, false, 4), (Rect{{184, 100}, {216, 200}}));
    // Vertical: unanchored or top-anchored keeps the top; bottom-anchored keeps the bottom.
    EXPECT_EQ(shrunkForExit(r, 44, true, 0), (Rect{{100, 144}, {300, 156}}));
    EXPECT_EQ(shrunkForExit(r, 44, true, 32 | 1), (Rect{{100, 144}, {300, 156}}));
    EXPECT_EQ(shrunkForExit(r, 44, true, 8), (Rect{{100, 100}, {300, 156}}));
    EXPECT_EQ(grownForEntry(shrunkForExit(r, 44, true, 8), 44, true, 8), r);
    EXPECT_EQ(grownForEntry(shrunkForExit(r, 84, false, 4), 84, false, 4), r);

    auto faces = liftedHorizontal();
    closeGap(faces, 1, false, 84);
    EXPECT_EQ(faces[0].frame.origin.x, 19);
    EXPECT_EQ(faces[1].frame.origin.x, 103);
    EXPECT_EQ(faces[2].frame.origin.x, 207);
}

TEST(ClockDrop, ReentryLandsAfterThePrecedingVisibleClock) {
    // Horizontal, gap closed: clocks 0, 2, 3 shown; clock 1 is being carried back.
    std::vector<FaceSlot> faces{
        {0, {{19, 4}, {80, 20}}}, {2, {{103, 4}, {80, 20}}}, {3, {{187, 4}, {80, 20}}}};
    const Rect content{{0, 0}, {286, 28}};
    auto all = [](qsizetype) { return true; };
    // Over the empty area after the last face: after the last displayed clock.
    EXPECT_EQ(reentryTarget(faces, {275, 10}, content, false, 1, 3, false, all), 4);
    // Nearest face; ties keep the lower tag.
    EXPECT_EQ(reentryTarget(faces, {101, 10}, content, false, 1, 3, false, all), 0);
    EXPECT_EQ(reentryTarget(faces, {150, 10}, content, false, 1, 3, false, all), 2);
    // Clock 2 hidden: a target of 3 comes back to 2 (right after clock 0, its own place).
    auto twoHidden = [](qsizetype i) { return i != 2; };
    EXPECT_EQ(reentryTarget(faces, {190, 10}, content, false, 1, 3, false, twoHidden), 2);
    // Kept arranged: its own place.
    EXPECT_EQ(reentryTarget(faces, {275, 10}, content, false, 1, 3, true, all), 1);

    // Re-entering at 3 (before clock 3): the clock ends at list position 2.
    EXPECT_EQ(movedOrder(4, 1, reentryPosition(1, 3)), (std::vector<qsizetype>{0, 2, 1, 3}));
    EXPECT_EQ(openGap(faces, 1, 3, false, 84), 2);
    EXPECT_EQ(faces[1].index, 1);                 // clock 2 moved up to position 1
    EXPECT_EQ(faces[2].frame.origin.x, 187 + 84); // clock 3 makes room
    EXPECT_EQ(faces[1].frame.origin.x, 103);
    // Backwards: moving clock 3 in front of clock 0.
    EXPECT_EQ(movedOrder(4, 3, reentryPosition(3, 0)), (std::vector<qsizetype>{3, 0, 1, 2}));
}

TEST(ClockDrop, DisplayedRangeHoldsTheDraggedClock) {
    EXPECT_EQ(displayedRangeWithDragged(2, 5, 1), (std::pair<qsizetype, qsizetype>{1, 5}));
    EXPECT_EQ(displayedRangeWithDragged(2, 5, 7), (std::pair<qsizetype, qsizetype>{2, 7}));
    EXPECT_EQ(displayedRangeWithDragged(2, 5, 3), (std::pair<qsizetype, qsizetype>{2, 5}));
}

TEST(ClockDrop, DistanceToRect) {
    const Rect r{{10, 10}, {20, 10}};
    EXPECT_EQ(distanceToRect({15, 15}, r), 0);
    EXPECT_EQ(distanceToRect({5, 15}, r), 5);
    EXPECT_EQ(distanceToRect({33, 24}, r), 5); // corner: 3, 4
}

} // namespace
} // namespace hrl
