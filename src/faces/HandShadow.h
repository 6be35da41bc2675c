#pragma once

#include <QImage>

namespace hrl {

// The shadow of a hand lying along +x from (0, 0) to (length, 0) with round ends: the
// hand in black, box-blurred three times (radius 1 point), `padding` points of room on
// every side; drawn rotated with the hand, so a tick only turns it.
QImage handShadowSprite(double width, double length, double devicePixelRatio);
inline constexpr double kHandShadowPadding = 4;

// Three box blurs of the given radius (pixels) over the alpha of a premultiplied image.
void boxBlurThrice(QImage& image, int radius);

} // namespace hrl
