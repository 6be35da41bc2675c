// The tray item's pictures: the label pill and the small analog face, read pixel by pixel at
// 2x (a pixel is half a point).
#include "app/MenuBarImages.h"

#include "controls/SafeColors.h"

#include <QColor>
#include <gtest/gtest.h>

namespace hrl {
namespace {

int darkness(const QColor& c) {
    return 255 - (c.red() + c.green() + c.blue()) / 3;
}

// The pixel at a Qt point in points.
QColor at(const QImage& image, QPointF point) {
    return image.pixelColor(int(point.x() * 2), int(point.y() * 2));
}

TEST(MenuBarImages, LabelIsThePillOfTheLabelImagesLeftOfItsMargins) {
    MenuBarImages images;
    const RGBA blue{0.2, 0.4, 0.8, 1};
    const QImage plain = images.labelImage(blue, 0, 1);
    EXPECT_EQ(plain.size(), QSize(11, 10));
    const QImage moved = images.labelImage(blue, 4, 2);
    EXPECT_EQ(moved.size(), QSize(30, 20));
    EXPECT_EQ(moved.devicePixelRatio(), 2);
    // The 8-point pill starts 4 points in; the top point and the right 2 points stay empty.
    const QColor centre = at(moved, {4 + 4.5, 5.5});
    EXPECT_LE(std::abs(centre.red() - 51) + std::abs(centre.green() - 102) +
                  std::abs(centre.blue() - 204),
              6);
    for (const QPointF empty : {QPointF(2, 5), QPointF(8.5, 0.25), QPointF(13.5, 5)})
        EXPECT_EQ(at(moved, empty).alpha(), 0) << empty.x() << "," << empty.y();
    // The rim is darker than the inside.
    EXPECT_GT(darkness(at(moved, {4.8, 5.5})), darkness(centre));
}

struct Face {
    const char* what;
    MenuBarFace face;
    std::vector<QPointF> inked, clear; // offsets from the hands' centre, y-up points
};

TEST(MenuBarImages, FaceHandsAtThreeHalfPastSixAndBeats) {
    MenuBarImages images;
    const double x = 3;
    // The angles of the face at those times (90 - hour / 12 x 360 - minute / 2, 90 - minute x 6;
    // a beats clock at noon: 90 - 180).
    const Face faces[] = {
        {"3:00",
         {x, std::nullopt, false, 0, 90},
         {{2.5, 0}, {4.5, 0}, {0, 3}, {0, 7.5}},
         {{-2.5, 0}, {0, -3}, {6.5, 0}}},
        {"6:30",
         {x, std::nullopt, false, -105, -90},
         {{-0.78, -2.9}, {0, -5}, {0, -7.5}},
         {{0, 3}, {2.5, 0}, {-2.5, 0}}},
        {"beats at noon",
         {x, std::nullopt, true, -90, 90},
         {{0, -3}},
         {{0, 3}, {0, 5.5}, {2.5, 0}}},
    };
    for (const Face& f : faces) {
        const QImage image = images.clockFace(f.face, 2);
        ASSERT_EQ(image.size(), QSize(48, 44)) << f.what;
        // The hands' centre (x + 10.5, 10.5) is Qt (x + 10.5, 11.5).
        const auto qtPoint = [&](QPointF d) { return QPointF(x + 10.5 + d.x(), 11.5 - d.y()); };
        for (const QPointF d : f.inked)
            EXPECT_GT(darkness(at(image, qtPoint(d))), 60)
                << f.what << " " << d.x() << "," << d.y();
        for (const QPointF d : f.clear)
            EXPECT_LT(darkness(at(image, qtPoint(d))), 8) << f.what << " " << d.x() << "," << d.y();
        // The centre dot, grey 0.15, on the hands' centre.
        EXPECT_NEAR(at(image, {x + 10.5, 11.5}).red(), 38, 3) << f.what;
    }
}

TEST(MenuBarImages, FaceDialInTheLabelsShadesOrWhite) {
    MenuBarImages images;
    const RGBA red{0.8, 0.1, 0.1, 1};
    const auto look = [&](std::optional<RGBA> label) {
        const QImage image = images.clockFace({0, label, false, 0, 90}, 2);
        return std::pair{at(image, {14, 15}),
                         at(image, {10.5, 2})}; // inside, and the rim at the top
    };
    const auto [plainInside, plainRim] = look(std::nullopt);
    EXPECT_EQ(plainInside, QColor(Qt::white));
    EXPECT_NEAR(plainRim.red(), 191, 3); // grey 0.75
    const auto [inside, rim] = look(red);
    const QColor fill = safeBackgroundColorWithHighlightLevel(colorOf(red), 0.6).color();
    const QColor frame = safeForegroundColorWithBrightnessLevel(colorOf(red), 0.8).color();
    EXPECT_NEAR(inside.red(), fill.red(), 2);
    EXPECT_NEAR(inside.green(), fill.green(), 2);
    EXPECT_NEAR(rim.red(), frame.red(), 3);
    EXPECT_NEAR(rim.green(), frame.green(), 3);
    // Outside the dial the face is clear.
    EXPECT_EQ(at(images.clockFace({0, red, false, 0, 90}, 2), {1, 1}).alpha(), 0);
}

} // namespace
} // namespace hrl
