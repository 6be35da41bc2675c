#include "faces/LabelImage.h"

#include "controls/SafeColors.h"

#include <gtest/gtest.h>

#include "FaceFixture.h"

namespace hrl {
namespace {

using test::near;

// A pixel of a y-up point (in points) of the image.
QColor pixelAtYUp(const LabelImage& label, double x, double y) {
    const QImage& image = label.image();
    const double r = image.devicePixelRatio();
    return image.pixelColor(int(x * r), int((label.size().height() - y) * r));
}

class LabelImageAtRatio : public ::testing::TestWithParam<double> {};

TEST_P(LabelImageAtRatio, PillWithDarkerRimAndClearCorners) {
    const double ratio = GetParam();
    LabelImage label(QSizeF(20, 12), ratio);
    EXPECT_EQ(label.image().size(), QSize(int(20 * ratio), int(12 * ratio)));
    const QColor orange(255, 128, 0);
    label.renderWithColor(orange);
    EXPECT_TRUE(near(pixelAtYUp(label, 10, 6), orange)) << pixelAtYUp(label, 10, 6).name().toStdString();
    // The rim (0.5..1.2 from the edge) is the colour shadowed by 0.18.
    const QColor rim = pixelAtYUp(label, 10, 0.9);
    EXPECT_LT(rim.red(), 240);
    EXPECT_NEAR(rim.red(), 255 * 0.82, 30);
    EXPECT_EQ(pixelAtYUp(label, 0.2, 0.2).alpha(), 0);
    EXPECT_EQ(pixelAtYUp(label, 19.8, 11.8).alpha(), 0);
    EXPECT_EQ(pixelAtYUp(label, 1, 11).alpha(), 0); // the round end leaves the corner clear
}

TEST_P(LabelImageAtRatio, DiscPaintsOnlyItsSquare) {
    const double ratio = GetParam();
    LabelImage label(QSizeF(20, 16), ratio);
    label.renderWithColor(QColor(Qt::blue));
    label.renderWithColor(QColor(Qt::red), 10.0);
    // The square (0, 2, 10, 10): floor((16 - 10) / 2) - 1 = 2.
    EXPECT_TRUE(near(pixelAtYUp(label, 5, 7), QColor(Qt::red)));
    EXPECT_TRUE(near(pixelAtYUp(label, 15, 8), QColor(Qt::blue))); // left as it was
    EXPECT_EQ(pixelAtYUp(label, 0.3, 2.3).alpha(), 0);               // the square's corner is cleared
    EXPECT_TRUE(near(pixelAtYUp(label, 5, 13), QColor(Qt::blue)));   // above the square
}

// A pill left for first use is the one drawn at once, also under a disc drawn over it.
TEST_P(LabelImageAtRatio, APillDrawnAtFirstUseIsTheSame) {
    const double ratio = GetParam();
    LabelImage now(QSizeF(20, 16), ratio), later(QSizeF(20, 16), ratio), covered(QSizeF(20, 16), ratio);
    now.renderWithColor(QColor(Qt::blue));
    later.renderWithColorWhenUsed(QColor(Qt::blue));
    EXPECT_EQ(later.image(), now.image());
    covered.renderWithColorWhenUsed(QColor(Qt::blue));
    covered.renderWithColor(QColor(Qt::red), 10.0);
    now.renderWithColor(QColor(Qt::red), 10.0);
    EXPECT_EQ(covered.image(), now.image());
}

INSTANTIATE_TEST_SUITE_P(Ratios, LabelImageAtRatio, ::testing::Values(1.0, 2.0));

TEST(LabelImage, OffsetMovesOnlyTheLeftEndAndMarginsStayEmpty) {
    LabelImage plain(QSizeF(40, 12), 1), shifted(QSizeF(40, 12), 1);
    plain.renderWithColor(QColor(Qt::green), 10, 2);
    shifted.renderWithColor(QColor(Qt::green), 10, 2, 4);
    // The pill's area is (0, 0, 30, 10): its left end starts 4 points further right.
    EXPECT_GT(pixelAtYUp(plain, 2.5, 5).alpha(), 200);
    EXPECT_EQ(pixelAtYUp(shifted, 2.5, 5).alpha(), 0);
    EXPECT_GT(pixelAtYUp(shifted, 6.5, 5).alpha(), 200);
    // Its right end stays.
    EXPECT_EQ(pixelAtYUp(plain, 28.5, 5), pixelAtYUp(shifted, 28.5, 5));
    EXPECT_EQ(pixelAtYUp(plain, 30.5, 5).alpha(), 0);
    EXPECT_EQ(pixelAtYUp(plain, 35, 5).alpha(), 0);  // right margin
    EXPECT_EQ(pixelAtYUp(plain, 15, 11).alpha(), 0); // top margin
}

TEST(LabelImage, ColourWithoutRgbFormGetsDarkGreyRim) {
    QImage pattern(2, 2, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(QColor(0, 0, 255));
    LabelImage label(QSizeF(20, 12), 1);
    label.renderWithColor(QBrush(pattern));
    EXPECT_TRUE(near(pixelAtYUp(label, 10, 6), QColor(0, 0, 255)));
    const QColor rim = pixelAtYUp(label, 10, 0.7);
    EXPECT_NEAR(rim.red(), 85, 25);
    EXPECT_EQ(rim.red(), rim.green());
}

TEST(LabelImage, SharedImagesByLabelNumber) {
    gLabelImages.clear();
    for (int i = 0; i < 10; ++i)
        gLabelImages.push_back(std::make_unique<LabelImage>(QSizeF(20, 12), 1));
    EXPECT_EQ(labelImageForLabel(1), gLabelImages[0].get());
    EXPECT_EQ(labelImageForLabel(10), gLabelImages[9].get());
    EXPECT_EQ(labelImageForLabel(0), nullptr);
    EXPECT_EQ(labelImageForLabel(11), nullptr);
    // Re-rendered in place: the same object shows the new colour.
    LabelImage* first = labelImageForLabel(1);
    first->renderWithColor(QColor(Qt::red));
    first->renderWithColor(QColor(Qt::blue));
    EXPECT_TRUE(near(pixelAtYUp(*labelImageForLabel(1), 10, 6), QColor(Qt::blue)));
    gLabelImages.clear();
}

} // namespace
} // namespace hrl
