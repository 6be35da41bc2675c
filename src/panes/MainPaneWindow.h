#pragma once

#include <QString>

namespace hrl {

// What the application shell asks of the main window.
class MainPaneWindow {
public:
    virtual ~MainPaneWindow() = default;
    // True when the shown pane changed.
    virtual bool switchToViewWithIdentifier(const QString& identifier) = 0;
    // Brings the window to front; `switched`: the caller has just switched panes;
    // `firstDisplay`: the first request since the window was made.
    virtual void openWindow(bool switched, bool firstDisplay) = 0;
    // False while a sheet is shown on the window.
    virtual bool canSwitchView() const = 0;
    virtual bool toolbarIsVisible() const = 0;
    // The taskbar icon was shown or hidden: the toolbar is built again for it, with the pane
    // stored under "Pane" selected.
    virtual void resetToolbar() = 0;
};

} // namespace hrl
