#pragma once

#include <QRectF>

class QWidget;

namespace hrl {

// `rect` of `view` aligned to whole units of `other`'s coordinates (the window's when
// null): the smallest rectangle with whole-number edges there that holds it, in `view`'s
// coordinates again. Hairlines drawn on its edges stay sharp.
QRectF IntegralRectInView(const QWidget& view, const QWidget* other, const QRectF& rect);

} // namespace hrl
