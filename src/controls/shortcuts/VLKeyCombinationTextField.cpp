/*
 * Captures a key press and turns it into a stored shortcut instead of text. event() takes presses
 * before QLineEdit can edit with them, lets focus navigation through and hands the rest to
 * _setupKeyCombinationForEvent. There the press is converted, checked for a name, offered to the
 * delegate, stored and signalled, after which the focus leaves the field. The focus handlers tell
 * the delegate when editing begins and ends, with m_editing keeping those calls in pairs.
 */
#include "controls/shortcuts/VLKeyCombinationTextField.h"

#include "controls/ModifierFlags.h"
#include "controls/shortcuts/VLKeyCombinationCenter.h"

#include "platform/desktop/Alerts.h"
#include "platform/keys/VirtualKeyCodes.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace hrl {

namespace {

// Caps Lock and the keypad bit are left out, so neither counts as a modifier that makes a
// shortcut.
constexpr quint32 kModifierMask =
    modifier::kShift | modifier::kControl | modifier::kOption | modifier::kCommand;
constexpr quint16 kDeleteKey = 51;
constexpr quint16 kEscapeKey = 53;

// The event's modifier keys, Caps Lock included, as one word.
quint32 eventFlags(const QKeyEvent& event) {
    quint32 flags = modifierFlags(event.modifiers());
    if (event.modifiers() & Qt::KeypadModifier)
        flags |= 0x200000;
    if (nativeModifiersHaveCapsLock(event.nativeModifiers()))
        flags |= 0x10000;
    return flags;
}

} // namespace

