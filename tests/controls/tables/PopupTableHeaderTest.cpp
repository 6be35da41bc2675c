/*
 * Checks the layout and mouse handling of table header cells that show a plate with an arrow and
 * open a menu when it is clicked. The cell tests compute sizes from a fixed character width; the
 * others send clicks, pointer moves and notices to a real table whose header records the menu
 * instead of opening it. The table is its own controller and decides which column has a working
 * plate. A plate has to be laid out before its size can be read, and it shows only in an active
 * window, so tests that depend on activation or pointer moves check for them first.
 */
#include "controls/tables/ColumnToggle.h"
#include "controls/tables/PopupTableHeaderCell.h"
#include "controls/tables/PopupTableHeaderView.h"
#include "controls/tables/VLColors.h"
#include "controls/windows/VLToolbar.h"
#include "platform/process/NotificationCenter.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "FixedTextMeasure.h"

namespace hrl {
namespace {

// Replaces the opening of the menu, which would wait for the user, by a note of the call and of
// the state at that moment.
class RecordingHeader final : public PopupTableHeaderView {
public:
    using PopupTableHeaderView::PopupTableHeaderView;
    int menusOpened = 0;
    bool pressedWhileOpen = false;
    QRect openedBelow;

protected:
    void popUpMenu(QMenu&, const QRect& below) override {
        ++menusOpened;
        openedBelow = below;
        // The pressed state has to be read here, while the menu counts as open, because it is gone
        // once the click is over. A cell of another type in column 0 reads as not pressed.
        auto* cell = dynamic_cast<PopupTableHeaderCell*>(headerCell(0));
        pressedWhileOpen = cell && cell->pressed();
    }
};

class ToggleTable final : public QTableWidget, public ColumnToggleTable, public ColumnToggleController {
public:
    ToggleTable() : QTableWidget(3, 2) {
        header = new RecordingHeader(this);
        // The table takes ownership of the header; the member pointer is only for access.
        setHorizontalHeader(header);
        // A header created by hand is not clickable by default, and without this sectionPressed
        // would not be emitted.
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        // The sorted column is Country, so City gives up no room to the sort indicator.
        header->setSortIndicator(1, Qt::AscendingOrder);
        auto city = std::make_unique<PopupTableHeaderCell>(QStringLiteral("City"));
        city->setPopUpMenu(&menu);
        header->setHeaderCell(0, std::move(city));
        header->setHeaderCell(1, std::make_unique<TruncatedTableHeaderCell>(QStringLiteral("Country")));
        header->resizeSection(0, 100);
        header->resizeSection(1, 100);
        resize(260, 120);
    }
    bool allowColumnToggle() const override { return allow; }
    const ColumnToggleController* columnToggleController() const override { return this; }
    QString columnIdentifier(int logicalIndex) const override {
        return logicalIndex == 0 ? column::kCity : logicalIndex == 1 ? QStringLiteral("Country") : QString();
    }
    // Only City may be hidden, so a click on Country goes the ordinary way.
    bool columnIsTogglable(const QString& identifier) const override { return identifier == column::kCity; }

    // Column 0 must hold a PopupTableHeaderCell, since the result of the cast is dereferenced
    // unchecked.
    PopupTableHeaderCell& cityCell() const { return *dynamic_cast<PopupTableHeaderCell*>(header->headerCell(0)); }

