/*
 * Compares the icon's state with the HideDockIcon setting, writes the flag when they differ, and
 * then switches the running program or asks for a restart.
 */
#include "DockIconSync.h"

#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "system/ActivationPolicy.h"
#include "system/NSUIElementManager.h"

namespace hrl {

bool DockIconSync::applicationIconInDockIsVisible() const {
    return m_manager.applicationIconInDockIsVisible();
}

bool DockIconSync::infoPlistWritable() const { return m_manager.infoPlistWritable(); }

bool DockIconSync::setNSUIElement(bool hidden) {
    return m_manager.setNSUIElement(hidden ? QStringLiteral("1") : QStringLiteral("0"));
}

bool DockIconSync::syncApplicationIconInDockIsVisible(bool* restart) {
    const bool visible = !gPreferences->boolForKey(key::HideDockIcon);
    // Cleared first, so the early returns below also leave a definite answer.
    if (restart)
        *restart = false;
    // False covers both nothing to change and a flag that cannot be written.
    if (m_manager.applicationIconInDockIsVisible() == visible || !m_manager.infoPlistWritable())
        return false;
    // The running program is switched only after the flag was written, so the two do not part.
    if (!setNSUIElement(!visible))
        return false;
    if (VLOperatingSystem::is10_9orLater())
        setActivationPolicy(visible ? ActivationPolicy::Regular : ActivationPolicy::Accessory);
    else if (restart)
        *restart = true;
    return true;
}

} // namespace hrl
