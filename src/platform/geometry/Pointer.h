#pragma once

#include <QPoint>
#include <functional>

namespace hrl {

// Where the pointer is, in Qt's global coordinates; tests install their own answer.
QPoint pointerPosition();
// Installs a source; an empty one restores the real pointer.
void setPointerPositionSource(std::function<QPoint()> source);

} // namespace hrl
