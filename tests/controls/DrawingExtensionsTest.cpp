/*
 * Checks separate drawing helpers: colour changes on brushes, image tinting, rounded paths, screen
 * lookup, copying of cell settings and line heights. The colour tests share one texture brush and
 * one comparison with a tolerance. The line height cases replace the text measure used by the
 * whole program and must put it back, because the test after them measures real text.
 */
#include "controls/ImageExtensions.h"
#include "controls/PathExtensions.h"
#include "controls/SafeColors.h"
#include "controls/ScreenExtensions.h"
#include "controls/tables/CellExtensions.h"
#include "controls/text/TextLines.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>


namespace hrl {
namespace {

// A brush made from an image has a texture style and no single colour to calculate with, which is
// the case the fallbacks are for.
QBrush textureBrush() {
    QImage pattern(4, 4, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(QColor(10, 200, 30));
    return QBrush(pattern);
}

// The tolerance is about half a step of an 8-bit channel (1/255 is roughly 0.0039), so results
// rounded to eight bits still pass. A brush that is not solid ends only this helper, and the
// calling test goes on.
void expectColor(const QBrush& brush, double r, double g, double b, double a = 1.0) {
    ASSERT_EQ(brush.style(), Qt::SolidPattern);
    const QColor c = brush.color().toRgb();
    EXPECT_NEAR(c.redF(), r, 0.002);
    EXPECT_NEAR(c.greenF(), g, 0.002);
    EXPECT_NEAR(c.blueF(), b, 0.002);
    EXPECT_NEAR(c.alphaF(), a, 0.002);
}

TEST(SafeColors, RgbColoursBlendScaleAndShadow) {
    const QColor c = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    // Highlighting moves each channel towards white by the level: 0.2 + (1 - 0.2) × 0.5 = 0.6, and
    // likewise 0.4 gives 0.7 and 0.6 gives 0.8. Alpha stays at 0.5.
    expectColor(safeBackgroundColorWithHighlightLevel(c, 0.5), 0.6, 0.7, 0.8, 0.5);
    expectColor(safeForegroundColorWithHighlightLevel(c, 0.5), 0.6, 0.7, 0.8, 0.5);
    // Brightness multiplies the channels: 1 × 0.5 = 0.5 here and 0.8 × 0.5 = 0.4 below.
    expectColor(safeBackgroundColorWithBrightnessLevel(QColor::fromRgbF(1, 0, 0), 0.5), 0.5, 0, 0);
    expectColor(safeForegroundColorWithBrightnessLevel(QColor::fromRgbF(0, 0.8f, 0), 0.5), 0, 0.4, 0);
    // The product is held at full brightness.
    expectColor(safeForegroundColorWithBrightnessLevel(QColor::fromRgbF(0.8f, 0, 0), 2), 1, 0, 0);
    // The dark-background flag only matters for colours without an RGB form.
    expectColor(safeColorWithShadowLevel(c, 0.5, true), 0.1, 0.2, 0.3, 0.5);
    expectColor(safeColorWithShadowLevel(c, 0.5, false), 0.1, 0.2, 0.3, 0.5);
}

TEST(SafeColors, TexturesTakeTheFixedFallbacks) {
    const QBrush texture = textureBrush();
    expectColor(safeBackgroundColorWithHighlightLevel(texture, 0.5), 1, 1, 1);
    expectColor(safeBackgroundColorWithBrightnessLevel(texture, 0.5), 0.18, 0.18, 0.18);
    // The foreground functions hand the texture back unchanged, while the background ones above
    // replace it with a solid colour.
    EXPECT_EQ(safeForegroundColorWithHighlightLevel(texture, 0.5), texture);
    EXPECT_EQ(safeForegroundColorWithBrightnessLevel(texture, 0.5), texture);
    // Here the flag decides: 0.09 on a dark background, 0.5 on a light one.
    expectColor(safeColorWithShadowLevel(texture, 0.5, true), 0.09, 0.09, 0.09);
    expectColor(safeColorWithShadowLevel(texture, 0.5, false), 0.5, 0.5, 0.5);
}

TEST(TintedImage, PaintsOverOpaquePartsAtTheColoursOrFullAlpha) {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // One clear pixel in a white image shows that the tint stays within the opaque parts. The
    // pixel ratio of 2 has to be carried over to the result.
    image.setPixelColor(0, 0, Qt::transparent);
    image.setDevicePixelRatio(2);
    const QColor halfBlue(0, 0, 255, 128);

    const QImage half = tintedImageWithColor(image, halfBlue, false);
    EXPECT_EQ(half.size(), image.size());
    EXPECT_EQ(half.devicePixelRatio(), 2);
    const QColor h = half.pixelColor(2, 2);
    // Blue at alpha 128 over white leaves 255 × (1 - 128/255) = 127 of the red, while blue stays
    // at 255.
    EXPECT_NEAR(h.red(), 127, 1);
    EXPECT_EQ(h.blue(), 255);
    EXPECT_EQ(h.alpha(), 255);
    EXPECT_EQ(half.pixelColor(0, 0).alpha(), 0);

    const QImage full = tintedImageWithColor(image, halfBlue, true);
    // With the flag set, the colour's own alpha is ignored and the pixel becomes pure blue.
    EXPECT_EQ(full.pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_EQ(full.pixelColor(0, 0).alpha(), 0);
}

TEST(RoundedRect, RadiusIsHeldToHalfTheSmallerSide) {
    const QPainterPath path = vl_bezierPathWithRoundedRect(QRectF(0, 0, 20, 10), 8, 8);
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 20, 10));
    // Radius 5: the right arc starts at the middle of the right side.
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(20, 5));
    // The corner's centre is (5, 5), and (1, 1) is about 5.66 away from it, more than the radius
    // of 5.
    EXPECT_FALSE(path.contains(QPointF(1, 1)));
    EXPECT_TRUE(path.contains(QPointF(0.3, 5)));
    EXPECT_TRUE(path.contains(QPointF(10, 0.2)));

