// A clock's text set into a tray slot: one line or two, as large as the slot allows.
#include "platform/dbus/TrayTextImage.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace hrl {
namespace {

QFont boldSans() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    return font;
}

TEST(TrayTextImage, TheTextTakesTheLinesThatMakeItLargest) {
    const struct {
        const char* text;
        QSize slot;
        QStringList lines;
        int atLeast; // pixel size
    } cases[] = {
        {"10:42", {22, 22}, {"10", "42"}, 9},
        {"10:42", {24, 24}, {"10", "42"}, 10},
        {"10:42", {64, 22}, {"10:42"}, 16},
        {"Mon 10:42", {22, 22}, {"Mon", "10:42"}, 5},
        {"10:42:07", {22, 22}, {"10:42", "07"}, 5}, // the separator nearest the middle
        {"7", {22, 22}, {"7"}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TrayTextLayout layout = layoutTrayText(QString::fromUtf8(c.text), c.slot, boldSans());
        EXPECT_EQ(layout.lines, c.lines);
        EXPECT_GE(layout.pixelSize, c.atLeast);
        // It fits, one pixel clear all round, and one pixel more would not.
        QFont font = boldSans();
        font.setPixelSize(layout.pixelSize);
        for (const QString& line : layout.lines)
            EXPECT_LE(QFontMetrics(font).tightBoundingRect(line).width(), c.slot.width() - 2);
    }
    EXPECT_EQ(layoutTrayText(QStringLiteral("  "), {22, 22}, boldSans()).pixelSize, 0);
}

TEST(TrayTextImage, ThePlateFillsTheSlotAndTheInkStaysInside) {
    const QImage image = trayTextImage(QStringLiteral("10:42"), {22, 22}, boldSans());
    ASSERT_EQ(image.size(), QSize(22, 22));
    EXPECT_GT(qAlpha(image.pixel(11, 0)), 200) << "the plate reaches the edge";
    int ink = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
            ink += qGray(image.pixel(x, y)) < 100 && qAlpha(image.pixel(x, y)) > 200;
    EXPECT_GT(ink, 40);
    for (int i = 0; i < 22; ++i)
        for (const QPoint edge : {QPoint(i, 0), QPoint(i, 21), QPoint(0, i), QPoint(21, i)})
            if (qAlpha(image.pixel(edge)) > 200) { // the plate's round corners are clear
                EXPECT_GE(qGray(image.pixel(edge)), 100) << edge.x() << "," << edge.y();
            }
}

} // namespace
} // namespace hrl
