/*
 * Checks the size, colours and partial repainting of a digital clock face. Size tests replace the
 * digit widths with small tables, so the expected extra width can be worked out by hand, and add
 * the frame and margins on both sides. Colour tests render the face into an image and sample
 * chosen points. The last test puts a face in a shown window, changes its time and compares a
 * redraw of just the repainted area with a complete drawing.
 */
#include "faces/DigitalClockView.h"

#include "model/DefaultsKeys.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

#include "FaceFixture.h"

namespace hrl {
namespace {

using namespace test;

class DigitalFaceTest : public FaceTest {
protected:
    // A component of -1 in fixed or min leaves that dimension unconstrained. The face has no
    // parent here, so the returned pointer is its owner.
    std::unique_ptr<DigitalClockView> face(Date date, std::optional<QFont> font = fontOfSize(12), qint64 index = 0,
                                           QSizeF fixed = {-1, -1}, QSizeF min = {-1, -1}) {
        return std::make_unique<DigitalClockView>(date, index, 0, font, 1.0, 1.0, QPointF(0, 0), fixed, min,
                                                  list.get(), service.get());
    }
    // Measures in the same 12-point font that face() uses by default, so the two agree.
    double width(const QString& text) const { return measureText(text, fontOfSize(12)).width(); }
};

TEST_F(DigitalFaceTest, SizeIsTheTextWidenedForItsDigitsPlusFrameAndMargins) {
    clocks({utcClock()});
    // Entry n is the width of digit n. The widest is 8, and the face reserves that much for each
    // changing digit so that its width stays the same as the time runs.
    widths.digitWidths = {6, 7, 5, 5, 5, 5, 5, 8, 5, 5};
    auto f = face(at(10, 7));
    EXPECT_EQ(f->frameThickness(), 3);
    EXPECT_EQ(f->margin(), 4);
    EXPECT_DOUBLE_EQ(f->extraDigitWidth(at(10, 7), 0, 0), 2); // 2 x 8 - 6 - 8
    const QString text = f->stringValue();
    ASSERT_FALSE(text.contains(QLatin1Char('\n')));
    // The 2 is the extra digit width, and 14 is frame plus margin on both sides: 2 x (3 + 4). The
    // height is one 15-point line plus the same 14.
    EXPECT_EQ(f->requiredSizeWithFixedSize({-1, -1}, {-1, -1}), QSizeF(std::ceil(width(text) + 2 + 14), 15 + 14));
    EXPECT_EQ(f->size(), QSize(int(std::ceil(width(text) + 2 + 14)), 29));

    // With the line-height limit on, a 15-point line of a 12-point font is held to 12 + 2
    // (the font's default line height is just below that).
    gAdjustMaximumLineHeight = true;
    auto limited = face(at(10, 7));
    ASSERT_LT(HRLDefaultLineHeight(fontOfSize(12)), 14);
    EXPECT_DOUBLE_EQ(limited->paragraphStyle().maximumLineHeight, 14);
    EXPECT_EQ(limited->requiredSizeWithFixedSize({-1, -1}, {-1, -1}).height(), 14 + 14);

    // With equal digits there is nothing to reserve: 2 x 8 - 8 - 8 = 0.
    widths.digitWidths.fill(8);
    auto even = face(at(10, 44));
    EXPECT_DOUBLE_EQ(even->extraDigitWidth(at(10, 44), 0, 0), 0);
}

TEST_F(DigitalFaceTest, BeatsWidenThreeDigitsAndSecondsFour) {
    // The first clock shows beats and the second seconds; the last argument of extraDigitWidth
    // picks between them. The widest digit is 10, so three digits reserve 30 and four reserve 40.
    clocks({utcClock(false, true), utcClock(true, false)});
    widths.digitWidths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto f = face(at(12, 0));
    // Noon: beat 500, digits 5, 0, 0.
    EXPECT_DOUBLE_EQ(f->extraDigitWidth(at(12, 0), 0, 0), 30 - 6 - 1 - 1);
    // 10:07:39: minutes 0, 7 and seconds 3, 9.
    EXPECT_DOUBLE_EQ(f->extraDigitWidth(at(10, 7, 39), 0, 1), 40 - 1 - 8 - 4 - 10);
}

TEST_F(DigitalFaceTest, OnTwoLinesTheTimeLineIsWidened) {
    preferences.setBool(key::CondenseClocks, true);
    Dict clock = utcClock();
    clock.insert(field::AlternateText, QStringLiteral("A very long office name"));
    clocks({clock, utcClock()});
    widths.digitWidths = {6, 7, 5, 5, 5, 5, 5, 8, 5, 5};
    auto f = face(at(10, 7));
    const QStringList lines = f->stringValue().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << f->stringValue().toStdString();
    // The extra 2 belongs to the line with the time alone. Adding it to the name as well would
    // make the face too wide whenever the name is the longer line.
    const double expected = std::max(width(lines[0]), width(lines[1]) + 2);
    EXPECT_EQ(f->requiredSizeWithFixedSize({-1, -1}, {-1, -1}), QSizeF(std::ceil(expected + 14), 2 * 15 + 14));
    // The long first line decides.
    EXPECT_GT(width(lines[0]), width(lines[1]) + 2);
}

TEST_F(DigitalFaceTest, FixedNilAndMinimumSizes) {
    clocks({utcClock()});
    auto f = face(at(10, 7));
    // A fixed size describes the content, so frame and margins come on top: 100 + 14 = 114 and 20
    // + 14 = 34. The dimension left at -1 still follows the text.
    EXPECT_EQ(f->requiredSizeWithFixedSize({100, -1}, {-1, -1}), QSizeF(114, 29));
    EXPECT_EQ(f->requiredSizeWithFixedSize({100, 20}, {-1, -1}), QSizeF(114, 34));
    // With no date, or an index beyond the clock list, there is no text to measure and just the
    // frame and margins remain.
    EXPECT_EQ(f->requiredSizeForDate(std::nullopt, 0, {-1, -1}, {-1, -1}), QSizeF(14, 14));
    EXPECT_EQ(f->requiredSizeForDate(at(10, 7), 5, {-1, -1}, {-1, -1}), QSizeF(14, 14));
    const QSizeF own = f->requiredSizeWithFixedSize({-1, -1}, {-1, -1});
    // A minimum, unlike a fixed size, already includes frame and margins: 40 stays 40. In the next
    // check a minimum height of 10 is below the face's own height and changes nothing.
    EXPECT_EQ(f->requiredSizeWithFixedSize({-1, -1}, {-1, 40}), QSizeF(own.width(), 40));
    EXPECT_EQ(f->requiredSizeWithFixedSize({-1, -1}, {own.width() + 9, 10}), QSizeF(own.width() + 9, own.height()));
    // Without a clock the face has no text.
    auto none = face(at(10, 7), fontOfSize(12), 3);
    EXPECT_TRUE(none->stringValue().isNull());
    EXPECT_FALSE(none->timeZone());
}

TEST_F(DigitalFaceTest, FrameAndMarginFollowThePointSize) {
    clocks({utcClock()});
    // The rows sit on both sides of each step: the frame grows at 12, 15 and 25 points, the margin
    // at 12 and 19. Zero points means no font at all, which takes frame 3 but margin 2.
    const struct {
        int points;
        double frame, margin;
    } table[] = {{0, 3, 2},  {11, 2, 2}, {12, 3, 4}, {14, 3, 4}, {15, 4, 4},
                 {18, 4, 4}, {19, 4, 6}, {24, 4, 6}, {25, 5, 6}};
    for (const auto& row : table) {
        auto f = face(at(10, 7), row.points ? std::optional<QFont>(fontOfSize(row.points)) : std::nullopt);
        EXPECT_EQ(f->frameThickness(), row.frame) << row.points;
        EXPECT_EQ(f->margin(), row.margin) << row.points;
    }
}

// One combination of settings with the colours expected for it. label tells whether a label colour
// is set.
struct ColourCase {
    qint64 style;
    bool label, dark, pressed;
    QColor background, frame;
};

TEST_F(DigitalFaceTest, ColoursByLabelStyleBackgroundAndPressedLook) {
    clocks({utcClock()});
    const QColor red(255, 0, 0);
    // Pressing darkens each channel to 0.8 of its value, rounded: 255 becomes 204, and 46 becomes
    // 37 (36.8).
    const auto pressed = [](QColor c) { return QColor(int(c.red() * 0.8 + 0.5), int(c.green() * 0.8 + 0.5), int(c.blue() * 0.8 + 0.5)); };
    // With a label colour, style 0 tints background and frame, style 1 the frame alone, and style
    // 2 neither, so its rows match those without a label.
    std::vector<ColourCase> cases = {
        {0, false, false, false, QColor(255, 255, 255), QColor(204, 204, 204)},
        {0, false, true, false, QColor(46, 46, 46), QColor(89, 89, 89)},
        {0, true, false, false, QColor(255, 77, 77), QColor(242, 0, 0)},
        {0, true, true, false, QColor(235, 0, 0), QColor(255, 77, 77)},
        {1, true, false, false, QColor(255, 255, 255), QColor(242, 0, 0)},
        {1, true, true, false, QColor(46, 46, 46), QColor(255, 77, 77)},
        {2, true, false, false, QColor(255, 255, 255), QColor(204, 204, 204)},
        {2, true, true, false, QColor(46, 46, 46), QColor(89, 89, 89)},
    };
    const size_t unpressed = cases.size();
    for (size_t i = 0; i < unpressed; ++i) {
        // A copy, not a reference, because push_back may move the vector's storage. The count was
        // taken before the loop for a similar reason: the vector grows while it runs.
        ColourCase c = cases[i];
        c.pressed = true;
        c.background = pressed(c.background);
        c.frame = pressed(c.frame);
        cases.push_back(c);
    }
    auto f = face(at(10, 7));
    for (const ColourCase& c : cases) {
        // One face serves all cases, so a changed preference, style or label colour has to show in
        // the very next rendering.
        preferences.setBool(key::PaletteDarkBackground, c.dark);
        f->setLabelStyle(c.style);
        f->setLabelColor(c.label ? std::optional<QBrush>(red) : std::nullopt);
        for (const double ratio : {1.0, 2.0}) {
            const QImage image = f->renderedImage(1.0, c.pressed, ratio);
            // The frame is 3 thick at 12 points: 3.5 falls just inside it, ahead of the text, and
            // 1.5 is the middle of the left edge.
            const QColor bg = pixelAt(image, {3.5, 3.5}), frame = pixelAt(image, {1.5, f->height() / 2.0});
            EXPECT_TRUE(near(bg, c.background)) << "style " << c.style << " dark " << c.dark << " pressed "
                                                << c.pressed << " ratio " << ratio << ": " << testing::PrintToString(bg);
            EXPECT_TRUE(near(frame, c.frame)) << "style " << c.style << " dark " << c.dark << " pressed "
                                              << c.pressed << " ratio " << ratio << ": " << testing::PrintToString(frame);
        }
    }
}

TEST_F(DigitalFaceTest, TextColourOfStyleTwoAndOpaqueText) {
    clocks({utcClock()});
    auto f = face(at(10, 7), fontOfSize(24));
    f->setLabelColor(QBrush(QColor(255, 0, 0)));
    f->setLabelStyle(2);
    // Finds the most opaque pixel and, among equals, the one with the least green, which is the
    // core of a black or red glyph on white. The inset of 12 skips the frame and margin, 4 + 6 at
    // 24 points.
    const auto strongest = [&](const QImage& image) {
        QColor best(0, 0, 0, 0);
        int bestScore = -1;
        const double r = image.devicePixelRatio();
        for (int y = int(12 * r); y < int((f->height() - 12) * r); ++y)
            for (int x = int(12 * r); x < int((f->width() - 12) * r); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Alpha weighs 1000 so that one step of it outranks the whole green range of 255.
                const int score = c.alpha() * 1000 + (255 - c.green());
                if (score > bestScore) {
                    bestScore = score;
                    best = c;
                }
            }
        return best;
    };
    // Light background: the label colour at brightness 0.85.
    EXPECT_TRUE(near(strongest(f->renderedImage(1.0, false, 2)), QColor(217, 0, 0), 4));
    f->setLabelColor(std::nullopt);
    preferences.setBool(key::OpaquePaletteText, true);
    // The face is drawn at 0.3, yet the text must keep full alpha; the background alone fades, to
    // 0.3 x 255, about 77.
    const QColor opaque = strongest(f->renderedImage(0.3, false, 1));
    EXPECT_EQ(opaque.alpha(), 255);
    EXPECT_EQ(pixelAt(f->renderedImage(0.3, false, 1), {5, 5}).alpha(), 77); // background at 0.3
    // Now both layers are translucent and add up where they overlap: 0.3 + 0.7 x 0.3 = 0.51, and
    // 0.51 x 255 is about 130.
    preferences.setBool(key::OpaquePaletteText, false);
    // Text of alpha 0.3 over the background of alpha 0.3.
    EXPECT_NEAR(strongest(f->renderedImage(0.3, false, 1)).alpha(), 130, 3);
}

// The areas a widget is asked to paint.
class PaintRecorder : public QObject {
public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        // False lets the event go on to the widget, so watching does not stop the painting.
        return false;
    }
};

TEST_F(DigitalFaceTest, ANewTimeRepaintsOnlyWhatChangedAndShowsWhatAWholeRepaintWould) {
    // Drawn pixels are compared here, so the layout has to use real widths instead of the
    // fixture's.
    setTextMeasure({}); // the fonts' own widths, as drawn
    preferences.setBool(key::CondenseClocks, true); // the name on a line of its own
    Dict named = utcClock(true);
    named.insert(field::ShowDate, true);
    named.insert(field::AlternateText, QStringLiteral("Office"));
    clocks({named, utcClock(false)});
    const Date midnight = Date::fromCivilUTC(2024, 3, 6, 0, 0, 0);
    const struct {
        Date from, to;
        qint64 index;
        bool repaints, lastDigitsOnly;
    } cases[] = {
        {at(10, 7, 38), at(10, 7, 39), 0, true, true},
        {at(10, 7, 39), at(10, 7, 40), 0, true, true},
        {at(10, 7, 59), at(10, 8, 0), 0, true, true},
        {midnight.addingSeconds(-1), midnight, 0, true, false}, // the date changes too
        {at(10, 7, 10), at(10, 7, 11), 1, false, false},        // no seconds shown: nothing changes
    };
    for (const auto& c : cases) {
        // Declared before the face, so the face is destroyed first and detaches itself from its
        // parent; the window then does not delete it a second time.
        QWidget window;
        window.resize(400, 100);
        auto f = face(c.from, fontOfSize(13), c.index);
        std::string what = f->stringValue().toStdString();
        // Done before show(), because Qt shows a window's existing children along with it.
        f->setParent(&window);
        window.show();
        // Gets the first paints over with before the recorder is installed, leaving it just those
        // caused by the new time.
        QCoreApplication::processEvents();
        window.repaint();
        // Drawn over the window's backdrop: clear, or a translucent grey under translucent faces.
        const struct {
            double opacity;
            QColor backdrop;
        } looks[] = {{1.0, Qt::transparent}, {0.45, QColor(200, 200, 200, 77)}};
        const auto whole = [&](double opacity, QColor backdrop) {
            QImage image(f->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(backdrop);
            QPainter p(&image);
            f->drawRect(p, QRectF(f->rect()), opacity, false);
            return image;
        };
        // These images and the text lines must be taken before setDate, since they stand for the
        // face as it was.
        std::vector<QImage> before;
        for (const auto& look : looks)
            before.push_back(whole(look.opacity, look.backdrop));
        const std::vector<TextLine> lines = f->textLines();
        PaintRecorder recorder;
        f->installEventFilter(&recorder);
        f->setDate(c.to);
        what += " -> " + f->stringValue().toStdString();
        // Qt queues the repaint as an update request to the top-level window; sending just that
        // event paints now, without running unrelated ones.
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
        f->removeEventFilter(&recorder);
        if (!c.repaints) {
            EXPECT_TRUE(recorder.regions.empty()) << what;
            continue;
        }
        ASSERT_EQ(recorder.regions.size(), 1u) << what;
        const QRegion area = recorder.regions.front();
        // The area drawn again over the face as it was shows the face as a whole drawing does.
        for (size_t i = 0; i < std::size(looks); ++i) {
            QImage patched = before[i];
            {
                QPainter p(&patched);
                p.setClipRegion(area);
                // Source replaces the old pixels with the backdrop. Blending would leave the old
                // digits visible under a clear or translucent backdrop. The mode goes back to
                // SourceOver before the face is drawn.
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(f->rect(), looks[i].backdrop);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                f->drawRect(p, area.boundingRect(), looks[i].opacity, false);
            }
            EXPECT_TRUE(patched == whole(looks[i].opacity, looks[i].backdrop)) << what << " at " << looks[i].opacity;
        }
        // Never the name, which stays; within a minute not the date and hour either.
        ASSERT_EQ(lines.size(), 2u) << what;
        // Rounded down because the painted area lies on whole pixels while the line's box may
        // start between two.
        EXPECT_GE(area.boundingRect().top(), std::floor(lines[1].box.top())) << what;
        if (c.lastDigitsOnly) {
            // The time starts after this prefix on the second line. The area must begin beyond it,
            // so neither the date nor the start of the hour is painted again.
            const double afterDate = lines[1].box.left() + measureText(QStringLiteral("3/5/24 "), fontOfSize(13)).width();
            EXPECT_GT(area.boundingRect().left(), afterDate) << what;
        }
    }
}

} // namespace
} // namespace hrl
