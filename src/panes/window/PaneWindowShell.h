#pragma once

#include <QList>
#include <QtGlobal>

namespace hrl {

// What the main window and its panes ask of the application shell.
class PaneWindowShell {
public:
    virtual ~PaneWindowShell() = default;
    virtual bool applicationIconInDockIsVisible() const = 0;
    // Opens the Preferences window.
    virtual void showPreferences() = 0;
    // Gives the Copy menu item its plain title back after a pane retitled it.
    virtual void revertCopyMenuItem() = 0;
    // Shows the weather window, then downloads the reports of those cities (positions in
    // "Cities").
    virtual void showWeatherForCities(const QList<qint64>& cityPositions) = 0;
    // The clocks shown in turn in the taskbar icon and in the tray item: started when the
    // first clock shown there appears, stopped when the last goes.
    virtual void startRotationInDock() = 0;
    virtual void stopRotationInDock() = 0;
    virtual void startRotationInMenuBar() = 0;
    virtual void stopRotationInMenuBar() = 0;
};

} // namespace hrl
