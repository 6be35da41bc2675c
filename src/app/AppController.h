#pragma once

#include "AppCollaborators.h"

#include "faces/ClockViewDelegates.h"
#include "palette/PaletteOwner.h"
#include "panes/window/PaneWindowShell.h"
#include "platform/plist/Date.h"
#include "preferences/PreferencesShell.h"
#include "update/UpdaterShell.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class QMenu;
class QWidget;

namespace hrl {

struct Alert;
class AboutController;
class ApplicationMenus;
class ApplicationServices;
class TransitionsMenuController;
class Timer;

// The application's delegate and the spine of the program: it creates the shared objects
// in a fixed order, decides at launch which clock displays come up, owns every window
// controller, answers reopen and termination requests, and saves and releases everything
// at the end.
class AppController : public QObject,
                      public PaneWindowShell,
                      public PreferencesShell,
                      public UpdaterShell,
                      public ClockMenus,
                      public PaletteOwner {
    Q_OBJECT
public:
    AppController(ApplicationServices& application, AppCollaborators collaborators);
    ~AppController() override;

    // Start-up, in this order.
    void awakeFromNib();
    // Shows the agreement when it was never accepted, brings the Dock icon in line and
    // opens. Afterwards hasTerminated() tells whether the process is to end instead of
    // running (agreement refused, a quit during start-up, a relaunch).
    void applicationDidFinishLaunching();
    void _openApplication();
    void _initGlobals();
    bool _showCheckForUpdatesAlert();
    void _showPreferencePane(const QString& identifier);

    // Opens the main window at a pane.
    void openPaneWindow(const QString& identifier);
    bool canSwitchView() const;
    // -1 while "ShowPaneWindow" is off; else the tag of the pane under "Pane" (-1 for others).
    int visibleViewTag() const;

    void showClocksPalette(const QAction* sender = nullptr);
    void closeClocksPalette() override;
    QStringList registerPaletteAnchorHotKeys() override;
    void unregisterPaletteAnchorHotKeys() override;
    void showAndHideClocksPalette();
    bool clocksPaletteIsOpen() const { return bool(m_clocksPalette); }
    // Open and not hidden with the rest of the program.
    bool clocksPaletteIsOnScreen() const;
    void startRotationInDock() override;
    void stopRotationInDock() override;
    void showClocksInMenuBar() override;
    void removeClocksFromMenuBar() override;
    // Nothing while the clocks are not in the menu bar.
    void startRotationInMenuBar() override;
    void stopRotationInMenuBar() override;

    // Makes the weather window on first use (centred then) and brings it to front.
    void showWeatherReports(const QAction* sender = nullptr);
    // Shows the weather window, then downloads the reports of those cities (positions in
    // "Cities").
    void showWeatherForCities(const QList<qint64>& cityPositions) override;
    // The import command: makes the cities import on first use and keeps it.
    void importCities();

    void bringAllWindowsToFront();
    void prepareToSaveToDefaults() override;

    // UpdaterShell (forceTerminate also serves the PreferencesShell)
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
    void forceTerminate() override;

    // Makes the About window on first use and brings it to front.
    void showAbout();
    AboutController* aboutController() const { return m_aboutController.get(); }
    // The maker's web site ("VelloraURL"), and a support mail ("Support" with the version).
    void visitVelloraSite();
    void getEmailSupport();

    // The Dock click: a second start of the program hands it over here. Always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // The second start: the reopen request followed by the desktop's own handling of it.
    void reopen();

    // The Quit commands: refused (with a beep) while the palette is dragged or weather
    // downloads, and deferred or refused as the updater answers.
    void terminate();
    // The quit signals and the session's end: saves and quits whatever runs, never asks.
    void terminateNow();
    SoftwareUpdater::TerminateReply applicationShouldTerminate();
    // The updater's late answer to a deferred termination.
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    // Saves once and releases; later calls do nothing.
    void applicationWillTerminate();
    // Tells the person that their settings could not be saved, and why.
    void settingsNotSaved(const QString& reason);
    bool hasTerminated() const { return m_terminated; }

    // A menu command reached by its key equivalent while the Dock icon is hidden (and so the
    // menu bar is not shown) is refused with a beep.
    bool ignoreKeyEquivalent(const QAction* sender) const;

    // ---- Menus and their commands ----
    // The pane commands: the main window at that pane.
    void showPaneView(const QString& identifier, const QAction* sender);
    void showPreferences(const QAction* sender);
    // The Check for Updates command.
    void checkForUpdates(const QAction* sender = nullptr);
    // Web pages of the localized "WeatherStationURL", "CoordinatesURL", "UTCOffsetAndDSTURL".
    void lookupWeatherStationIndicator();
    void lookupCoordinates();
    void lookupUTCOffsetAndDST();
    // The desktop's date-and-time and region settings; items without such a panel here are
    // disabled and show no icon.
    void openDateAndTimePreferences();
    void openInternationalPreferences();
    void addDateAndTimeIconToItem(QAction* item);
    void addInternationalIconToItem(QAction* item);
    // The named image of the resources at menu size.
    static void setImageNamed(const QString& name, QAction* item);
    static void setImageNamed(const QString& name, int tag, const QMenu* menu);
    // The Edit menu's Copy: the main window's panes copy.
    void copy(const QAction* sender);
    void validateCopyMenuItem();
    void editClockAtIndex(qint64 index) override;
    // Sets the state and enabling of a menu's pane items (data 1 to 4): while the main window
    // cannot switch panes, only its current pane's item stays active.
    void menuNeedsUpdate(QMenu* menu);
    // The taskbar icon's menu; null until the agreement is accepted and the clocks exist.
    std::unique_ptr<QMenu> applicationDockMenu();
    // An empty submenu that lists the coming DST changes from `date` when it opens.
    QMenu* dstTransitionsMenuForDate(std::optional<Date> date, quint64 dateStyle, QWidget* parent);
    // The user took the clocks out of the tray.
    void onMenuBarMenuRemoved();
    ApplicationMenus* applicationMenus() const { return m_menus.get(); }
    MenuBarClocks* menuBarMenuController() const { return m_menuBarMenuController.get(); }

    // ClockMenus, PaletteOwner: the palette fills its own menus; null while it is closed.
    void clocksMenu(QMenu& menu, qint64 clockIndex) override;
    void formatMenu(QMenu& menu, qint64 clockIndex) override;
    void weatherMenu(QMenu& menu) override;
    void regularMenu(QMenu& menu) override;
    QMenu* paletteMenu() override;

    // PaneWindowShell, PreferencesShell
    bool applicationIconInDockIsVisible() const override { return m_applicationIconInDockIsVisible; }
    // PreferencesShell
    // Follows a switch of the taskbar icon made while running (the Info.plist is already
    // changed): the activation policy, toolbars, the Dock clocks, the status item as
    // the way in; posts "Horalith Message Dock Icon Visibility Changed".
    void setApplicationIconInDockIsVisible(bool visible) override;
    bool infoPlistWritable() const override { return m_with.dockIcon && m_with.dockIcon->infoPlistWritable(); }
    bool setNSUIElement(bool hidden) override { return m_with.dockIcon && m_with.dockIcon->setNSUIElement(hidden); }
    // The program's shown windows in full-screen mode (hiding the icon waits for none).
    int countFullScreenWindows() const override;
    void registerShowHidePaletteHotKey() override;
    void unregisterShowHidePaletteHotKey() override;
    void synchronizeLoginItems(bool add) override;
    bool loginItemsAreSyncing() const override { return m_loginItems && m_loginItems->isSyncing(); }
    bool systemPreferencesIsRunning() const override {
        return m_with.systemPreferencesIsRunning && m_with.systemPreferencesIsRunning();
    }
    bool startRestarter(const QStringList& arguments, QString* error) override;
    SoftwareUpdateSettings* softwareUpdateSettings() const override;
    void showPreferences() override;
    void revertCopyMenuItem() override;
    void setCopyMenuItem(QAction* item) { m_copyMenuItem = item; }

    MainPaneWindow* paneController() const { return m_paneController.get(); }
    bool sharedObjectsExist() const { return m_sharedObjectsExist; }

Q_SIGNALS:
    // The launch is over and the program runs (the agreement accepted).
    void applicationOpened();

private:
    bool agreementAccepted() const;
    void addPaneItems(QMenu& menu, bool withImages);
    int runModalAlert(const Alert& alert);
    bool quitIfRequested();
    void relaunchForDockIcon(bool acceptedDuringThisLaunch);
    LoginItems* loginItems();

    ApplicationServices& m_app;
    AppCollaborators m_with;
    enum class Phase { Created, Agreement, Launching, Running, Terminated };
    Phase m_phase = Phase::Created;
    bool m_quitForced = false; // the requested quit may not be refused
    bool m_quitRequested = false;
    int m_modalDepth = 0;
    bool m_terminated = false;
    bool m_terminationPending = false;
    bool m_applicationIconInDockIsVisible = true;
    bool m_sharedObjectsExist = false;
    std::unique_ptr<Timer> m_delayedOpen;
    std::unique_ptr<Timer> m_delayedPreferences;
    std::unique_ptr<MainPaneWindow> m_paneController;
    std::unique_ptr<ClocksPaletteWindow> m_clocksPalette;
    std::unique_ptr<MenuBarClocks> m_menuBarMenuController;
    std::unique_ptr<DockClocks> m_dockMenuController;
    std::unique_ptr<WeatherWindow> m_weatherController;
    std::unique_ptr<PreferencesWindow> m_prefsController;
    std::unique_ptr<CitiesImporter> m_importationController;
    std::unique_ptr<LoginItems> m_loginItems;
    std::unique_ptr<AboutController> m_aboutController;
    std::unique_ptr<TransitionsMenuController> m_transitionsMenuController;
    std::unique_ptr<ApplicationMenus> m_menus;
    QPointer<QAction> m_copyMenuItem;
};

// The application delegate, set when it awakes and kept for the program's life.
extern AppController* gAppController;

} // namespace hrl
