#pragma once

namespace hrl {

// What the panes of this folder need of the Preferences window that hosts them; the window
// provides it.
class PreferencePaneServices {
public:
    virtual ~PreferencePaneServices() = default;
    // Whether the program's icon shows in the taskbar (the Dock).
    virtual bool applicationIconInDockIsVisible() const = 0;
};

} // namespace hrl
