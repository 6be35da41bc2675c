#pragma once

#include <QBrush>
#include <QImage>
#include <QPointF>

class QPainter;

namespace hrl {

// The shadow of a hand lying along +x from (0, 0) to (length, 0) with round ends: the
// hand in black, box-blurred three times (radius 1 point), `padding` points of room on
// every side; drawn rotated with the hand, so a tick only turns it.
QImage handShadowSprite(double width, double length, double devicePixelRatio);
inline constexpr double kHandShadowPadding = 4;

// A hand about the centre z (Qt coordinates) at `degrees` (y-up, 90 = twelve o'clock): from
// `tail` behind the centre to `length` beyond it, with round ends.
void drawHand(QPainter& painter, QPointF z, double degrees, double tail, double width, double length,
              const QBrush& color);
// Its shadow: the hand's sprite (handShadowSprite of its width and tail + length) turned with
// it, 2 points lower, black at alpha 0.24.
void drawHandShadow(QPainter& painter, QPointF z, double degrees, double tail, double width,
                    const QImage& sprite);

// Three box blurs of the given radius (pixels) over the alpha of a premultiplied image.
void boxBlurThrice(QImage& image, int radius);

} // namespace hrl
