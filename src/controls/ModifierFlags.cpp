/*
 * Translates Qt's keyboard modifiers and mouse button into one word of flag bits.
 */
#include "controls/ModifierFlags.h"

namespace hrl {

quint32 modifierFlags(Qt::KeyboardModifiers keys, Qt::MouseButton button)
{
    quint32 flags = 0;
    if (keys & Qt::ShiftModifier)
        flags |= modifier::kShift;
    // Shift with a right click gives 0x20000 | 0x40000 = 0x60000; Meta held as well adds nothing.
    if ((keys & Qt::MetaModifier) || button == Qt::RightButton)
        flags |= modifier::kControl;
    if (keys & Qt::AltModifier)
        flags |= modifier::kOption;
    if (keys & Qt::ControlModifier)
        flags |= modifier::kCommand;
    return flags;
}

} // namespace hrl
