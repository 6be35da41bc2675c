#pragma once

#include <QString>
#include <memory>
#include <optional>

struct xkb_keymap;

namespace hrl {

// Posted (no object) when the keyboard layout or its group changes; key names follow it.
inline constexpr QLatin1String kKeyboardSelectionDidChangeNotification{
    "NSTextInputContextKeyboardSelectionDidChangeNotification"};

// The names an XKB keymap is compiled from.
struct KeymapNames {
    QString rules;
    QString model;
    QString layout;
    QString variant;
    QString options;
};

// One keyboard layout: a compiled XKB keymap read at one of its groups.
class KeyboardLayout {
public:
    // Takes the keymap (xkbcommon's reference).
    KeyboardLayout(xkb_keymap* keymap, quint32 group);
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // Compiled from the system's XKB rules; null when xkb-data cannot build it.
    static std::unique_ptr<KeyboardLayout> fromNames(const KeymapNames& names, quint32 group = 0);

    // What the key with this evdev code types without modifiers: "" when it types no
    // character (a modifier or a dead key), none when the keymap has no such key. A keypad
    // key reads as it types with Num Lock on, so its digits are found.
    std::optional<QString> characters(quint32 evdevCode, bool keypad = false) const;

private:
    xkb_keymap* m_keymap;
    quint32 m_group;
};

// Where the current keyboard layout comes from.
class KeyboardLayoutSource {
public:
    virtual ~KeyboardLayoutSource() = default;
    // The current layout: the same object until another layout or group is chosen.
    virtual std::shared_ptr<const KeyboardLayout> currentLayout() = 0;
};

// The session's layout: the X server's keymap at its current group, else the layout of
// /etc/default/keyboard, else "us". Installs a different source for tests when given one
// (nullptr restores the session's).
KeyboardLayoutSource& keyboardLayoutSource();
void setKeyboardLayoutSource(KeyboardLayoutSource* source);

// A layout chosen by name (the non-X11 session and tests).
class NamedKeyboardLayoutSource final : public KeyboardLayoutSource {
public:
    explicit NamedKeyboardLayoutSource(KeymapNames names, quint32 group = 0);
    // Another layout: the next currentLayout() is a new object, and the change is posted.
    void select(KeymapNames names, quint32 group = 0);
    std::shared_ptr<const KeyboardLayout> currentLayout() override;

private:
    KeymapNames m_names;
    quint32 m_group;
    std::shared_ptr<const KeyboardLayout> m_layout;
};

// The layout named by /etc/default/keyboard (the file given), "us" without one.
KeymapNames
keymapNamesFromDefaultKeyboard(const QString& path = QStringLiteral("/etc/default/keyboard"));

} // namespace hrl