    // One radius of zero is enough to make the corners square, whatever the other one is.
    const QPainterPath plain = vl_bezierPathWithRoundedRect(QRectF(0, 0, 20, 10), 0, 8);
    EXPECT_TRUE(plain.contains(QPointF(0.2, 0.2)));
    EXPECT_TRUE(plain.contains(QPointF(19.8, 9.8)));
}

TEST(LabelPath, PillOfTheRectangleAndNothingWithoutHeight) {
    const QPainterPath pill = bezierPathWithLabelInRect(QRectF(2, 1, 20, 10));
    EXPECT_EQ(QPointF(pill.elementAt(0)), QPointF(7, 11)); // (x + r, y + h)
    EXPECT_NEAR(pill.boundingRect().left(), 2, 1e-9);
    EXPECT_NEAR(pill.boundingRect().right(), 22, 1e-9);
    // The left end has its centre at (7, 6) and radius 5; this point is about 6.4 away.
    EXPECT_FALSE(pill.contains(QPointF(2.5, 1.5)));  // the left end is round
    EXPECT_TRUE(pill.contains(QPointF(12, 1.2)));    // straight along the bottom
    // Without a positive height there is no radius, and the path stays empty rather than inverted.
    EXPECT_EQ(bezierPathWithLabelInRect(QRectF(0, 0, 20, 0)).elementCount(), 0);
    EXPECT_EQ(bezierPathWithLabelInRect(QRectF(0, 0, 20, -3)).elementCount(), 0);
    QPainterPath appended;
    appendBezierPathWithLabelInRect(appended, QRectF(0, 0, 10, 10));
    EXPECT_TRUE(appended.contains(QPointF(5, 5)));
    EXPECT_FALSE(appended.contains(QPointF(0.5, 0.5))); // a square gives a circle
}

TEST(ScreenExtensions, IdentifiersFindTheirScreenAndNoOther) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const quint32 id = displayID(*primary);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(displayID(*primary), id);
    EXPECT_EQ(screenWithDisplayID(id), primary);
    quint32 unknown = id + 1;
    for (QScreen* s : QGuiApplication::screens())
        if (displayID(*s) == unknown)
            ++unknown;
    // An identifier that belongs to no screen gives null, with no fallback to the primary one.
    EXPECT_EQ(screenWithDisplayID(unknown), nullptr);
}

