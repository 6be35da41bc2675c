// The grid's cells drawn into images: the colour, darkened when selected, the strike line's
// two colours, the DST strips and the centred text; the empty grid's message.
#include "MeetingPlannerFixture.h"

#include "controls/SafeColors.h"
#include "panes/meeting-planner/MeetingPlannerCell.h"

#include <QPainter>

namespace hrl {
namespace {

// Even numbers, so the frame has a plain middle and the expected rectangles below come out whole.
const QRect kFrame(0, 0, 160, 24);

// Draws one cell onto a transparent image, so a pixel the cell leaves alone reads as alpha 0. The
// font size is fixed in pixels and does not depend on the screen's resolution.
QImage drawn(const MeetingPlannerCell& cell, const QString& text, bool highlighted, bool focused) {
    QImage image(kFrame.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(12);
    cell.drawWithFrame(painter, kFrame, text, font, highlighted, focused);
    return image;
}

// The columns of an image that hold a pixel unlike `background`.
std::pair<int, int> inkColumns(const QImage& image, QColor background, const QRect& within) {
    // Both stay -1 when nothing differs from the background, which the callers rely on to notice a
    // missing drawing.
    int first = -1, last = -1;
    for (int x = within.left(); x <= within.right(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
                // One differing pixel settles the column. Only the left and right edges of
                // `within` matter, as every row of the image is searched.
                break;
            }
    return {first, last};
}

// The row of the strike line: the one with the most pixels of a colour over the text.
int strikeRow(const QImage& image, const QColor& background) {
    // The answer is -1 for an image of nothing but background. On equal counts the upper row wins,
    // because only a larger count replaces the best.
    int best = -1, bestCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) != background;
        if (count > bestCount) {
            best = y;
            bestCount = count;
        }
    }
    return best;
}

TEST(PlannerCell, FillsItsFrameAndDarkensWhenSelected) {
    MeetingPlannerCell cell;
    // 0.8 is exactly 204 of 255, so the colour passes through the 8-bit image unchanged and can be
    // compared directly.
    const QColor day = QColor::fromRgbF(0.8f, 1.f, 0.8f);
    cell.meetingPlannerBackgroundColor = day;
    EXPECT_EQ(drawn(cell, "", false, false).pixelColor(0, 0), day);
    // The opposite corner of the 160 by 24 frame, so the fill must reach the last column and row.
    EXPECT_EQ(drawn(cell, "", false, false).pixelColor(159, 23), day);
    const QColor selected = safeColorWithShadowLevel(day, 0.2, true).color();
    // Compared at 8 bits a channel, because the darkened colour need not fall on a whole step.
    EXPECT_EQ(drawn(cell, "", true, false).pixelColor(5, 5).rgb(), selected.rgb());
    // Without a colour of its own, a selected cell takes the highlight colour and any other cell
    // paints nothing.
    cell.meetingPlannerBackgroundColor.reset();
    EXPECT_EQ(drawn(cell, "", true, false).pixelColor(5, 5).rgb(), MeetingPlannerCell::highlightColor().rgb());
    EXPECT_EQ(drawn(cell, "", false, false).pixelColor(5, 5).alpha(), 0);
}

TEST(PlannerCell, StrikesBegunSlotsLightOnTheFocusedSelectionElseDark) {
    MeetingPlannerCell cell;
    cell.meetingPlannerBackgroundColor = QColor(Qt::white);
    cell.isPastDate = true;
    // Dots leave the line's row to the line.
    const QImage plain = drawn(cell, "..........", false, false);
    // The row is found once, on the unselected cell, and reused for the other two drawings, which
    // have the same frame and text.
    const int y = strikeRow(plain, Qt::white);
    ASSERT_GE(y, 0);
    const QColor dark = plain.pixelColor(kFrame.width() / 2, y);
    EXPECT_LT(dark.lightness(), 200);
    // The background of a selected cell. It lies between the two line colours: the focused line
    // must be lighter than it and the unfocused one darker.
    const QColor darkened = safeColorWithShadowLevel(QColor(Qt::white), 0.2, true).color();
    const QImage focused = drawn(cell, "..........", true, true);
    const QColor light = focused.pixelColor(kFrame.width() / 2, y);
    EXPECT_GT(light.lightness(), darkened.lightness());
    const QImage unfocused = drawn(cell, "..........", true, false);
    EXPECT_LT(unfocused.pixelColor(kFrame.width() / 2, y).lightness(), darkened.lightness());
}

TEST(PlannerCell, DSTStripsNarrowTheTextByFifteenPointsEachSide) {
    MeetingPlannerCell cell;
    cell.meetingPlannerBackgroundColor = QColor(Qt::white);
    EXPECT_EQ(cell.textFrameForCellFrame(kFrame), kFrame);
    EXPECT_TRUE(cell.imageFrameForCellFrame(kFrame).isEmpty());
    // Far too long for the frame, so the ink runs right up to whatever edge the text is held to.
    const QImage wide = drawn(cell, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", false, false);
    cell.showDST = true;
    cell.hasDST = true;
    // 160 less 15 on each side leaves 130.
    EXPECT_EQ(cell.textFrameForCellFrame(kFrame), QRect(15, 0, 130, 24));
    // The right strip begins at 160 - 15 = 145, and 12 points of height in 24 leave 6 above and
    // below.
    EXPECT_EQ(cell.imageFrameForCellFrame(kFrame), QRect(145, 6, 12, 12));
    const QImage narrow = drawn(cell, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", false, false);
    const auto [wl, wr] = inkColumns(wide, Qt::white, kFrame);
    // Stops before column 145, since the indicator in the right strip would count as ink too.
    const auto [nl, nr] = inkColumns(narrow, Qt::white, QRect(0, 0, 145, 24));
    EXPECT_GE(nl, 15);
    EXPECT_LE(nr, 144);
    EXPECT_LE(wl, 2);
    // Centred: the margins on both sides match to a pixel or two.
    const auto [tl, tr] = inkColumns(drawn(cell, "12:00", false, false), Qt::white, QRect(0, 0, 145, 24));
    // The text frame covers columns 15 to 144, so these are its left and right margins.
    EXPECT_NEAR(tl - 15, 144 - tr, 2);
    // The indicator is drawn in the right strip.
    EXPECT_GE(inkColumns(narrow, Qt::white, QRect(145, 0, 15, 24)).first, 145);
    (void)wr;
}

using EmptyPlanner = test::PlannerPaneTest;

TEST_F(EmptyPlanner, ShowsItsMessageCentred) {
    make();
    MeetingPlannerTableView& grid = pane->meetingPlannerTable();
    const QImage image = grid.viewport()->grab().toImage();
    const QColor background = calibratedGrey(0.9);
    EXPECT_EQ(image.pixelColor(2, 2).rgb(), background.rgb());
    // Leaves out the last column of the picture, so that pixels at its very edge do not count as
    // text.
    const auto [first, last] = inkColumns(image, background, image.rect().adjusted(0, 0, -1, -1));
    ASSERT_GE(first, 0);
    // Centred.
    EXPECT_NEAR(first, image.width() - 1 - last, 3);
    EXPECT_EQ(MeetingPlannerTableView::emptyMessage(), "No Cities");
}

} // namespace
} // namespace hrl
