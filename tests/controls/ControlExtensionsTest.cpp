/*
 * Checks helpers that fit a control to its size hint while chosen edges stay in place, and one
 * that shrinks a menu's font. The widgets are never shown; geometry is set by hand and compared
 * after each call.
 */
#include "controls/ControlExtensions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace hrl;

TEST(ControlExtensions, SizeToFitAndAlignRightKeepsTheRightAndBottomEdges) {
    QWidget window;
    QPushButton button(QStringLiteral("Check Now"), &window);
    button.setGeometry(100, 40, 300, 50);
    const QSize hint = button.sizeHint();
    // If the button already had its hinted width, the kept right edge would prove nothing.
    ASSERT_NE(hint.width(), 300);
    sizeToFitAndAlignRight(button);
    EXPECT_EQ(button.size(), hint);
    // The edges come from the geometry set above: 100 + 300 = 400 and 40 + 50 = 90.
    EXPECT_EQ(button.x() + button.width(), 400);
    EXPECT_EQ(button.y() + button.height(), 90);
}

TEST(ControlExtensions, SizeToFitAndAdjustControlMovesTheNeighboursLeftEdge) {
    QWidget window;
    QLabel label(QStringLiteral("Units:"), &window);
    QPushButton neighbour(QStringLiteral("Celsius"), &window);
    const int hintWidth = label.sizeHint().width();

    // A shrink of 10: the neighbour's left edge follows 10 to the left, its right edge stays.
    label.setGeometry(20, 10, hintWidth + 10, label.sizeHint().height());
    neighbour.setGeometry(200, 5, 80, 30);
    sizeToFitAndAdjustControl(label, neighbour);
    EXPECT_EQ(label.width(), hintWidth);
    EXPECT_EQ(neighbour.geometry(), QRect(190, 5, 90, 30));

    // No change of width: the neighbour is left alone.
    sizeToFitAndAdjustControl(label, neighbour);
    EXPECT_EQ(neighbour.geometry(), QRect(190, 5, 90, 30));

    // A growth moves it the other way.
    label.resize(hintWidth - 6, label.height());
    sizeToFitAndAdjustControl(label, neighbour);
    // The label grows by 6, so the left edge goes from 190 to 196 and the width from 90 to 84. The
    // right edge stays at 280.
    EXPECT_EQ(neighbour.geometry(), QRect(196, 5, 84, 30));
}

TEST(ControlExtensions, UseSmallFontSetsTheMenusOwnFontOnly) {
    QMenu menu;
    QAction* bold = menu.addAction(QStringLiteral("Bold"));
    QFont boldFont = bold->font();
    boldFont.setBold(true);
    boldFont.setPixelSize(20);
    bold->setFont(boldFont);
    useSmallFont(menu);
    EXPECT_EQ(menu.font().pixelSize(), 11);
    // The action's explicitly set font wins over the menu's.
    EXPECT_EQ(bold->font().pixelSize(), 20);
}
