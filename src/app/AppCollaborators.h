#pragma once

#include "locations/CitiesImporter.h"
#include "platform/plist/Color.h"
#include "platform/plist/Value.h"
#include "preferences/PreferencesWindow.h"
#include "update/SoftwareUpdater.h"
#include "weather/WeatherWindow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace hrl {

class MainPaneWindow;
class PaneWindowShell;
class PreferencesShell;

// The collaborators that the application delegate starts, asks and stops. Each is made by
// its own part of the program; the delegate knows them only through these interfaces, and
// one that the program does not have (yet) is simply absent.

// Start-up repair and saving of the preferences store.
class PreferencesLifecycle {
public:
    virtual ~PreferencesLifecycle() = default;
    // Upgrades old keys, applies a staged locations update, repairs every group of settings.
    virtual void updateAndValidate() = 0;
    virtual bool saveToDefaults() = 0;
};

// The shared objects made at opening: the clock list, the time and date format lists, the
// ten label images and the line-height switch of the clock faces.
class SharedObjects {
public:
    virtual ~SharedObjects() = default;
    virtual void makeClocksList(const Array& clocks, bool locationsUpdated) = 0;
    virtual void makeFormatLists(const Array& timeFormats, const Array& dateFormats) = 0;
    // One 20 x 12 image per label, in label order, of the label's colour (none: undecodable).
    virtual void makeLabelImages(const QList<std::optional<RGBA>>& colors) = 0;
    virtual void setAdjustMaximumLineHeight(bool adjust) = 0;
    virtual qint64 visibleClocksInDock() const = 0;
    virtual void releaseAll() = 0;
};

// The modal end-user agreement window.
class AgreementWindow {
public:
    virtual ~AgreementWindow() = default;
    // Shows the agreement and returns when the user agreed or refused.
    virtual void orderFront() = 0;
};

// The Dock icon's visibility as the bundle's Info.plist and the "HideDockIcon" setting say.
class DockIconVisibility {
public:
    virtual ~DockIconVisibility() = default;
    // What the Info.plist says now.
    virtual bool applicationIconInDockIsVisible() const = 0;
    // Brings the icon in line with "HideDockIcon"; true when it changed anything, with
    // *restart set when the change needs a relaunch.
    virtual bool syncApplicationIconInDockIsVisible(bool* restart) = 0;
    // Whether the Info.plist can take a new "NSUIElement", and writing it; a manager that
    // cannot write answers false.
    virtual bool infoPlistWritable() const { return false; }
    virtual bool setNSUIElement(bool /*hidden*/) { return false; }
};

// Starts the restarter, which opens the program again once this process has ended.
class Relauncher {
public:
    virtual ~Relauncher() = default;
    // True once the restarter runs; otherwise false with the reason in *error.
    virtual bool startRestarter(QString* error) = 0;
};

// The palette as its anchor keys see it while it is dragged.
class AnchoringPalette {
public:
    virtual ~AnchoringPalette() = default;
    // The object whose life bounds the keys: once it has gone they do nothing.
    virtual QObject* hotKeyTarget() = 0;
    virtual void toggleAnchor() = 0;
    virtual void toggleLockAnchor() = 0;
};

class ClocksPaletteWindow {
public:
    virtual ~ClocksPaletteWindow() = default;
    // What its anchor keys act on; none: the palette takes no anchor keys.
    virtual AnchoringPalette* anchoringPalette() { return nullptr; }
    virtual void orderFront(bool center) = 0;
    virtual void close() = 0;
    virtual bool isDragged() const = 0;
};

class MenuBarClocks {
public:
    virtual ~MenuBarClocks() = default;
    // Shows the clocks in turn / the program's icon instead.
    virtual void startRotation() = 0;
    virtual void stopRotation() = 0;
    // `releasing`: the item goes for good (the program ends when false).
    virtual void removeClocksFromMenuBar(bool releasing) = 0;
};

class DockClocks {
public:
    virtual ~DockClocks() = default;
    virtual void startRotation() = 0;
    // Stops drawing clocks in the icon and gives the normal application icon back.
    virtual void stopRotation() = 0;
};

class PaletteHotKey {
public:
    virtual ~PaletteHotKey() = default;
    virtual void registerShowHidePaletteHotKey() = 0;
    virtual void unregisterShowHidePaletteHotKey() = 0;
    // The anchor keys of a palette drag; the names of the two keys, anchor key first.
    virtual QStringList registerPaletteAnchorHotKeys(AnchoringPalette&) { return {}; }
    virtual void unregisterPaletteAnchorHotKeys() {}
};

class LoginItems {
public:
    virtual ~LoginItems() = default;
    virtual void synchronizeLoginItemsInBackground(bool add) = 0;
    // Adds or removes the program's login item now.
    virtual void synchronizeLoginItems(bool /*add*/) {}
    virtual bool isSyncing() const = 0;
    virtual void stopSyncing() = 0;
};

// How the delegate makes them; an empty factory or a null pointer means "not available".
struct AppCollaborators {
    PreferencesLifecycle* preferences = nullptr;
    SharedObjects* sharedObjects = nullptr;
    DockIconVisibility* dockIcon = nullptr;
    Relauncher* relauncher = nullptr;
    PaletteHotKey* hotKey = nullptr;
    SoftwareUpdater* updater = nullptr;
    std::function<std::unique_ptr<AgreementWindow>(bool iconInDockIsVisible)> makeAgreementWindow;
    std::function<std::unique_ptr<MainPaneWindow>(PaneWindowShell& shell)> makePaneWindow;
    std::function<std::unique_ptr<ClocksPaletteWindow>()> makeClocksPalette;
    std::function<std::unique_ptr<MenuBarClocks>()> makeMenuBarClocks; // shows the status item
    std::function<std::unique_ptr<DockClocks>()> makeDockClocks;
    std::function<std::unique_ptr<WeatherWindow>()> makeWeatherWindow;
    std::function<std::unique_ptr<PreferencesWindow>(PreferencesShell& shell)> makePreferencesWindow;
    std::function<std::unique_ptr<CitiesImporter>()> makeCitiesImporter;
    std::function<std::unique_ptr<LoginItems>(const QString& bundlePath, const QString& bundleIdentifier)>
        makeLoginItems;
    // Whether the system's settings application runs (which blocks the login items on
    // old releases).
    std::function<bool()> systemPreferencesIsRunning;
};

} // namespace hrl
