/*
 * Trades the show/hide shortcut against the two drag keys in one hot-key table. Each registration
 * is kept as an optional reference: while it is filled the key counts as held, and a second
 * request to register it does nothing. The show/hide target and callback have to be set before
 * that key is registered, as they are handed to the table at that moment. Starting a drag may
 * release the show/hide key, and ending it registers the key again from the current settings.
 */
#include "PaletteHotKeys.h"

#include "controls/shortcuts/VLKeyCombinationCenter.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/keys/VirtualKeyCodes.h"

namespace hrl {

namespace {
// The keys of "2" and "3" on a US keyboard.
constexpr quint16 kFallbackAnchorKey = 19;
constexpr quint16 kFallbackLockKey = 20;
} // namespace

PaletteHotKeys::PaletteHotKeys(HRLHotKeyTable& table, HRLPreferences* preferences)
    : m_table(table), m_preferences(preferences) {}

PaletteHotKeys::~PaletteHotKeys() {
    for (std::optional<HotKeyRef>* ref : {&m_showHide, &m_anchor, &m_lockAnchor})
        if (*ref)
            m_table.unregisterHotKey(**ref);
}

// gPreferences is looked up at each call, so it has to be set by the first call that reads a
// setting, not when this object is made.
HRLPreferences& PaletteHotKeys::preferences() const {
    return m_preferences ? *m_preferences : *gPreferences;
}

void PaletteHotKeys::setShowHideTarget(QObject* target, std::function<void()> showAndHide) {
    m_showHideTarget = target;
    m_showAndHide = std::move(showAndHide);
}

void PaletteHotKeys::registerShowHidePaletteHotKey() {
    if (m_showHide)
        return;
    const Dict shortcut = preferences().dictForKey(key::PaletteShortcut);
    const qint32 modifiers = qint32(shortcut.value(field::Modifiers).integerValue());
    const qint32 code = qint32(shortcut.value(field::VirtualKeyCode).integerValue());
    m_showHide = m_table.registerHotKeyCode(quint16(code), quint32(modifiers), m_showHideTarget,
                                            m_showAndHide);
}

void PaletteHotKeys::unregisterShowHidePaletteHotKey() {
    if (m_showHide)
        m_showHide = m_table.unregisterHotKey(*m_showHide);
}

QStringList PaletteHotKeys::registerPaletteAnchorHotKeys(AnchoringPalette& palette) {
    const VLKeyCombinationCenter& center = VLKeyCombinationCenter::sharedCenter();
    const std::optional<quint16> a = center.stringToVirtualKeyCode(QStringLiteral("A"));
    const std::optional<quint16> l = center.stringToVirtualKeyCode(QStringLiteral("L"));
    quint16 first = kFallbackAnchorKey, second = kFallbackLockKey;
    QStringList names;
    // Both letters have to be found: if only one is, the pair still falls back to codes 19 and 20,
    // and a key without a name gives an empty hint.
    if (a && l) {
        first = *a;
        second = *l;
        names = {QStringLiteral("A"), QStringLiteral("L")};
    } else {
        names = {center.virtualKeyCodeToString(first).value_or(QString()),
                 center.virtualKeyCodeToString(second).value_or(QString())};
    }

    if (preferences().boolForKey(key::UsePaletteShortcut)) {
        const Dict shortcut = preferences().dictForKey(key::PaletteShortcut);
        const qint32 code = qint32(shortcut.value(field::VirtualKeyCode).integerValue());
        // Only exactly kCommand counts: a shortcut with a further modifier stays registered even
        // on the same key. With the fallback pair, kCommand and code 20 match the second key, so
        // the shortcut is released before that key is registered.
        if (shortcut.value(field::Modifiers).integerValue() == keymod::kCommand &&
            (code == first || code == second))
            unregisterShowHidePaletteHotKey();
    }
    QObject* target = palette.hotKeyTarget();
    AnchoringPalette* p = &palette;
    if (!m_anchor)
        m_anchor =
            m_table.registerHotKeyCode(first, keymod::kCommand, target, [p] { p->toggleAnchor(); });
    if (!m_lockAnchor)
        m_lockAnchor = m_table.registerHotKeyCode(second, keymod::kCommand, target,
                                                  [p] { p->toggleLockAnchor(); });
    return names;
}

void PaletteHotKeys::unregisterPaletteAnchorHotKeys() {
    if (m_anchor)
        m_anchor = m_table.unregisterHotKey(*m_anchor);
    if (m_lockAnchor)
        m_lockAnchor = m_table.unregisterHotKey(*m_lockAnchor);
    // Comes after both drag keys are released, so that a shortcut with the same combination can be
    // registered again.
    if (preferences().boolForKey(key::UsePaletteShortcut) && !m_showHide)
        registerShowHidePaletteHotKey();
}

} // namespace hrl
