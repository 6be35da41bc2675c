/*
 * Adapts VLLoginItems to the delegate's LoginItems interface by forwarding each call unchanged.
 */
#pragma once

#include "AppCollaborators.h"

#include "system/LoginItems.h"

namespace hrl {

// The delegate's login items: the autostart entry of the bundle.
class DesktopLoginItems final : public LoginItems {
public:
    DesktopLoginItems(const QString& bundlePath, const QString& bundleIdentifier)
        : m_items(bundlePath, bundleIdentifier) {}
    // The work is left to m_items, which is also what isSyncing and stopSyncing address.
    void synchronizeLoginItemsInBackground(bool add) override {
        m_items.synchronizeLoginItemsInBackground(add);
    }
    void synchronizeLoginItems(bool add) override { m_items.synchronizeLoginItems(add); }
    bool isSyncing() const override { return m_items.isSyncing(); }
    void stopSyncing() override { m_items.stopSyncing(); }

private:
    // Held by value, so it lives exactly as long as this adapter.
    VLLoginItems m_items;
};

} // namespace hrl
