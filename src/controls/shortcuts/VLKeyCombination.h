#pragma once

#include <QtGlobal>

namespace hrl {

// A shortcut as stored: a character code carried over from old records (0 for every key
// captured from the keyboard), a virtual key code and the classic modifier bits
// (VirtualKeyCodes.h).
struct VLKeyCombination {
    quint8 keyCode = 0;
    quint16 virtualKeyCode = 0;
    quint32 modifiers = 0;

    // The same key and modifiers, whatever the character code.
    bool isEquivalent(const VLKeyCombination& other) const {
        return modifiers == other.modifiers && virtualKeyCode == other.virtualKeyCode;
    }
    bool operator==(const VLKeyCombination&) const = default;
};

} // namespace hrl
