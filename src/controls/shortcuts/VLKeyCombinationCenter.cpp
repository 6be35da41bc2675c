/*
 * Translates virtual key codes into Qt keys and readable names, and names back into codes.
 * Everything rests on qtKeyForVirtualKeyCode, which tries the fixed tables first and then asks the
 * keyboard layout what the key types. The names it leads to also fill the reverse table used by
 * stringToVirtualKeyCode. That table is valid for one layout only, so callers should fetch the
 * center through sharedCenter each time, where a changed layout is noticed and the table rebuilt.
 */
#include "controls/shortcuts/VLKeyCombinationCenter.h"

#include "platform/keys/KeyboardLayout.h"
#include "platform/keys/VirtualKeyCodes.h"

#include <QKeySequence>
#include <algorithm>
#include <array>
#include <utility>

namespace hrl {

namespace {

// Codes 71 and 76 (Clear and Enter) are not in this list but among the named keys, so a shortcut
// on them needs a modifier.
constexpr std::array<quint16, 16> kKeypad{65, 67, 69, 75, 78, 81, 82, 83,
                                          84, 85, 86, 87, 88, 89, 91, 92};
// F1 … F19.
constexpr std::array<quint16, 19> kFunctionKeys{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                103, 111, 105, 107, 113, 106, 64, 79,  80};
constexpr std::pair<quint16, Qt::Key> kNamedKeys[] = {
    {114, Qt::Key_Help},     {49, Qt::Key_Space},   {51, Qt::Key_Backspace}, {117, Qt::Key_Delete},
    {71, Qt::Key_Clear},     {123, Qt::Key_Left},   {124, Qt::Key_Right},    {126, Qt::Key_Up},
    {125, Qt::Key_Down},     {119, Qt::Key_End},    {115, Qt::Key_Home},     {53, Qt::Key_Escape},
    {121, Qt::Key_PageDown}, {116, Qt::Key_PageUp}, {36, Qt::Key_Return},    {76, Qt::Key_Enter},
    {48, Qt::Key_Tab},
};

template <size_t N> bool contains(const std::array<quint16, N>& codes, quint16 code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::optional<Qt::Key> fixedKey(quint16 code) {
    // The position in the table gives the function key: code 96 is at index 4, hence F5.
    for (size_t i = 0; i < kFunctionKeys.size(); ++i)
        if (kFunctionKeys[i] == code)
            return Qt::Key(Qt::Key_F1 + int(i));
    for (const auto& [c, key] : kNamedKeys)
        if (c == code)
            return key;
    return std::nullopt;
}

QString nativeText(QKeyCombination key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

VLKeyCombinationCenter& VLKeyCombinationCenter::sharedCenter() {
    static VLKeyCombinationCenter* center = new VLKeyCombinationCenter; // never released
    std::shared_ptr<const KeyboardLayout> current = keyboardLayoutSource().currentLayout();
    // Layouts are compared by pointer. The center holds its layout, so the address cannot be
    // reused by a new one while it is compared here.
    if (current != center->m_layout) {
        // The layout must be in place first, because the table is built by asking it for names.
        center->_cacheKeyboardLayout(std::move(current));
        center->_regenerateNSStringToKeyCodeMapping();
    }
    return *center;
}

bool VLKeyCombinationCenter::isKeypadKey(quint16 code) {
    return contains(kKeypad, code);
}

bool VLKeyCombinationCenter::virtualKeyCodeRequiresModifiers(quint16 code) {
    return !(isKeypadKey(code) || contains(kFunctionKeys, code) || (code >= 123 && code <= 126));
}

void VLKeyCombinationCenter::_cacheKeyboardLayout(std::shared_ptr<const KeyboardLayout> layout) {
    m_layout = std::move(layout);
}

void VLKeyCombinationCenter::_regenerateNSStringToKeyCodeMapping() {
    m_keyCodes.clear();
    for (quint16 code = 0; code < 128; ++code) {
        const std::optional<QString> name = virtualKeyCodeToString(code);
        if (name && !name->isEmpty())
            m_keyCodes.insert(*name, code); // a later key of the same name wins
    }
}

std::optional<QKeyCombination> VLKeyCombinationCenter::qtKeyForVirtualKeyCode(quint16 code) const {
    // Fixed keys are answered before the layout is needed, so they have names even without one.
    // Space depends on this, as the test for blank characters below would refuse it.
    if (const std::optional<Qt::Key> key = fixedKey(code))
        return QKeyCombination(*key);
    const std::optional<quint32> evdev = evdevCodeForVirtualKeyCode(code);
    if (!evdev || !m_layout)
        return std::nullopt;
    const bool keypad = isKeypadKey(code);
    const std::optional<QString> typed = m_layout->characters(*evdev, keypad);
    // Only one visible UTF-16 unit can become a Qt key. Nothing typed, several characters or a
    // blank leave the key without a name.
    if (!typed || typed->size() != 1 || !typed->at(0).isPrint() || typed->at(0).isSpace())
        return std::nullopt;
    // Qt's letter keys have the codes of the capitals, so a typed "k" becomes Qt::Key_K.
    const Qt::Key key = Qt::Key(typed->at(0).toUpper().unicode());
    return QKeyCombination(keypad ? Qt::KeypadModifier : Qt::NoModifier, key);
}

std::optional<QString> VLKeyCombinationCenter::virtualKeyCodeToString(quint16 code) const {
    if (const std::optional<QKeyCombination> key = qtKeyForVirtualKeyCode(code))
        return nativeText(*key);
    const std::optional<quint32> evdev = evdevCodeForVirtualKeyCode(code);
    // Separates a key the layout does not have (none) from one that types something unusable as a
    // name (an empty string).
    if (!evdev || !m_layout || !m_layout->characters(*evdev, isKeypadKey(code)))
        return std::nullopt;
    return QString();
}

std::optional<quint16> VLKeyCombinationCenter::stringToVirtualKeyCode(const QString& name) const {
    // Names are written in capitals, as Qt writes them.
    const QString key = name.size() == 1 ? name.toUpper() : name;
    // Longer names must match exactly: "k" finds K, but "tab" does not find "Tab".
    const auto it = m_keyCodes.constFind(key);
    if (it == m_keyCodes.cend())
        return std::nullopt;
    return *it;
}

QString KeyCombinationDisplayString(quint8 keyCode, quint16 virtualKeyCode, quint32 modifiers) {
    // All three zero means no shortcut. Virtual key code 0 with a modifier is still a real key and
    // goes on.
    if (keyCode == 0 && virtualKeyCode == 0 && modifiers == 0)
        return QString();
    const std::optional<QKeyCombination> key =
        VLKeyCombinationCenter::sharedCenter().qtKeyForVirtualKeyCode(virtualKeyCode);
    if (!key)
        return QString();
    // Starts from the key's own modifiers so that a keypad key keeps its keypad mark.
    Qt::KeyboardModifiers qt = key->keyboardModifiers();
    if (modifiers & keymod::kShift)
        qt |= Qt::ShiftModifier;
    if (modifiers & keymod::kControl)
        qt |= Qt::MetaModifier;
    if (modifiers & keymod::kOption)
        qt |= Qt::AltModifier;
    // The stored command bit is shown as Ctrl and the control bit above as Meta. Command, option
    // and shift on K thus read "Ctrl+Alt+Shift+K".
    if (modifiers & keymod::kCommand)
        qt |= Qt::ControlModifier;
    return nativeText(QKeyCombination(qt, key->key()));
}

} // namespace hrl
