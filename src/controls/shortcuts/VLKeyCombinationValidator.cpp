/*
 * Links the palette's stored shortcut with the field that shows it. initializePaletteShortcut must
 * run before keyCombinationForPaletteShortcut, which reads the code as stored and would return an
 * older one with its 1000 still added. A keyboard change sets the refresh flag and spends it at
 * once by having the field write its name anew.
 */
#include "controls/shortcuts/VLKeyCombinationValidator.h"

#include "controls/shortcuts/VLKeyCombinationCenter.h"
#include "controls/shortcuts/VLKeyCombinationTextField.h"

#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/keys/KeyboardLayout.h"
#include "platform/process/NotificationCenter.h"

namespace hrl {

namespace {
constexpr qint64 kOldFormBase = 1000;
} // namespace

VLKeyCombinationValidator::VLKeyCombinationValidator(VLKeyCombinationTextField* field,
                                                     HRLPreferences* preferences)
    : m_field(field), m_preferences(preferences) {
    // The callback captures this object, so the destructor has to remove the observer.
    NotificationCenter::defaultCenter().addObserver(
        this, kKeyboardSelectionDidChangeNotification, std::nullopt,
        [this](const Notification&) { onKeyboardChanged(); });
}

VLKeyCombinationValidator::~VLKeyCombinationValidator() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

HRLPreferences& VLKeyCombinationValidator::preferences() const {
    // With no preferences given, gPreferences must be set by the time of the first use.
    return m_preferences ? *m_preferences : *gPreferences;
}

void VLKeyCombinationValidator::initializePaletteShortcut() {
    Dict record = preferences().dictForKey(key::PaletteShortcut);
    const qint64 code = record.value(field::VirtualKeyCode).integerValue();
    // A code of 1040 with character 107 ("k") becomes the code of the key that types K now. If no
    // key does, it becomes 1040 - 1000 = 40 and the character 0.
    if (code >= kOldFormBase) {
        const char byte = char(quint8(record.value(field::Character).integerValue()));
        // A single byte above 127 is not valid UTF-8, so it finds no key and takes the fallback.
        const QString character = QString::fromUtf8(&byte, 1);
        const std::optional<quint16> found =
            VLKeyCombinationCenter::sharedCenter().stringToVirtualKeyCode(character);
        if (found) {
            record.insert(field::VirtualKeyCode, qint64(*found));
        } else {
            record.insert(field::Character, qint64(0));
            record.insert(field::VirtualKeyCode, code - kOldFormBase);
        }
    }
    preferences().setDict(key::PaletteShortcut, record);
}

VLKeyCombination VLKeyCombinationValidator::keyCombinationForPaletteShortcut() const {
    const Dict record = preferences().dictForKey(key::PaletteShortcut);
    return {quint8(record.value(field::Character).integerValue()),
            quint16(record.value(field::VirtualKeyCode).integerValue()),
            quint32(record.value(field::Modifiers).integerValue())};
}

void VLKeyCombinationValidator::updatePaletteShortcut() {
    // 0 skips the refresh and 1 allows one. Another value, such as 2, stays and refreshes on every
    // call.
    if (m_updatePaletteShortcut == 0)
        return;
    // The pointer turns null when the field is destroyed; the flag is spent all the same.
    if (m_field)
        m_field->updateDisplayString();
    if (m_updatePaletteShortcut == 1)
        m_updatePaletteShortcut = 0;
}

bool VLKeyCombinationValidator::validateKeyCombination(const std::optional<VLKeyCombination>&,
                                                       QString*) const {
    return true;
}

void VLKeyCombinationValidator::onKeyboardChanged() {
    m_updatePaletteShortcut = 1;
    updatePaletteShortcut();
}

} // namespace hrl
