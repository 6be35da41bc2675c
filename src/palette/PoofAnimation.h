#pragma once

#include <QPoint>

namespace hrl {

// The puff of smoke where a clock dragged out of the palette was let go: a small cloud that
// swells and fades for 0.3 s around the pointer, then goes by itself.
void runPoofAtPoint(QPoint globalPosition);

inline constexpr int kPoofMilliseconds = 300;

} // namespace hrl
