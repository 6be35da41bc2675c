// The taskbar icon's faces: text sizes and layout with fixed text widths, the analog face's
// geometry for a line height of 20, colours, and the pictures they paint.
#include "faces/AnalogClockDrawer.h"
#include "faces/DigitalClockDrawer.h"

#include "controls/SafeColors.h"
#include "model/OperatingSystem.h"

#include <QPainter>
#include <QtMath>
#include <cmath>
#include <gtest/gtest.h>

#include "FaceFixture.h"

namespace hrl {
namespace {

using namespace test;

const QRectF kPicture(0, 0, 128, 128);

class DockFaceTest : public FaceTest {
protected:
    // Widths of `perPoint` per character and point of size, plus `extra` below 24 points:
    // text that does not shrink in proportion to its size.
    void widthsPerPoint(double perPoint, double extra = 0) {
        // Both numbers are captured by value because the measure is called long after this
        // function has returned. The height is 15 whatever the font, so line heights have to come
        // from elsewhere.
        setTextMeasure([perPoint, extra](const QString& text, const QFont& font, double) {
            const double points = fontPointSize(font);
            return QSizeF(text.size() * perPoint * points + (points < 24 ? extra : 0), 15);
        });
    }
    // Paints one clock into a fresh picture, so no test sees leftovers of an earlier drawing.
    static QImage draw(ClockDrawer& drawer, Date date, qsizetype index = 0) {
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red); // the drawer clears what it does not paint
        QPainter p(&image);
        drawer.drawClockAtIndex(p, index, date);
        return image;
    }
    // Layout rectangles and points are y-up while image rows count downwards, so y is flipped
    // about the picture's height of 128.
    static QPointF qt(QPointF yUp) { return {yUp.x(), 128 - yUp.y()}; }
    static QPointF along(QPointF centre, double degrees, double distance) {
        const double a = qDegreesToRadians(degrees);
        return centre + distance * QPointF(std::cos(a), std::sin(a));
    }
    static int darkness(const QColor& c) { return 255 - (c.red() + c.green() + c.blue()) / 3; }
    static QColor solid(const QBrush& b) { return b.color(); }
};

TEST_F(DockFaceTest, DigitalFontSizeShrinksToTheWidthAndNeverBelowNine) {
    DigitalClockDrawer drawer(kPicture, 0, false, false);
    const QString thirteen(13, QLatin1Char('x'));
    widthsPerPoint(1.0);
    EXPECT_EQ(drawer._fontSizeForString(QStringLiteral("abcd"), 104), 24); // 96 wide: fits
    // Makes 13 characters exactly 208 wide at 24 points. The proportional guess is 24 x 104 / 208
    // = 12, and the text then just fits.
    widthsPerPoint(208.0 / 13 / 24);
    EXPECT_EQ(drawer._fontSizeForString(thirteen, 104), 12); // 208 wide; 104 at 12
    // At 24 points the extra is off and the text is 202 wide, so the guess is 24 x 104 / 202,
    // rounded down to 12. There it measures 101 + 6 = 107, still over 104, and one point more is
    // taken off.
    widthsPerPoint(202.0 / 13 / 24, 6);
    EXPECT_EQ(drawer._fontSizeForString(thirteen, 104), 11); // 208 wide; still 107 at 12
    VLOperatingSystem::setProfile(VLOperatingSystem::forRelease(9, 5));
    EXPECT_EQ(drawer._fontSizeForString(thirteen, 104), 12); // older releases do not check
    // The profile is shared state, so it is set back at once; the checks that follow rely on the
    // newest rules.
    VLOperatingSystem::setProfile(VLOperatingSystem::newest());
    // A hundred characters would need 24 x 104 / 2400, about 1 point, which is raised to 9 even
    // though the text then overflows.
    widthsPerPoint(1.0);
    EXPECT_EQ(drawer._fontSizeForString(QString(100, QLatin1Char('x')), 104), 9);
}

TEST_F(DockFaceTest, DigitalLinesSitAboveAndBelowTheSeparator) {
    DigitalClockDrawer drawer(kPicture, 0, false, false);
    // The box keeps its 120 x 80 and is centred: (128 - 120) / 2 = 4 and (128 - 80) / 2 = 24. A
    // 200 x 100 picture moves it without stretching it.
    EXPECT_EQ(drawer.box(), QRectF(4, 24, 120, 80));
    EXPECT_EQ(DigitalClockDrawer(QRectF(0, 0, 200, 100), 0, false, false).box(),
              QRectF(40, 10, 120, 80));
    const double L = drawer.defaultLineHeight();
    EXPECT_EQ(L, HRLDefaultLineHeight(systemFontOfSize(24)));

    widthsPerPoint(1.0);
    const DockTextLine fits = drawer.upperLine(QStringLiteral("Oslo"), true, false);
    // The text is inset by 8 on each side of the box, 120 - 16 = 104, and starts 5 above the
    // middle at 64; the y axis points up here.
    EXPECT_EQ(fits.rect, QRectF(12, 69, 104, L));
    EXPECT_EQ(fontPointSize(fits.font), 24);

    widthsPerPoint(208.0 / 13 / 24);
    const DockTextLine upper = drawer.upperLine(QString(13, QLatin1Char('x')), false, false);
    const double L12 = HRLDefaultLineHeight(systemFontOfSize(12));
    EXPECT_EQ(fontPointSize(upper.font), 12);
    EXPECT_EQ(upper.rect,
              QRectF(12, 69 + std::floor((L - L12) / 2), 104, L12)); // centred in the 24-pixel slot
    const DockTextLine lower = drawer.lowerLine(QString(13, QLatin1Char('1')));
    EXPECT_EQ(fontPointSize(lower.font), 12);
    // Mirrors the upper line: this one hangs from 59, 5 below the middle, and half of the height
    // saved by the smaller font is left above it.
    EXPECT_EQ(lower.rect, QRectF(12, 59 - L12 - std::floor((L - L12) / 2), 104, L12));
}

TEST_F(DockFaceTest, ShortenedCitiesKeepTheirSizeOtherTextsShrink) {
    DigitalClockDrawer drawer(kPicture, 0, false, true);
    widthsPerPoint(1.0); // 24 a character at 24 points: 4 characters fit
    const QString city = QStringLiteral("Ouagadougou");
    // The last two arguments decide the treatment: the text is a city, and shortening is wanted.
    // Both must be true for the size to be kept, as the next two cases show.
    const DockTextLine cut = drawer.upperLine(city, true, true);
    EXPECT_EQ(fontPointSize(cut.font), 24);
    // 104 / 24 leaves room for four characters, and the dots take three of them.
    EXPECT_EQ(cut.text, QStringLiteral("...u")); // 4 characters of 24 pixels

    // Not a city (a weekday and date), or no shortening: shrunk, then cut at 9 points.
    const DockTextLine shrunk = drawer.upperLine(QStringLiteral("Tue 5"), false, true);
    EXPECT_EQ(fontPointSize(shrunk.font), 20); // floor(24 x 104 / 120) = 21, 105 wide: 20
    EXPECT_EQ(shrunk.text, QStringLiteral("Tue 5"));
    const DockTextLine tiny = drawer.upperLine(city + city, true, false);
    EXPECT_EQ(fontPointSize(tiny.font), 9);
    EXPECT_EQ(tiny.text, QStringLiteral("Ouag...ugou")); // 11 of 9 pixels fit in 104

    // The time is never cut in its middle.
    const DockTextLine time = drawer.lowerLine(QStringLiteral("10:41:07 AM +02:00 (x)"));
    EXPECT_EQ(fontPointSize(time.font), 9);
    EXPECT_EQ(time.text, QStringLiteral("10:41:07..."));
}

TEST_F(DockFaceTest, OpacityIsHeldWithinZeroAndOne) {
    DigitalClockDrawer drawer(kPicture, 0, false, false);
    EXPECT_EQ(drawer.opacity(), 1.0);
    // One value below the range, one above it and one inside, which must pass through unchanged.
    const struct { double in, stored; } table[] = {{-0.5, 0}, {2, 1}, {0.4, 0.4}};
    for (const auto& row : table) {
        drawer.setOpacity(row.in);
        EXPECT_EQ(drawer.opacity(), row.stored) << row.in;
    }
}

TEST_F(DockFaceTest, DigitalPictureIsTheTranslucentBoxOnAClearBorder) {
    setTextMeasure({}); // the fonts' own widths, as drawn
    clocks({cityClock(QStringLiteral("Oslo"), 0)});
    DigitalClockDrawer drawer(kPicture, 0, false, false, list.get());
    QImage image = draw(drawer, at(10, 41));
    // The frame's line reaches 2 pixels beyond the box.
    for (const QPoint p :
         {QPoint(1, 1), QPoint(1, 64), QPoint(64, 20), QPoint(64, 107), QPoint(127, 64)})
        EXPECT_EQ(image.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
    // An opacity of 0.85 is 0.85 x 255 = 216.75, stored as 217.
    EXPECT_TRUE(near(image.pixelColor(8, 64), QColor(255, 255, 255, 217), 2)); // white at 0.85
    EXPECT_TRUE(
        near(image.pixelColor(4, 64), QColor(204, 204, 204, 255), 2)); // the frame, grey 0.8
    EXPECT_TRUE(near(image.pixelColor(64, 64), QColor(204, 204, 204, 255), 2)); // the separator
    // Text above and below the separator.
    const auto inked = [&image](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 12; x < 116; ++x)
                if (darkness(image.pixelColor(x, y)) > 150)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(28, 60));
    EXPECT_TRUE(inked(68, 100));

    drawer.setOpacity(0.5);
    image = draw(drawer, at(10, 41));
    // The face's opacity multiplies that of the background: 217 x 0.5 is about 108.
    EXPECT_NEAR(image.pixelColor(8, 64).alpha(), 108, 2);
}

TEST_F(DockFaceTest, ColoursFollowTheLabelStyleAndBackground) {
    DigitalClockDrawer digital(kPicture, 0, false, false);
    AnalogClockDrawer analog(kPicture, 0, false, false);
    // One label colour with three different channels serves the whole table, so a mixed-up channel
    // would show.
    const std::optional<QBrush> label = QBrush(QColor::fromRgbF(0.2f, 0.4f, 0.8f));
    const QColor c = label->color();
    const auto a = [](QColor color, double alpha) {
        color.setAlphaF(float(alpha));
        return color;
    };
    // The expected colours come from the same helpers that the drawers can draw on, so the table
    // checks which helper and level belong to a style, not the colour arithmetic itself.
    const auto H = [&](double l) { return safeForegroundColorWithHighlightLevel(c, l).color(); };
    const auto Br = [&](double l) { return safeForegroundColorWithBrightnessLevel(c, l).color(); };
    const QColor grey35 = calibratedGrey(0.35), grey8 = calibratedGrey(0.8);
    struct Row {
        const char* what;
        QBrush got;
        QColor expected;
    };
    // Reading across the rows: without a label the result is white or grey whatever the style.
    // With one, style 0 tints the background and style 2 the digital text, while both kinds of
    // frame are tinted in styles 0 and 1 and plain grey in style 2.
    const Row rows[] = {
        {"background, style 0, dark", digital.backgroundColorForLabelColor(label, 0, true),
         a(safeBackgroundColorWithBrightnessLevel(c, 0.92).color(), 0.85)},
        {"background, style 0, light", digital.backgroundColorForLabelColor(label, 0, false),
         a(safeBackgroundColorWithHighlightLevel(c, 0.3).color(), 0.85)},
        {"background, style 1, dark", digital.backgroundColorForLabelColor(label, 1, true),
         a(calibratedGrey(0.18), 0.85)},
        {"background, no label, light", digital.backgroundColorForLabelColor({}, 0, false),
         a(Qt::white, 0.85)},
        {"digital frame, style 0, dark", digital.frameColorForLabelColor(label, 0, true), H(0.3)},
        {"digital frame, style 1, light", digital.frameColorForLabelColor(label, 1, false),
         Br(0.95)},
        {"digital frame, style 2, dark", digital.frameColorForLabelColor(label, 2, true), grey35},
        {"digital frame, no label, light", digital.frameColorForLabelColor({}, 1, false), grey8},
        {"text, style 2, dark", digital.textColorForLabelColor(label, 2, true), H(0.3)},
        {"text, style 2, light", digital.textColorForLabelColor(label, 2, false), Br(0.85)},
        {"text, style 0, dark", digital.textColorForLabelColor(label, 0, true), Qt::white},
        {"text, style 0, light", digital.textColorForLabelColor(label, 0, false), Qt::black},
        {"analog frame, style 0, dark", analog.frameColorForLabelColor(label, 0, true), H(0.45)},
        {"analog frame, style 1, dark", analog.frameColorForLabelColor(label, 1, true), H(0.35)},
        {"analog frame, style 0, light", analog.frameColorForLabelColor(label, 0, false), Br(0.8)},
        {"analog frame, style 1, light", analog.frameColorForLabelColor(label, 1, false), Br(0.9)},
        {"analog frame, style 2, dark", analog.frameColorForLabelColor(label, 2, true), grey35},
        {"ticks, style 0, dark", analog.ticksColorForLabelColor(label, 0, true), H(0.5)},
        {"ticks, style 1, light", analog.ticksColorForLabelColor(label, 1, false),
         calibratedGrey(0.6)},
        {"centre, style 0, light", analog.centerColorForLabelColor(label, 0, false), Br(0.95)},
        {"centre, no label, dark", analog.centerColorForLabelColor({}, 0, true), grey35},
        {"beats, style 0, dark", analog.beatsColorForLabelColor(label, 0, true), H(0.2)},
        {"beats, no label, light", analog.beatsColorForLabelColor({}, 0, false),
         calibratedGrey(0.85)},
        {"UTC offset, style 2, light", analog.utcOffsetColorForLabelColor(label, 2, false),
         Br(0.85)},
        {"UTC offset, style 0, dark", analog.utcOffsetColorForLabelColor(label, 0, true), H(0.5)},
        {"hands, dark", analog.handsColor(true), Qt::white},
        {"hands, light", analog.handsColor(false), Qt::black},
    };
    // A difference of 1 is allowed for rounding between floating-point and 8-bit channels.
    for (const Row& row : rows)
        EXPECT_TRUE(near(solid(row.got), row.expected, 1)) << row.what;

    // Everything but the beats picture's tint fades with the face.
    analog.setOpacity(0.5);
    EXPECT_NEAR(solid(analog.ticksColorForLabelColor(label, 0, true)).alphaF(), 0.5, 0.01);
    // The background has an opacity of its own, so the two multiply: 0.85 x 0.5 = 0.425.
    EXPECT_NEAR(solid(analog.backgroundColorForLabelColor(label, 0, true)).alphaF(), 0.425, 0.01);
    EXPECT_EQ(solid(analog.beatsColorForLabelColor(label, 0, true)).alphaF(), 1.0);
}

TEST_F(DockFaceTest, AnalogGeometryForALineHeightOfTwenty) {
    // Worked upwards from the bottom: the label starts at 8 and is 20 high, so it ends at 28. The
    // dial begins 4 above that and reaches 124, which leaves 4 at the top. It is 92 wide and
    // centred, (128 - 92) / 2 = 18, with its centre at 32 + 46 = 78.
    const AnalogDockLayout g = analogDockLayout(kPicture, 20, {30, 15}, {20, 15}, {40, 15});
    EXPECT_EQ(g.clock, QRectF(18, 32, 92, 92));
    EXPECT_EQ(g.label, QRectF(8, 8, 112, 20));
    EXPECT_EQ(g.centre, QPointF(64, 78));
    // The three marks are centred on x = 64 by their own widths: 64 - 15, 64 - 10 and 64 - 20. A
    // change of text width moves their left edges but not their middles.
    EXPECT_EQ(g.ampm, QRectF(49, 36, 30, 15));
    EXPECT_EQ(g.dateChange, QRectF(54, 49, 20, 15));
    EXPECT_EQ(g.utcOffset, QRectF(44, 94, 40, 15));
    // The second argument names the position to leave out, here six o'clock; -1 in the beats case
    // below leaves out none.
    const std::vector<QPointF> dots = g.ticks(12, 6);
    ASSERT_EQ(dots.size(), 11u);
    for (const QPointF& d : dots) {
        // The dots lie 8 inside the dial's edge: 46 - 8 = 38.
        EXPECT_NEAR(std::hypot(d.x() - 64, d.y() - 78), 38, 1e-9);
        EXPECT_FALSE(std::abs(d.x() - 64) < 1e-9 && d.y() < 78); // none at six o'clock
    }
    EXPECT_EQ(g.ticks(10, -1).size(), 10u);
    EXPECT_EQ(g.hand(Hand::Hour).length, 26);
    EXPECT_EQ(g.hand(Hand::Day).length, 26);
    EXPECT_EQ(g.hand(Hand::Minute).length, 41);
    EXPECT_EQ(g.hand(Hand::Second).length, 43);
    EXPECT_EQ(g.hand(Hand::Hour).width, 4);
    EXPECT_EQ(g.hand(Hand::Second).width, 0.5);
}

TEST_F(DockFaceTest, AnalogCityShrinksOrIsCut) {
    AnalogClockDrawer drawer(kPicture, 0, false, false);
    // Each character is 1.875 wide per point, that is 30 at 16 points and 16.875 at 9.
    widthsPerPoint(300.0 / 10 / 16); // ten characters 300 wide at 16 points
    const AnalogClockDrawer::CityLine line =
        drawer.cityLine(QStringLiteral("Casablanca"), true, false);
    EXPECT_EQ(fontPointSize(line.font), 9);         // floor(16 x 102 / 300) - 1 = 4, raised to 9
    // Six characters at 9 points take 101.25 of the 102 available; three are dots, and of the
    // other three one is kept in front and two behind.
    EXPECT_EQ(line.text, QStringLiteral("C...ca")); // 6 characters of 16.875 pixels
    const double L = drawer.defaultLineHeight(), L9 = HRLDefaultLineHeight(systemFontOfSize(9));
    // The text area is the label less 5 on each side, 112 - 10 = 102. Half the height saved goes
    // below the text, rounded up here, where the digital face rounds down.
    EXPECT_EQ(line.rect, QRectF(drawer.layout().label.x() + 5,
                                drawer.layout().label.y() + std::ceil((L - L9) / 2), 102, L9));

    const AnalogClockDrawer::CityLine kept =
        drawer.cityLine(QStringLiteral("Casablanca"), true, true);
    EXPECT_EQ(fontPointSize(kept.font), 16);
    EXPECT_EQ(kept.rect, QRectF(drawer.layout().label.topLeft() + QPointF(5, 0), QSizeF(102, L)));
    // Only the width is checked, not where the cut falls: at 16 points there is room for just
    // three characters of 30.
    EXPECT_LE(textWidth(kept.text, kept.font), 102);
    widthsPerPoint(1.0 / 16);
    EXPECT_EQ(drawer._fontSizeForString(QStringLiteral("Casablanca"), 16, 102),
              16); // 10 wide: fits
}

TEST_F(DockFaceTest, AnalogHandsAtHalfPastSixAndABeatsClockAtNoon) {
    setTextMeasure({});
    // Same zone as the plain clock, so the two entries differ in the beats setting alone.
    Dict beats = zoneClock(QStringLiteral("UTC"), 0, 0);
    beats.insert(field::UseBeats, true);
    clocks({zoneClock(QStringLiteral("UTC"), 0, 0), beats});
    AnalogClockDrawer drawer(kPicture, 0, false, false, list.get());
    const QPointF z = drawer.layout().centre;
    // Takes a direction and distance from the dial's centre, flips the point to image rows and
    // rounds it to the nearest pixel.
    const auto dark = [&](const QImage& image, double degrees, double distance) {
        return darkness(image.pixelColor(qt(along(z, degrees, distance)).toPoint()));
    };

    const QImage halfPastSix = draw(drawer, at(6, 30), 0);
    // Half past six is 6.5 x 30 = 195 degrees past twelve, so the hand points to 90 - 195 = -105.
    EXPECT_GT(dark(halfPastSix, -105, 20), 180); // hour hand between six and seven
    EXPECT_GT(dark(halfPastSix, -90, 38), 180);  // minute hand straight down
    // The mirror image of the hour hand about the vertical; a dark pixel here would mean half past
    // five.
    EXPECT_LT(dark(halfPastSix, -75, 20), 60);
    // Neither hand points up at half past six, so the space towards twelve has to stay light.
    EXPECT_LT(dark(halfPastSix, 90, 25), 60);
    EXPECT_EQ(halfPastSix.pixelColor(2, 2).alpha(), 0); // the corners stay clear
    EXPECT_EQ(halfPastSix.pixelColor(125, 125).alpha(), 0);
    // The hands' shadow falls 2 pixels below them: a little darker than the dial.
    const QPoint below = qt(along(z, 0, 18)).toPoint() + QPoint(0, 4);
    const QImage threeOClock = draw(drawer, at(3, 0), 0);
    EXPECT_GT(darkness(threeOClock.pixelColor(below)), 5);
    EXPECT_LT(darkness(threeOClock.pixelColor(below)), 80);
    // The same distance on the other side of the hand, 4 pixels above its axis, so a shadow thrown
    // evenly around the hand would fail.
    EXPECT_LT(darkness(threeOClock.pixelColor(below - QPoint(0, 8))), 3); // nothing above

    // The beats picture is made on demand: two drawings of the plain clock have not needed it, and
    // the beats drawing at the end has.
    EXPECT_FALSE(drawer.hasBeatsPicture());
    Date noon = at(12, 0);
    int32_t zone = 0;
    // A beats clock need not read noon at 12:00 UTC, so the date is moved by the difference. Were
    // it to read 46800 there, the shift would be 43200 - 46800 = -3600. The assertion after it
    // confirms the result before anything is drawn.
    noon = noon.addingSeconds(43200 - list->secondsAtIndex(1, noon, &zone));
    ASSERT_EQ(list->secondsAtIndex(1, noon), 43200);
    const QImage beatsNoon = draw(drawer, noon, 1);
    // Noon is half a day, which turns the day hand 180 degrees from the top.
    EXPECT_GT(dark(beatsNoon, -90, 22), 180); // the day hand points down
    // The opposite direction is clear, so the hand has no long tail, and no hour or minute hand of
    // a normal noon is painted.
    EXPECT_LT(dark(beatsNoon, 90, 22), 60);
    EXPECT_TRUE(drawer.hasBeatsPicture());
}

} // namespace
} // namespace hrl