    bool allow = true;
    QMenu menu;
    RecordingHeader* header;
};

// Sends a whole click, press and release, to the viewport, where a header gets its mouse events.
// Both are handled before this returns.
void press(QWidget& viewport, QPoint at) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), viewport.mapToGlobal(QPointF(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewport, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, QPointF(at), viewport.mapToGlobal(QPointF(at)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewport, &r);
}

// Whether the plate colour shows in the first section.
bool plateShows(RecordingHeader& header) {
    const QImage image = header.viewport()->grab().toImage();
    const QColor plate = VLColors::colors().mouseOverPlateColor();
    // One pixel of exactly the plate colour is enough, so blended edges do not matter. The limit
    // of 100 is the width given to the first section.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 100 && x < image.width(); ++x)
            if (image.pixelColor(x, y) == plate)
                return true;
    return false;
}

TEST(TruncatedTableHeaderCell, RoomForTheSortIndicatorOfTheSortedColumn) {
    test::FixedTextMeasure widths;
    widths.charWidth = 10;
    TruncatedTableHeaderCell cell(QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Each character, dots included, is 10 wide. Of the 100 there are 6 kept free, so nine
    // characters fit in 94 and a tenth would not; the sort indicator takes 10 more, leaving room
    // for eight.
    EXPECT_EQ(cell.truncatedTitle(100, false), QStringLiteral("ABCDEF...")); // 90 <= 94
    EXPECT_EQ(cell.truncatedTitle(100, true), QStringLiteral("ABCDE..."));   // 80 <= 84
    TruncatedTableHeaderCell fits(QStringLiteral("ABCDEFGHI"));
    EXPECT_EQ(fits.truncatedTitle(100, false), QStringLiteral("ABCDEFGHI"));
}

TEST(PopupTableHeaderCell, PlateIsTitlePlus18OrTheColumnLess18AndNeverNegative) {
    test::FixedTextMeasure widths;
    widths.charWidth = 10;
    PopupTableHeaderCell cell(QStringLiteral("Abc"));
    cell._calculateLayoutForFrame({100, 17});
    // Three characters take 30, and 30 + 18 = 48 is within the limit of 100 - 18 = 82.
    EXPECT_EQ(cell.popUpCellSize(), 48);
    EXPECT_EQ(cell.labelRect(), QRectF(0, -2, 48, 18));
    // The arrow: 6 wide, 10 from the plate's right end, its tip 6 below its base.
    EXPECT_EQ(cell.arrowPath().boundingRect(), QRectF(38, 4, 6, 6));
    cell.setTitle(QStringLiteral("ABCDEFGH"));
    // The new title needs a new layout before the size is read: 80 + 18 = 98 exceeds the limit, so
    // the plate is 82.
    cell._calculateLayoutForFrame({100, 17});
    EXPECT_EQ(cell.popUpCellSize(), 82);
    cell._calculateLayoutForFrame({10, 17});
    // 10 - 18 would be -8; the size stops at 0 and both paths are empty, so there is nothing to
    // draw.
    EXPECT_EQ(cell.popUpCellSize(), 0);
    EXPECT_TRUE(cell.arrowPath().isEmpty());
    EXPECT_TRUE(cell.backgroundPath().isEmpty());
}

TEST(PopupTableHeaderCell, CopiesShareTheMenuAndNeverShowThePlate) {
    QMenu menu;
    PopupTableHeaderCell cell(QStringLiteral("City"));
    cell.setPopUpMenu(&menu);
    // Passing null leaves the menu set before in place.
    cell.setPopUpMenu(nullptr);
    EXPECT_EQ(cell.toggleMenu().menu, &menu);
    EXPECT_EQ(cell.toggleMenu().title, QStringLiteral("PopUpCell"));
    cell.setMouseOver(true);
    const auto copy = cell.copy();
    EXPECT_TRUE(cell.drawIndicator());
    // The copy keeps the mouse-over state, as checked below, but does not show the indicator for
    // it.
    EXPECT_FALSE(copy->drawIndicator());
    // Addresses are compared: the copy refers to the same objects and not to equal ones.
    EXPECT_EQ(&copy->toggleMenu(), &cell.toggleMenu());
    EXPECT_EQ(&copy->backgroundPath(), &cell.backgroundPath());
    EXPECT_TRUE(copy->mouseOver());
}

class PopupHeaderTest : public ::testing::Test {
protected:
    ToggleTable table;
    PopupHeaderTest() {
        table.show();
        QApplication::setActiveWindow(&table);
    }
};

TEST_F(PopupHeaderTest, PlateOnlyUnderTheMouseInTheActiveWindowAndNotForCopies) {
    if (!table.isActiveWindow())
        GTEST_SKIP() << "the platform does not activate windows";
    // Sets a known state, since the real pointer may happen to be over the header.
    table.header->_setMouseOver(false);
    EXPECT_FALSE(plateShows(*table.header));
    table.header->_setMouseOver(true);
    EXPECT_TRUE(plateShows(*table.header));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(plateShows(*table.header));
    QApplication::setActiveWindow(&table);
    // The mouse-over state was not touched in between, so activation alone hides the plate and
    // brings it back.
    EXPECT_TRUE(plateShows(*table.header));

    table.header->setHeaderCell(0, table.cityCell().copy());
    // Sets the state on the new cell, so a missing plate is due to its being a copy.
    table.header->_setMouseOver(true);
    EXPECT_FALSE(plateShows(*table.header));
}

TEST_F(PopupHeaderTest, PlateClickOpensTheMenuOtherClicksSort) {
    QList<int> pressed;
    QObject::connect(table.header, &QHeaderView::sectionPressed, [&pressed](int section) { pressed << section; });
    table.header->_setMouseOver(true);
    // Lays the cell out by hand, because the click positions below depend on the plate's width.
    table.cityCell()._calculateLayoutForFrame({100, double(table.header->height())});
    const int plate = int(table.cityCell().popUpCellSize());
    ASSERT_GT(plate, 18);
    // The focus starts on the header so that the check after the click shows it moving to the
    // table.
    table.header->setFocus();

    press(*table.header->viewport(), QPoint(5, 5));
    EXPECT_EQ(table.header->menusOpened, 1);
    EXPECT_TRUE(table.header->pressedWhileOpen);
    EXPECT_EQ(table.header->openedBelow, QRect(0, 0, plate, table.header->viewport()->height()));
    EXPECT_FALSE(table.cityCell().pressed());
    if (table.isActiveWindow()) {
        EXPECT_TRUE(table.hasFocus());
    }
    // The header keeps a plate click to itself; an emitted sectionPressed would make it count as a
    // click for sorting.
    EXPECT_EQ(pressed.count(), 0);

    press(*table.header->viewport(), QPoint(1, 5)); // left of the plate's hit area
    // The plate is at most 82 wide in this column of 100, so 5 beyond it is still the City column.
    press(*table.header->viewport(), QPoint(plate + 5, 5));
    press(*table.header->viewport(), QPoint(105, 5)); // a column that may not be hidden
    EXPECT_EQ(table.header->menusOpened, 1);
    ASSERT_EQ(pressed.count(), 3);
    EXPECT_EQ(pressed.at(2), 1);

    // The permission is asked for at the time of the click, so the same spot now acts as a plain
    // header.
    table.allow = false;
    press(*table.header->viewport(), QPoint(5, 5));
    EXPECT_EQ(table.header->menusOpened, 1);
    EXPECT_EQ(pressed.count(), 4);
}

TEST_F(PopupHeaderTest, NarrowColumnHasNoPlateAndNoClick) {
    QList<int> pressed;
    QObject::connect(table.header, &QHeaderView::sectionPressed, [&pressed](int section) { pressed << section; });
    // resizeSection() does not go below the minimum size, so that has to be lowered before a width
    // of 16 is possible. Since 16 - 18 is negative, no plate is left to click.
    table.header->setMinimumSectionSize(0);
    table.header->resizeSection(0, 16);
    press(*table.header->viewport(), QPoint(5, 5));
    EXPECT_EQ(table.header->menusOpened, 0);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(table.cityCell().popUpCellSize(), 0);
}

TEST_F(PopupHeaderTest, ToolbarShowAndHideRecheckTheMouse) {
    table.header->setColumnToggleTracking(true);
    ASSERT_TRUE(table.header->hasTrackingRect());
    QCursor::setPos(table.header->viewport()->mapToGlobal(QPoint(20, 5)));
    if (QCursor::pos() != table.header->viewport()->mapToGlobal(QPoint(20, 5)))
        GTEST_SKIP() << "the platform does not move the pointer";
    // No events are processed after the pointer is moved, so the new state comes from the notice
    // and not from a mouse move.
    NotificationCenter::defaultCenter().post(QString(VLToolbar::kShowNotification));
    EXPECT_TRUE(table.cityCell().mouseOver());
    // The table is 120 high, so 500 lies well below it.
    QCursor::setPos(table.header->viewport()->mapToGlobal(QPoint(20, 500)));
    NotificationCenter::defaultCenter().post(QString(VLToolbar::kHideNotification));
    EXPECT_FALSE(table.cityCell().mouseOver());
    // Without tracking the notices change nothing.
    table.header->setColumnToggleTracking(false);
    // The pointer is over the header again, so only the missing tracking can explain that the
    // state stays off.
    QCursor::setPos(table.header->viewport()->mapToGlobal(QPoint(20, 5)));
    NotificationCenter::defaultCenter().post(QString(VLToolbar::kShowNotification));
    EXPECT_FALSE(table.cityCell().mouseOver());
}

} // namespace
} // namespace hrl
