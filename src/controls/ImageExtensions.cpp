/*
 * Tints a copy of an image by painting a brush over it with a composition mode. The shorter
 * overload passes source atop, which keeps the image's own alpha, so transparent parts stay clear.
 */
#include "ImageExtensions.h"

#include "SafeColors.h"

namespace hrl {

QImage tintedImageWithColor(const QImage& image, const QBrush& brush, QPainter::CompositionMode operation,
                            bool ignoreAlpha) {
    if (image.isNull())
        return {};
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(QPoint(0, 0), image);
    p.setCompositionMode(operation);
    // The painter works in logical units because the copy carries the pixel ratio: 64 pixels at
    // ratio 2 are filled as 32.
    p.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()),
               ignoreAlpha ? withAlpha(brush, 1.0) : brush);
    return out;
}

QImage tintedImageWithColor(const QImage& image, const QBrush& brush, bool ignoreAlpha) {
    return tintedImageWithColor(image, brush, QPainter::CompositionMode_SourceAtop, ignoreAlpha);
}

} // namespace hrl
