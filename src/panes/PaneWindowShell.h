#pragma once

namespace hrl {

// What the main window asks of the application shell.
class PaneWindowShell {
public:
    virtual ~PaneWindowShell() = default;
    virtual bool applicationIconInDockIsVisible() const = 0;
    // Opens the Preferences window.
    virtual void showPreferences() = 0;
    // Gives the Copy menu item its plain title back after a pane retitled it.
    virtual void revertCopyMenuItem() = 0;
};

} // namespace hrl
