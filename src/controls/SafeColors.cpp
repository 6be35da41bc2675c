/*
 * Derives lighter, darker and more transparent variants of brushes that may hold a solid colour or
 * a texture. The brush functions first ask rgbColor for an RGB form and do the colour arithmetic
 * on it; without one they return a fixed grey, the brush itself or, in withAlpha, a repainted
 * texture. No state is kept between calls.
 */
#include "SafeColors.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace hrl {

// The style decides, not the colour: gradients, hatch patterns and Qt::NoBrush give nothing too,
// although QBrush::color() returns a value for them.
std::optional<QColor> rgbColor(const QBrush& brush) {
    if (brush.style() != Qt::SolidPattern)
        return std::nullopt;
    return brush.color().toRgb();
}

QColor calibratedGrey(double brightness) { return QColor::fromRgbF(brightness, brightness, brightness, 1.0); }

namespace {

// Moves red, green and blue linearly and keeps the alpha of c. A red of 0.2 blended towards white
// at level 0.5 becomes 0.2 + 0.8 * 0.5 = 0.6.
QColor blend(const QColor& c, const QColor& towards, double level) {
    const auto mix = [level](float a, float b) { return float(a + (b - a) * level); };
    return QColor::fromRgbF(mix(c.redF(), towards.redF()), mix(c.greenF(), towards.greenF()),
                            mix(c.blueF(), towards.blueF()), c.alphaF());
}

QColor scaledBrightness(const QColor& c, double factor) {
    float h, s, v, a;
    c.getHsvF(&h, &s, &v, &a);
    // The clamp keeps the value in the range that fromHsvF accepts: 0.8 times 1.5 would be 1.2 and
    // is held at 1. A grey has hue -1, which fromHsvF takes back unchanged.
    return QColor::fromHsvF(h, s, float(std::clamp(v * factor, 0.0, 1.0)), a);
}

} // namespace

QColor highlightWithLevel(const QColor& color, double level) { return blend(color, Qt::white, level); }

QColor shadowWithLevel(const QColor& color, double level) { return blend(color, Qt::black, level); }

QBrush withAlpha(const QBrush& brush, double alpha) {
    if (const auto c = rgbColor(brush)) {
        QColor out = *c;
        // This replaces the colour's alpha, while the texture branch multiplies: at 0.5, a
        // half-transparent colour ends at 0.5 and a half-transparent pixel at 0.25.
        out.setAlphaF(float(alpha));
        return out;
    }
    QImage texture = brush.textureImage();
    // Gradients and patterns have no texture image and come back as they were.
    if (texture.isNull())
        return brush;
    QImage faded(texture.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so that the texture is copied pixel for pixel on a high-density image.
    faded.setDevicePixelRatio(texture.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(alpha);
    p.drawImage(QPoint(0, 0), texture);
    p.end();
    // Starting from a copy keeps the brush's transform.
    QBrush out(brush);
    out.setTextureImage(faded);
    return out;
}

QBrush safeBackgroundColorWithHighlightLevel(const QBrush& brush, double level) {
    if (const auto c = rgbColor(brush))
        return highlightWithLevel(*c, level);
    return calibratedGrey(1.0);
}

QBrush safeBackgroundColorWithBrightnessLevel(const QBrush& brush, double factor) {
    if (const auto c = rgbColor(brush))
        return scaledBrightness(*c, factor);
    return calibratedGrey(0.18);
}

QBrush safeForegroundColorWithHighlightLevel(const QBrush& brush, double level) {
    if (const auto c = rgbColor(brush))
        return highlightWithLevel(*c, level);
    return brush;
}

QBrush safeForegroundColorWithBrightnessLevel(const QBrush& brush, double factor) {
    if (const auto c = rgbColor(brush))
        return scaledBrightness(*c, factor);
    return brush;
}

QBrush safeColorWithShadowLevel(const QBrush& brush, double level, bool darkBackground) {
    if (const auto c = rgbColor(brush))
        return shadowWithLevel(*c, level);
    // At level 0.5 the fallbacks become grey 0.09 on a dark background and 0.5 on a light one.
    return shadowWithLevel(calibratedGrey(darkBackground ? 0.18 : 1.0), level);
}

} // namespace hrl
