#pragma once

#include "PaletteGeometry.h"

#include <QPoint>
#include <vector>

namespace hrl {

// Qt's screens in the y-up system, the primary one first.
std::vector<ScreenArea> currentScreenAreas();
// A point of Qt's global coordinates in the y-up system.
Point designPoint(const QPoint& global);

} // namespace hrl
