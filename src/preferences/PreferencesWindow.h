#pragma once

#include <QString>

namespace hrl {

// What the application shell asks of the Preferences window.
class PreferencesWindow {
public:
    virtual ~PreferencesWindow() = default;
    // Shows the pane of the identifier; unknown identifiers are ignored.
    virtual void switchToPane(const QString& identifier) = 0;
    // Brings the window to front, centred when it was closed.
    virtual void orderFront() = 0;
    // The Dock icon was shown or hidden: the toolbar is built again, on "Advanced".
    virtual void resetToolbar() = 0;
};

} // namespace hrl
