/*
 * Checks the analog clock face by its numbers and by its pixels: sizes, dial geometry and hand
 * angles, then pictures sampled where a hand, dot or mark must or must not be. A test first fills
 * the clock list and then builds a face over one index of it, because the face helper reads that
 * clock's beats and seconds settings from the list. Geometry is y-up, with angles in degrees
 * counter-clockwise from three o'clock, so a point is flipped before its pixel is read. Text
 * widths can be set through the fixture, which makes the point sizes of the marks predictable.
 */
#include "faces/AnalogClockView.h"

#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtMath>
#include <cmath>
#include <gtest/gtest.h>

#include "FaceFixture.h"

namespace hrl {
namespace {

using namespace test;

class AnalogFaceTest : public FaceTest {
protected:
    // The two (-1, -1) sizes leave width and height to be worked out from the dial and the
    // caption; a value of zero or more in their place would fix that side.
    std::unique_ptr<AnalogClockView> face(std::optional<Date> date, qint64 index = 0, double scale = 1.0,
                                          std::optional<QFont> font = fontOfSize(12)) {
        auto f = std::make_unique<AnalogClockView>(date, index, 0, font, scale, 1.0, QPointF(0, 0),
                                                   QSizeF(-1, -1), QSizeF(-1, -1), list.get(), service.get());
        // An index outside the list is allowed and leaves both settings as constructed, since the
        // list has no such clock to ask about.
        if (index >= 0 && index < list->numClocks()) {
            f->setUseBeats(list->useBeatsAtIndex(index));
            f->setShowSeconds(list->showSecondsAtIndex(index));
        }
        return f;
    }
    // The Qt point of a y-up point of the face.
    static QPointF qt(const AnalogClockView& f, QPointF p) { return {p.x(), f.height() - p.y()}; }
    // Gives a y-up point: 0 degrees is right of the centre, 90 above it. It still has to pass
    // through qt() before a pixel is looked up.
    static QPointF along(const AnalogDialGeometry& g, double degrees, double distance) {
        const double a = qDegreesToRadians(degrees);
        return g.centre + distance * QPointF(std::cos(a), std::sin(a));
    }
    // Runs from 0 for white to 255 for black and leaves alpha out, so the tick grey of 153 comes
    // to 102.
    static int darkness(const QColor& c) { return 255 - (c.red() + c.green() + c.blue()) / 3; }
};

TEST_F(AnalogFaceTest, SizeIsTheDialAndCaptionInFrameAndMargins) {
    clocks({utcClock()});
    auto f = face(at(3, 0));
    EXPECT_EQ(f->frameThickness(), 3);
    EXPECT_EQ(f->margin(), 4);
    // The surround is 2 x (3 + 4) = 14. The 60-wide caption is narrower than the 100-wide dial, so
    // the width is 114; the height is 100 + 14 + 15 for the text + 4 for one more margin = 133.
    EXPECT_EQ(f->requiredSizeWithFixedSize({60, 15}, {-1, -1}), QSizeF(114, 133));
    // With no caption the extra margin goes too, leaving the square of 100 + 14.
    EXPECT_EQ(f->requiredSizeForDate(std::nullopt, 0, {-1, -1}, {-1, -1}), QSizeF(114, 114));
    // A caption wider than the dial sets the width, 150 + 14, while the fixed height of 200
    // replaces the computed one.
    EXPECT_EQ(f->requiredSizeWithFixedSize({150, 0}, {-1, 200}), QSizeF(164, 200));
    // Its own caption: as wide as the dial at least.
    const QSizeF caption = measureText(f->stringValue(), fontOfSize(12));
    ASSERT_FALSE(f->stringValue().isEmpty());
    EXPECT_EQ(f->size(), QSize(int(std::ceil(std::max(caption.width(), 100.0) + 14)),
                               int(std::ceil(100 + 14 + caption.height() + 4))));
}

TEST_F(AnalogFaceTest, FrameAndMarginFollowThePointSize) {
    clocks({utcClock()});
    // The rows sit on both sides of each step: the margin grows at 12 and 19 points, the frame at
    // 14 and 25. A size of 0 stands for no font at all and gives the smallest values.
    const struct {
        int points;
        double frame, margin;
    } table[] = {{0, 3, 2},  {11, 3, 2}, {12, 3, 4}, {13, 3, 4}, {14, 4, 4},
                 {18, 4, 4}, {19, 4, 6}, {24, 4, 6}, {25, 5, 6}};
    for (const auto& row : table) {
        auto f = face(at(3, 0), 0, 1.0, row.points ? std::optional<QFont>(fontOfSize(row.points)) : std::nullopt);
        EXPECT_EQ(f->frameThickness(), row.frame) << row.points;
        EXPECT_EQ(f->margin(), row.margin) << row.points;
    }
}

TEST_F(AnalogFaceTest, EverythingOnTheDialFollowsTheScale) {
    // The scale applies to the dial but not to the frame and margin: 100 x 0.6 = 60 across, while
    // the distance to the edge stays 3 + 4 = 7.
    const AnalogDialGeometry g = analogDialGeometry(QSizeF(114, 120), 3, 4, 0.6, false);
    EXPECT_EQ(g.dial.size(), QSizeF(60, 60));
    EXPECT_DOUBLE_EQ(g.dial.left(), 57 - 30);
    // In y-up coordinates the rectangle's top() is its lower edge, so the height is added to reach
    // the upper one.
    EXPECT_DOUBLE_EQ(g.dial.top() + g.dial.height(), 120 - 7); // touches the top margin
    EXPECT_DOUBLE_EQ(g.tickDiameter, 3);
    ASSERT_EQ(g.ticks.size(), 11u); // no dot at six o'clock
    for (const QPointF& dot : g.ticks) {
        EXPECT_NEAR(std::hypot(dot.x() - g.centre.x(), dot.y() - g.centre.y()), 25.2, 1e-9);
        // A dot at six o'clock would share the centre's x and have a smaller y.
        EXPECT_FALSE(std::abs(dot.x() - g.centre.x()) < 1e-9 && dot.y() < g.centre.y());
    }
    EXPECT_DOUBLE_EQ(handShape(Hand::Hour, 0.6).length, 18);
    EXPECT_DOUBLE_EQ(handShape(Hand::Minute, 0.6).length, 27);
    EXPECT_DOUBLE_EQ(handShape(Hand::Second, 0.6).length, 28.2);
    EXPECT_EQ(analogDialGeometry(QSizeF(114, 120), 3, 4, 1, true).ticks.size(), 10u);
}

// The angle is 90 minus the clockwise turn from twelve. At 9:30 the hour hand has turned 9.5 x 30
// = 285 degrees, giving -195. The hour angle is not wrapped, hence -360 at 15:00, whereas the
// minute hand counts within its hour: 30 minutes are 180 degrees, giving -90.
TEST_F(AnalogFaceTest, HandAngles) {
    EXPECT_DOUBLE_EQ(handAngle(Hand::Hour, 3 * 3600), 0);
    EXPECT_DOUBLE_EQ(handAngle(Hand::Hour, 15 * 3600), -360); // the 12-hour position repeats
    EXPECT_DOUBLE_EQ(handAngle(Hand::Hour, 9 * 3600 + 30 * 60), 90 - 285);
    EXPECT_DOUBLE_EQ(handAngle(Hand::Minute, 9 * 3600 + 30 * 60), -90);
    EXPECT_DOUBLE_EQ(handAngle(Hand::Second, 45), -180);
    EXPECT_DOUBLE_EQ(handAngle(Hand::Day, 43200), -90);
}

class AnalogPixels : public AnalogFaceTest, public ::testing::WithParamInterface<double> {};

TEST_P(AnalogPixels, DotsAndHandsWhereTheTimeSaysAndSecondsOnlyWhenShown) {
    const double ratio = GetParam();
    // The index picks the variant: 0 shows seconds, 1 does not, 2 is a beats clock.
    clocks({utcClock(true), utcClock(false), utcClock(false, true)});
    const QColor tick(153, 153, 153); // grey 0.6 on a light face

    auto seconds = face(at(3, 0, 45), 0);
    const AnalogDialGeometry g = seconds->geometry();
    QImage image = seconds->renderedImage(1.0, false, ratio);
    // Every dot but those under the minute hand (twelve) and the second hand (nine).
    for (const QPointF& dot : g.ticks) {
        // Drops the dots level with the centre or straight above it, three o'clock among them, so
        // eight of the eleven are compared.
        if (std::abs(dot.x() - g.centre.x()) > 1 && std::abs(dot.y() - g.centre.y()) > 1) {
            EXPECT_TRUE(near(pixelAt(image, qt(*seconds, dot)), tick, 6)) << dot.x() << "," << dot.y();
        }
    }
    // 03:00: the hour hand points right, the minute hand up; the second hand (45 s) left.
    EXPECT_GT(darkness(pixelAt(image, qt(*seconds, along(g, 0, 20)))), 200);
    EXPECT_GT(darkness(pixelAt(image, qt(*seconds, along(g, 90, 35)))), 200);
    EXPECT_GT(darkness(pixelAt(image, qt(*seconds, along(g, 180, 36)))), 40);
    EXPECT_LT(darkness(pixelAt(image, qt(*seconds, along(g, -45, 25)))), 10); // nothing there

    auto plain = face(at(3, 0, 45), 1);
    image = plain->renderedImage(1.0, false, ratio);
    // Same time and same spot as before, but this clock hides its seconds, so the place must be
    // blank.
    EXPECT_LT(darkness(pixelAt(image, qt(*plain, along(g, 180, 36)))), 10);

    plain->setDate(at(9, 30));
    image = plain->renderedImage(1.0, false, ratio);
    // At 9:30 the hour hand is at -195 degrees, the same direction as 165.
    EXPECT_GT(darkness(pixelAt(image, qt(*plain, along(g, 165, 20)))), 200);
    EXPECT_GT(darkness(pixelAt(image, qt(*plain, along(g, -90, 25)))), 200);
    // The hour hand stood here at 03:00; a blank spot shows that the new date redrew the face.
    EXPECT_LT(darkness(pixelAt(image, qt(*plain, along(g, 0, 20)))), 10);

    // A beats clock has a dot at six o'clock too, and one hand.
    auto beats = face(at(12, 0), 2);
    const AnalogDialGeometry b = beats->geometry();
    ASSERT_EQ(b.ticks.size(), 10u);
    image = beats->renderedImage(1.0, false, ratio);
    for (const QPointF& dot : b.ticks)
        EXPECT_TRUE(near(pixelAt(image, qt(*beats, dot)), tick, 6)) << dot.x() << "," << dot.y();
    EXPECT_TRUE(beats->ampmString() == QStringLiteral("PM"));
}

INSTANTIATE_TEST_SUITE_P(Ratios, AnalogPixels, ::testing::Values(1.0, 2.0));

// The AM/PM mark, the date-change mark above it and the UTC offset above the centre are
// centred on the dial: 04:15 on the next day at UTC+10 shows "AM", "+" and "+1000".
TEST_F(AnalogFaceTest, MarksAreCentredOnTheDial) {
    setTextMeasure({}); // the marks' boxes as the font measures them
    // The offset is in seconds: 36000 is ten hours, which takes 18:15 on the 5th to 04:15 on the
    // 6th.
    Dict clock = zoneClock(QStringLiteral("X"), 0, 36000);
    clock.insert(field::ShowDateChange, true);
    clock.insert(field::ShowUTCOffset, true);
    clocks({clock});
    auto f = face(Date::fromCivilUTC(2024, 3, 5, 18, 15));
    ASSERT_EQ(f->ampmString(), QStringLiteral("AM"));
    const AnalogDialGeometry g = f->geometry();
    const QImage image = f->renderedImage(1.0, false, 2);
    const struct {
        const char* mark;
        double low, high; // y-up band above the centre, clear of ticks and hands
    } bands[] = {{"AM", -44, -32}, {"+", -28, -21}, {"+1000", 18, 33}};
    for (const auto& band : bands) {
        // Starts with the bounds crossed over, so a mark that was not drawn leaves left above
        // right and fails the assertion instead of passing as centred.
        double left = 1e9, right = -1e9;
        // Half-point steps at a ratio of 2 visit every pixel of the band; the middle between the
        // outermost dark columns is taken as the mark's centre.
        for (double y = band.low; y <= band.high; y += 0.5)
            for (double x = -30; x <= 30; x += 0.5)
                if (darkness(pixelAt(image, qt(*f, g.centre + QPointF(x, y)))) > 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_LT(left, right) << band.mark << " not drawn there";
        EXPECT_NEAR((left + right) / 2, 0, 1) << band.mark;
    }
}

TEST_F(AnalogFaceTest, NoTimeNoHandsNoDisc) {
    clocks({utcClock()});
    // The list holds one clock, so index 4 has no time: the seconds are -1 and the text is empty,
    // but the dial and its dots are still painted.
    auto f = face(at(3, 0), 4);
    EXPECT_EQ(f->seconds(), -1);
    EXPECT_TRUE(f->stringValue().isEmpty());
    const AnalogDialGeometry g = f->geometry();
    const QImage image = f->renderedImage(1.0, false, 1);
    EXPECT_EQ(pixelAt(image, qt(*f, g.centre)), QColor(255, 255, 255));
    EXPECT_TRUE(near(pixelAt(image, qt(*f, g.ticks[0])), QColor(153, 153, 153), 6));
}

TEST_F(AnalogFaceTest, TranslucentFaceShowsNoHandThroughTheDisc) {
    clocks({utcClock()});
    auto f = face(at(3, 0));
    const AnalogDialGeometry g = f->geometry();
    // One point right of the centre lies on the hour hand of 03:00, beneath the disc. A hand
    // showing through at half opacity would darken the expected grey of 204.
    const QColor centre = pixelAt(f->renderedImage(0.5, false, 2), qt(*f, g.centre + QPointF(1, 0)));
    EXPECT_TRUE(near(centre, QColor(204, 204, 204, 128), 3)) << testing::PrintToString(centre);
    // Opaque, the disc covers the hands anyway.
    const QColor opaque = pixelAt(f->renderedImage(1.0, false, 2), qt(*f, g.centre + QPointF(1, 0)));
    EXPECT_TRUE(near(opaque, QColor(204, 204, 204), 3)) << testing::PrintToString(opaque);
}

TEST_F(AnalogFaceTest, NoonIsTheFirstAfternoonSecond) {
    clocks({utcClock()});
    auto f = face(Date::fromCivilUTC(2024, 3, 5) .addingSeconds(43199));
    EXPECT_EQ(f->seconds(), 43199);
    EXPECT_EQ(f->ampmString(), QStringLiteral("AM"));
    f->setDate(Date::fromCivilUTC(2024, 3, 5).addingSeconds(43200));
    EXPECT_EQ(f->ampmString(), QStringLiteral("PM"));
    f->setDate(at(0, 0));
    EXPECT_EQ(f->ampmString(), QStringLiteral("AM"));
}

TEST_F(AnalogFaceTest, MarkSizesFollowTheScaleAndNeverGoBelowNine) {
    clocks({utcClock()});
    widths.scaleWithFont = true;
    widths.charWidth = 1; // a text is its length x its point size
    widths.digitWidths.fill(1);
    auto f = face(at(3, 0), 0, 1.0);
    // "AM" is 2 x size wide: 10 points fit 20.
    EXPECT_EQ(f->ampmPointSize(), 10);
    // Lower bound of nothing else: the width is read while the point size is still the one for
    // scale 1.
    EXPECT_EQ(f->ampmSize().width(), 24);
    EXPECT_DOUBLE_EQ(f->dateChangeOffset(), 15); // capital letters
    // The room for the mark shrinks with the scale, from 20 to 12, but the point size stops at its
    // floor.
    f->setScale(0.6);
    EXPECT_EQ(f->ampmPointSize(), 9); // 18 > 12, but not below 9
    EXPECT_DOUBLE_EQ(f->dateChangeOffset(), 9);
    // "+1111" is 5 x size: 40 points take size 8, held at 9; 0.6 likewise.
    EXPECT_EQ(f->utcOffsetPointSize(), 9);
    f->setScale(1.0);
    // Halved widths leave room to spare: "AM" at 16 points is 16 wide of 20. The size still stays
    // at 16, so a mark is shrunk to fit but not enlarged to fill.
    widths.charWidth = 0.5;
    widths.digitWidths.fill(0.5);
    f->setFont(fontOfSize(12));
    EXPECT_EQ(f->utcOffsetPointSize(), 13); // 32.5 fits at once
    EXPECT_EQ(f->ampmPointSize(), 16);
}

TEST_F(AnalogFaceTest, LowerCaseMarksSitCloser) {
    QTemporaryDir bundle;
    const QString lproj = bundle.path() + QStringLiteral("/Contents/Resources/en.lproj");
    ASSERT_TRUE(QDir().mkpath(lproj));
    QFile strings(lproj + QStringLiteral("/AMPM.strings"));
    ASSERT_TRUE(strings.open(QIODevice::WriteOnly));
    strings.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>AM</key><string>am</string><key>PM</key><string>pm</string></dict></plist>\n");
    // Closed before the face is built, so that the text is on disk when the bundle reads it.
    strings.close();
    // The main bundle is shared by the whole process, so its path is kept here and put back at the
    // end; later tests would otherwise look into a deleted temporary folder.
    const QString original = Bundle::mainBundle().bundlePath();
    Bundle::setMainBundlePath(bundle.path());
    clocks({utcClock()});
    auto f = face(at(3, 0), 0, 0.6);
    EXPECT_EQ(f->ampmString(), QStringLiteral("am"));
    // Small letters are lower, so the distance is 12 x 0.6 = 7.2, against 15 x 0.6 = 9 for
    // capitals.
    EXPECT_DOUBLE_EQ(f->dateChangeOffset(), 12 * 0.6);
    Bundle::setMainBundlePath(original);
}

TEST_F(AnalogFaceTest, UseBeatsChangesOnlyOnChange) {
    clocks({utcClock()});
    auto f = face(at(3, 0));
    f->setUseBeats(true);
    EXPECT_EQ(f->geometry().ticks.size(), 10u);
    // Setting the same value again must not flip it back; the dots go from 11 to 10 and return to
    // 11 when beats are turned off.
    f->setUseBeats(true);
    EXPECT_TRUE(f->useBeats());
    f->setUseBeats(false);
    EXPECT_EQ(f->geometry().ticks.size(), 11u);
}

} // namespace
} // namespace hrl
