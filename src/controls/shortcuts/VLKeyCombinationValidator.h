#pragma once

#include "controls/shortcuts/VLKeyCombination.h"

#include <QPointer>
#include <optional>

namespace hrl {

class HRLPreferences;
class VLKeyCombinationTextField;

// Reads the palette's stored shortcut ("PaletteShortcut") for its field, upgrades records of
// the older form (the key code plus 1000 and the key's character) to the key that types that
// character on the current layout, and renames the field's key when the layout changes.
class VLKeyCombinationValidator {
public:
    // `preferences`: gPreferences when none is given.
    explicit VLKeyCombinationValidator(VLKeyCombinationTextField* field = nullptr,
                                       HRLPreferences* preferences = nullptr);
    ~VLKeyCombinationValidator();
    VLKeyCombinationValidator(const VLKeyCombinationValidator&) = delete;
    VLKeyCombinationValidator& operator=(const VLKeyCombinationValidator&) = delete;

    void setKeyCombinationField(VLKeyCombinationTextField* field) { m_field = field; }

    // Once, when the shortcut's pane is set up: rewrites an older record in today's form.
    void initializePaletteShortcut();
    VLKeyCombination keyCombinationForPaletteShortcut() const;
    // Renames the field's key when a refresh was asked for (a flag of 1 is then spent).
    void updatePaletteShortcut();
    qint64 updatePaletteShortcutFlag() const { return m_updatePaletteShortcut; }
    void setUpdatePaletteShortcutFlag(qint64 flag) { m_updatePaletteShortcut = flag; }
    // Every combination is valid.
    bool validateKeyCombination(const std::optional<VLKeyCombination>& combination,
                                QString* error) const;
    void onKeyboardChanged();

private:
    HRLPreferences& preferences() const;

    QPointer<VLKeyCombinationTextField> m_field;
    HRLPreferences* m_preferences;
    qint64 m_updatePaletteShortcut = 0;
};

} // namespace hrl
