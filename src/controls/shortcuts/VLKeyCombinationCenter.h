#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QString>
#include <memory>
#include <optional>

namespace hrl {

class KeyboardLayout;

// Names keys for display and finds keys by name through the current keyboard layout. Names
// are Qt's ("K", "Tab", "F5", "Num+1"); function, editing and arrow keys have fixed names,
// the others are what the key types without modifiers in the current layout.
class VLKeyCombinationCenter {
public:
    // The shared center, renewed for the current layout whenever another one was chosen.
    static VLKeyCombinationCenter& sharedCenter();

    // Whether a shortcut on this key needs a modifier (all but keypad, function and arrow keys).
    static bool virtualKeyCodeRequiresModifiers(quint16 virtualKeyCode);
    static bool isKeypadKey(quint16 virtualKeyCode);

    // The key's name; "" when it types no single character, none when the layout has no
    // such key.
    std::optional<QString> virtualKeyCodeToString(quint16 virtualKeyCode) const;
    // The key of a name (a single letter in either case); none when no key has it.
    std::optional<quint16> stringToVirtualKeyCode(const QString& name) const;
    // The key as Qt knows it (keypad keys with Qt::KeypadModifier); none without a name.
    std::optional<QKeyCombination> qtKeyForVirtualKeyCode(quint16 virtualKeyCode) const;

private:
    VLKeyCombinationCenter() = default;
    void _cacheKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout);
    void _regenerateNSStringToKeyCodeMapping();

    std::shared_ptr<const KeyboardLayout> m_layout;
    QHash<QString, quint16> m_keyCodes;
};

// A shortcut as a person reads it, in the desktop's words ("Ctrl+Alt+Shift+K"): "" for the
// empty combination and for a key without a name.
QString KeyCombinationDisplayString(quint8 keyCode, quint16 virtualKeyCode, quint32 modifiers);

} // namespace hrl
