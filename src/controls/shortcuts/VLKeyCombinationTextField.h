#pragma once

#include "controls/shortcuts/VLKeyCombination.h"

#include <QLineEdit>
#include <optional>

namespace hrl {

class VLKeyCombinationTextField;

// What the owner of a key-combination field is asked. Every call has a default, which is
// the answer of an owner that does not take part.
class KeyCombinationControlDelegate {
public:
    virtual ~KeyCombinationControlDelegate() = default;
    virtual void keyCombinationWillBeginEditing(VLKeyCombinationTextField&) {}
    virtual void keyCombinationWillEndEditing(VLKeyCombinationTextField&) {}
    // Whether the field takes `combination` (none: the field is cleared). An owner may leave
    // a reason in *error, which it then receives with didFailToValidateKeyCombination.
    virtual bool validateKeyCombination(VLKeyCombinationTextField&,
                                        const std::optional<VLKeyCombination>&,
                                        QString* /*error*/) {
        return true;
    }
    virtual void didFailToValidateKeyCombination(VLKeyCombinationTextField&,
                                                 const std::optional<VLKeyCombination>&,
                                                 const QString& /*error*/) {}
    // The widget that gets the focus once a key was taken; none: the window.
    virtual QWidget* nextFirstResponderForControl(VLKeyCombinationTextField&) { return nullptr; }
};

// A field that takes the next key press with its modifiers as a shortcut and shows it as the
// desktop writes shortcuts. Tab and Shift+Tab move the focus on; Backspace alone clears it;
// any other press, menu shortcuts such as Ctrl+Q included, becomes the shortcut (or beeps
// when it cannot be one). Taking a press ends the editing: the focus moves on.
class VLKeyCombinationTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit VLKeyCombinationTextField(QWidget* parent = nullptr);

    // Not owned.
    void setDelegate(KeyCombinationControlDelegate* delegate) { m_delegate = delegate; }
    KeyCombinationControlDelegate* delegate() const { return m_delegate; }

    const std::optional<VLKeyCombination>& keyCombination() const { return m_keyCombination; }
    void setKeyCombination(const std::optional<VLKeyCombination>& combination);
    // Shows the combination's name again (names follow the keyboard layout).
    void updateDisplayString();
    // None for none, else KeyCombinationDisplayString of the combination.
    static std::optional<QString>
    displayStringForKeyCombination(const std::optional<VLKeyCombination>& combination);

Q_SIGNALS:
    // The user set or cleared the shortcut.
    void keyCombinationChanged();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Shift, Ctrl, Alt, Super and the like: held for a combination, never one alone.
    static bool isModifierKey(int key);
    static bool _isKeyboardNavigationEvent(const QKeyEvent& event);
    static std::optional<VLKeyCombination> _keyCombinationForEvent(const QKeyEvent& event);
    void _setupKeyCombinationForEvent(const QKeyEvent& event);
    void _setNextFirstResponder();

    KeyCombinationControlDelegate* m_delegate = nullptr;
    std::optional<VLKeyCombination> m_keyCombination;
    bool m_editing = false;
};

} // namespace hrl
