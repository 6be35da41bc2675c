/*
 * Checks through a table how Qt's modifiers and mouse button become stored flag bits.
 */
#include "controls/ModifierFlags.h"

#include <gtest/gtest.h>

using namespace hrl;

TEST(ModifierFlags, LinuxKeysGiveTheStoredBits)
{
    struct Row {
        Qt::KeyboardModifiers keys;
        Qt::MouseButton button;
        quint32 flags;
    };
    // The right button gives the same bit as Meta, and both together set it once. The full row is
    // 0x100000 + 0x80000 + 0x40000 + 0x20000 = 0x1E0000.
    const Row rows[] = {
        {Qt::NoModifier, Qt::LeftButton, 0},
        {Qt::ShiftModifier, Qt::NoButton, 0x20000},
        {Qt::MetaModifier, Qt::LeftButton, 0x40000},
        {Qt::NoModifier, Qt::RightButton, 0x40000},
        {Qt::MetaModifier, Qt::RightButton, 0x40000},
        {Qt::AltModifier, Qt::NoButton, 0x80000},
        {Qt::ControlModifier, Qt::LeftButton, 0x100000},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::RightButton, 0x1E0000},
        {Qt::KeypadModifier, Qt::NoButton, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(modifierFlags(r.keys, r.button), r.flags) << int(r.keys) << " " << int(r.button);
}