TEST(CellExtensions, EverySettingReachesTheTarget) {
    // Each setting made on the source is read back from the target below. A new setting that is to
    // be copied belongs in both places.
    VLCell source, target;
    source.type = VLCell::Type::Image;
    source.state = 1;
    source.tag = 42;
    source.enabled = false;
    source.alignment = Qt::AlignRight;
    source.representedObject = QStringLiteral("Country");
    source.mnemonicLocation = 3;
    source.allowsMixedState = true;
    QFont font;
    font.setPixelSize(17);
    source.setFont(font);
    source.setTitle(QStringLiteral("Country"));
    applySettingsToCell(source, target);
    EXPECT_EQ(target.type, VLCell::Type::Image);
    EXPECT_EQ(target.state, 1);
    EXPECT_EQ(target.tag, 42);
    EXPECT_FALSE(target.enabled);
    EXPECT_EQ(target.alignment, Qt::AlignRight);
    EXPECT_EQ(target.representedObject, QStringLiteral("Country"));
    EXPECT_EQ(target.mnemonicLocation, 3);
    EXPECT_TRUE(target.allowsMixedState);
    EXPECT_EQ(target.font().pixelSize(), 17);
    EXPECT_EQ(target.title(), QStringLiteral("Country"));
}

// The limited and unlimited heights of "fg" are set directly; the default line height is
// the font's own.
struct LineHeightCase {
    const char* what;
    const char* family;
    bool hasFont;
    double unlimited, limited;
    int expected; // -1: the default line height
};

TEST(LineHeight, LimitsOnlyWhereItChangesTheLine) {
    // An expected 0 means no limit. The font size is 12, so size + 2 is 14. Against a limited
    // height of 12, 14 is larger and becomes the limit, unless the unlimited height is lower, as
    // with 13. Against a limited height of 20, 14 is not larger, and the default line height is
    // used.
    const LineHeightCase cases[] = {
        {"no font", "", false, 30, 12, 0},
        {"Hebrew family", "Noto Sans hebrew", true, 30, 12, 0},
        {"symbol family", "apple symbols", true, 30, 12, 0},
        {"limit changes nothing", "DejaVu Sans", true, 20, 20, 0},
        {"point size + 2 above the limited line", "DejaVu Sans", true, 30, 12, 14},
        {"point size + 2 above, unlimited lower", "DejaVu Sans", true, 13, 12, 13},
        {"point size + 2 at most the limited line", "DejaVu Sans", true, 30, 20, -1},
    };
    for (const LineHeightCase& c : cases) {
        double unlimited = c.unlimited, limited = c.limited;
        // Answers by whether a limit was asked for, whatever the text. It refers to locals of this
        // round, so it must be replaced before text is measured after the loop.
        setTextMeasure([&](const QString&, const QFont&, double limit) {
            return QSizeF(10, limit > 0 ? limited : unlimited);
        });
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(12);
        ParagraphStyle style;
        // A value no case expects, so a result of 0 shows that the function wrote it.
        style.maximumLineHeight = 99;
        HRLAdjustMaximumLineHeight(style, c.hasFont ? &font : nullptr);
        const double expected = c.expected < 0 ? HRLDefaultLineHeight(font) : c.expected;
        EXPECT_DOUBLE_EQ(style.maximumLineHeight, expected) << c.what;
    }
    // An empty function brings back the real measure.
    setTextMeasure({});
}

TEST(LineHeight, DefaultIsTheLineSpacingAndLinesStackAtTheLimit) {
    QFont font;
    font.setPixelSize(20);
    EXPECT_DOUBLE_EQ(HRLDefaultLineHeight(font), QFontMetricsF(font).lineSpacing());
    const QSizeF free = measureText(QStringLiteral("ab\ncd"), font);
    const QSizeF limited = measureText(QStringLiteral("ab\ncd"), font, 10);
    EXPECT_GT(free.height(), 20);
    // Two lines at a limit of 10 each make 20. The limit acts on the height alone, so the width is
    // the same as without it.
    EXPECT_DOUBLE_EQ(limited.height(), 20);
    EXPECT_DOUBLE_EQ(limited.width(), free.width());
}

} // namespace
} // namespace hrl
