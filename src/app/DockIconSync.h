#pragma once

#include "AppCollaborators.h"

namespace hrl {

class NSUIElementManager;

// The taskbar icon as the Info.plist flag says at launch, brought in line with the
// "HideDockIcon" setting: the flag is rewritten for the next launch and, where the desktop
// can switch a running program, the program switches at once (agent or not).
class DockIconSync final : public DockIconVisibility {
public:
    explicit DockIconSync(NSUIElementManager& manager) : m_manager(manager) {}
    bool applicationIconInDockIsVisible() const override;
    bool syncApplicationIconInDockIsVisible(bool* restart) override;
    bool infoPlistWritable() const override;
    bool setNSUIElement(bool hidden) override;

private:
    NSUIElementManager& m_manager;
};

} // namespace hrl
