#pragma once

#include "platform/plist/Color.h"

#include <QBrush>
#include <QColor>
#include <optional>

namespace hrl {

// Colours of the drawing code are brushes: a solid brush is an RGB colour, any other brush
// (a texture) stands for a colour that has no RGB form and takes the fixed fallbacks below.
// Highlighting blends towards white, shadowing towards black, by the level (0..1).

// A colour of the settings as a Qt colour.
inline QColor colorOf(const RGBA& c) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}
// The RGB colour of a solid brush; nothing for any other brush.
std::optional<QColor> rgbColor(const QBrush& brush);
// The grey of hue 0, saturation 0, the given brightness and alpha 1.
QColor calibratedGrey(double brightness);
QColor highlightWithLevel(const QColor& color, double level);
QColor shadowWithLevel(const QColor& color, double level);
// The same brush at `alpha` (a texture has its image's alpha scaled to it).
QBrush withAlpha(const QBrush& brush, double alpha);

// Fallback: white.
QBrush safeBackgroundColorWithHighlightLevel(const QBrush& brush, double level);
// Hue, saturation and alpha kept, brightness times the factor (held within 0..1).
// Fallback: grey 0.18.
QBrush safeBackgroundColorWithBrightnessLevel(const QBrush& brush, double factor);
// Fallback: the brush itself.
QBrush safeForegroundColorWithHighlightLevel(const QBrush& brush, double level);
QBrush safeForegroundColorWithBrightnessLevel(const QBrush& brush, double factor);
// Fallback: grey 0.18 on a dark background, white on a light one, shadowed the same way.
QBrush safeColorWithShadowLevel(const QBrush& brush, double level, bool darkBackground);

} // namespace hrl
