#pragma once

#include <QtGlobal>

class QScreen;

namespace hrl {

// A screen's identifier, the same on every start while the same monitor is attached: a
// 32-bit FNV-1a hash of its connector name, manufacturer, model and serial number; never 0.
quint32 displayID(const QScreen& screen);
// The first screen, in the desktop's order, with that identifier; null when none has it.
QScreen* screenWithDisplayID(quint32 displayID);

} // namespace hrl
