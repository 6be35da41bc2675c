#pragma once

#include "PreferencePaneServices.h"

#include <QString>
#include <QStringList>

namespace hrl {

class SoftwareUpdateSettings;

// What the Preferences window and its panes ask of the application shell.
class PreferencesShell : public PreferencePaneServices {
public:
    virtual ~PreferencesShell() = default;

    // applicationIconInDockIsVisible(): the Dock icon (on this desktop: the program's
    // taskbar entries).
    // After the icon was shown or hidden: toolbars, rotations, the status item and the edited
    // menu record follow, and the change is announced.
    virtual void setApplicationIconInDockIsVisible(bool visible) = 0;
    // Whether the program's Info.plist can take the icon's new state, and writing it.
    virtual bool infoPlistWritable() const = 0;
    virtual bool setNSUIElement(bool hidden) = 0;
    // The program's windows in full-screen mode.
    virtual int countFullScreenWindows() const = 0;

    virtual void startRotationInDock() = 0;
    virtual void stopRotationInDock() = 0;
    virtual void showClocksInMenuBar() = 0;
    virtual void removeClocksFromMenuBar() = 0;
    virtual void startRotationInMenuBar() = 0;
    virtual void stopRotationInMenuBar() = 0;

    virtual void registerShowHidePaletteHotKey() = 0;
    virtual void unregisterShowHidePaletteHotKey() = 0;

    // The session's login items: adds or removes the program now; whether the start-up
    // synchronisation still runs; whether the system's settings program blocks them.
    virtual void synchronizeLoginItems(bool add) = 0;
    virtual bool loginItemsAreSyncing() const = 0;
    virtual bool systemPreferencesIsRunning() const = 0;

    // Stores the state that is otherwise saved at quit.
    virtual void prepareToSaveToDefaults() = 0;
    // Starts the restarter with `arguments`; true once it runs, else the reason in *error.
    virtual bool startRestarter(const QStringList& arguments, QString* error) = 0;
    // Ends the program at once, without the quit path (the restarter opens it again).
    virtual void forceTerminate() = 0;

    // The updater's settings for the Software Update pane; none: the pane stays empty.
    virtual SoftwareUpdateSettings* softwareUpdateSettings() const { return nullptr; }
};

} // namespace hrl
