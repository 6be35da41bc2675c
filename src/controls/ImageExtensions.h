#pragma once

#include <QBrush>
#include <QImage>
#include <QPainter>

namespace hrl {

// A copy of the image (same size and pixel ratio) with the brush painted over it by the
// composition mode; with `ignoreAlpha` a colour is used at full opacity.
QImage tintedImageWithColor(const QImage& image, const QBrush& brush, QPainter::CompositionMode operation,
                            bool ignoreAlpha);
// The brush painted only over the image's opaque parts (source atop).
QImage tintedImageWithColor(const QImage& image, const QBrush& brush, bool ignoreAlpha);

} // namespace hrl
