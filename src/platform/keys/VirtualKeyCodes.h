#pragma once

#include <QtGlobal>
#include <optional>

namespace hrl {

// Stored shortcuts name keys by the program's virtual key codes (the positions of a full
// keyboard, 0 = the key of "A" on a US layout) and hold the classic modifier bits. On Linux
// command = Ctrl, option = Alt, control = Meta (Super), shift = Shift.
namespace keymod {
inline constexpr quint32 kCommand = 0x100;
inline constexpr quint32 kShift = 0x200;
inline constexpr quint32 kOption = 0x800;
inline constexpr quint32 kControl = 0x1000;
} // namespace keymod

// The evdev code of the key at a virtual key code's position (an X keycode is this + 8);
// none for a code without a key on PC keyboards.
std::optional<quint32> evdevCodeForVirtualKeyCode(quint16 virtualKeyCode);
// The virtual key code of an evdev key; none for a key the program has no code for.
std::optional<quint16> virtualKeyCodeForEvdevCode(quint32 evdevCode);

// Whether Caps Lock is on in a key event's native modifier word (QKeyEvent::nativeModifiers
// of the X11 and Wayland platforms: the XKB state, Lock = bit 1).
inline bool nativeModifiersHaveCapsLock(quint32 nativeModifiers) {
    return nativeModifiers & 0x2;
}
// The virtual key code of a key event's native scan code (an XKB keycode: evdev + 8).
inline std::optional<quint16> virtualKeyCodeForScanCode(quint32 nativeScanCode) {
    return nativeScanCode >= 8 ? virtualKeyCodeForEvdevCode(nativeScanCode - 8) : std::nullopt;
}

} // namespace hrl