VLKeyCombinationTextField::VLKeyCombinationTextField(QWidget* parent) : QLineEdit(parent) {
    // Nothing is dropped, pasted or copied out; the text is only ever the shortcut's name.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Without an input method, keys arrive as plain presses and are not held back for composing
    // text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

std::optional<QString> VLKeyCombinationTextField::displayStringForKeyCombination(
    const std::optional<VLKeyCombination>& combination) {
    // None means there is no combination, while an empty string means its key has no name. The
    // capture code accepts neither.
    if (!combination)
        return std::nullopt;
    return KeyCombinationDisplayString(combination->keyCode, combination->virtualKeyCode,
                                       combination->modifiers);
}

void VLKeyCombinationTextField::setKeyCombination(
    const std::optional<VLKeyCombination>& combination) {
    if (combination != m_keyCombination)
        m_keyCombination = combination;
    // Runs for an equal combination too, since its name may have changed with the layout. No
    // signal is sent from here; only a key press by the user leads to one.
    updateDisplayString();
}

void VLKeyCombinationTextField::updateDisplayString() {
    setText(displayStringForKeyCombination(m_keyCombination).value_or(QString()));
    if (hasFocus())
        selectAll();
}

bool VLKeyCombinationTextField::isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

bool VLKeyCombinationTextField::_isKeyboardNavigationEvent(const QKeyEvent& event) {
    // The comparison is exact, so a further bit in the upper half, such as 0x10000 for Caps Lock,
    // makes Tab an ordinary press.
    const quint32 upper = eventFlags(event) & 0xffff0000u;
    if (event.key() == Qt::Key_Tab)
        return upper == 0;
    if (event.key() == Qt::Key_Backtab)
        return upper == modifier::kShift;
    return false;
}

std::optional<VLKeyCombination>
VLKeyCombinationTextField::_keyCombinationForEvent(const QKeyEvent& event) {
    // The code comes from the physical key, not from the character it types. A scan code without a
    // counterpart yields no combination.
    const std::optional<quint16> scanned = virtualKeyCodeForScanCode(event.nativeScanCode());
    if (!scanned)
        return std::nullopt;
    quint16 k = *scanned;
    const quint32 flags = eventFlags(event);
    // K alone is refused here, while F5 alone passes and becomes code 96 with modifiers 0.
    if (VLKeyCombinationCenter::virtualKeyCodeRequiresModifiers(k) &&
        (k > 255 || !(flags & kModifierMask)))
        return std::nullopt;
    // Another physical key may be mapped to Escape; it is stored as Escape's code. The modifier
    // test above has already been made with the scanned code.
    if (event.key() == Qt::Key_Escape)
        k = kEscapeKey;
    // Translates the event's bits into the classic bits that are stored. Caps Lock and the keypad
    // bit are dropped on the way.
    quint32 modifiers = 0;
    if (flags & modifier::kShift)
        modifiers |= keymod::kShift;
    if (flags & modifier::kControl)
        modifiers |= keymod::kControl;
    if (flags & modifier::kOption)
        modifiers |= keymod::kOption;
    if (flags & modifier::kCommand)
        modifiers |= keymod::kCommand;
    return VLKeyCombination{0, k, modifiers};
}

void VLKeyCombinationTextField::_setupKeyCombinationForEvent(const QKeyEvent& event) {
    std::optional<VLKeyCombination> combination;
    QString text;
    // Only the bare key clears. With Ctrl held, the same key is captured like any other.
    const bool clear = virtualKeyCodeForScanCode(event.nativeScanCode()) == kDeleteKey &&
                       !(eventFlags(event) & kModifierMask);
    if (!clear) {
        combination = _keyCombinationForEvent(event);
        const std::optional<QString> name = displayStringForKeyCombination(combination);
        if (!name || name->isEmpty()) {
            alertPresenter().beep();
            return;
        }
        text = *name;
    }
    // Refused before the delegate is asked, and the focus stays in the field.
    if (isReadOnly() || !isEnabled()) {
        alertPresenter().beep();
        return;
    }
    QString error;
    // Reading combination is allowed here because a press without one has already returned, and a
    // clearing press stops at the first test. Clearing counts as a change even when the field is
    // empty.
    const bool changed =
        clear || !m_keyCombination || !combination->isEquivalent(*m_keyCombination);
    if (changed &&
        (!m_delegate || m_delegate->validateKeyCombination(*this, combination, &error))) {
        // Stored before the signal, so that receivers read the new value from the field.
        setKeyCombination(combination);
        Q_EMIT keyCombinationChanged();
    }
    // The focus moves on even when the shortcut was unchanged or refused. It does so before the
    // delegate hears of an error, so a message it shows then does not find the field still
    // capturing.
    _setNextFirstResponder();
    if (!error.isEmpty() && m_delegate)
        m_delegate->didFailToValidateKeyCombination(*this, combination, error);
}

void VLKeyCombinationTextField::_setNextFirstResponder() {
    QWidget* next = m_delegate ? m_delegate->nextFirstResponderForControl(*this) : nullptr;
    // Without a widget from the delegate the window takes the focus. A field that is its own
    // window can only give it up.
    if (next)
        next->setFocus(Qt::OtherFocusReason);
    else if (window() != this)
        window()->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
}

bool VLKeyCombinationTextField::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Menu shortcuts come here as key presses instead of reaching their actions.
        auto* key = static_cast<QKeyEvent*>(event);
        if (_isKeyboardNavigationEvent(*key))
            break;
        key->accept();
        return true;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (_isKeyboardNavigationEvent(*key))
            break; // the focus moves on
        key->accept();
        // A modifier pressed on its way to the combination is no key of its own.
        if (!isModifierKey(key->key()))
            _setupKeyCombinationForEvent(*key);
        return true;
    }
    case QEvent::KeyRelease:
        event->accept();
        return true;
    default:
        break;
    }
    return QLineEdit::event(event);
}

void VLKeyCombinationTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The field has the focus by now, so this also selects the whole name.
    updateDisplayString();
    if (!m_editing) {
        m_editing = true;
        if (m_delegate)
            m_delegate->keyCombinationWillBeginEditing(*this);
    }
}

void VLKeyCombinationTextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (m_editing) {
        // Reset before the delegate is called, so a focus change made in that call cannot report
        // the end twice.
        m_editing = false;
        if (m_delegate)
            m_delegate->keyCombinationWillEndEditing(*this);
    }
    // The window stopped being the active one: the editing ends there, not later.
    if (event->reason() == Qt::ActiveWindowFocusReason && window()->focusWidget() == this)
        _setNextFirstResponder();
}

void VLKeyCombinationTextField::inputMethodEvent(QInputMethodEvent* event) {
    event->ignore();
    alertPresenter().beep();
}

// The whole text is the selection, whatever is clicked.
void VLKeyCombinationTextField::mousePressEvent(QMouseEvent*) {
    setFocus(Qt::MouseFocusReason);
    selectAll();
}

// Does nothing, so that dragging cannot shrink the selection.
void VLKeyCombinationTextField::mouseMoveEvent(QMouseEvent*) {}

void VLKeyCombinationTextField::mouseDoubleClickEvent(QMouseEvent*) {
    selectAll();
}

} // namespace hrl
