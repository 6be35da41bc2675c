#pragma once

#include <Qt>
#include <QtGlobal>

namespace hrl {

// The modifier word that tables, faces and menus store and compare: the design's event
// flag bits. Linux keys map as everywhere in Horalith: command = Ctrl, option = Alt,
// control = Meta (Super), shift = Shift.
namespace modifier {
inline constexpr quint32 kShift = 0x20000;
inline constexpr quint32 kControl = 0x40000;
inline constexpr quint32 kOption = 0x80000;
inline constexpr quint32 kCommand = 0x100000;
} // namespace modifier

// The word for the keys held during an event. A right click counts as a control click.
quint32 modifierFlags(Qt::KeyboardModifiers keys, Qt::MouseButton button = Qt::NoButton);

} // namespace hrl
