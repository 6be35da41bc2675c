#pragma once

#include "AppCollaborators.h"

#include "palette/PaletteOwner.h"
#include "panes/PaneWindowShell.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <memory>

namespace hrl {

struct Alert;
class AboutController;
class ApplicationServices;
class Timer;

// The application's delegate and the spine of the program: it creates the shared objects
// in a fixed order, decides at launch which clock displays come up, owns every window
// controller, answers reopen and termination requests, and saves and releases everything
// at the end.
class AppController : public QObject, public PaneWindowShell, public PaletteOwner {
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
    void showAndHideClocksPalette();
    bool clocksPaletteIsOpen() const { return bool(m_clocksPalette); }
    void startRotationInDock();
    void stopRotationInDock();
    void showClocksInMenuBar();
    void removeClocksFromMenuBar();

    // Makes the weather window on first use (centred then) and brings it to front.
    void showWeatherReports();
    // Shows the weather window, then downloads the reports of those cities (positions in
    // "Cities").
    void showWeatherForCities(const QList<qint64>& cityPositions);
    // The import command: makes the cities import on first use and keeps it.
    void importCities();

    void bringAllWindowsToFront();
    void prepareToSaveToDefaults();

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

    // The one way out: every Quit command, the session's end and the quit signals come here.
    void terminate();
    SoftwareUpdater::TerminateReply applicationShouldTerminate();
    // The updater's late answer to a deferred termination.
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    // Saves once and releases; later calls do nothing.
    void applicationWillTerminate();
    bool hasTerminated() const { return m_terminated; }

    // A menu command reached by its key equivalent while the Dock icon is hidden (and so the
    // menu bar is not shown) is refused with a beep.
    bool ignoreKeyEquivalent(const QAction* sender) const;

    // PaneWindowShell
    bool applicationIconInDockIsVisible() const override { return m_applicationIconInDockIsVisible; }
    void showPreferences() override;
    void revertCopyMenuItem() override;
    void setCopyMenuItem(QAction* item) { m_copyMenuItem = item; }

    MainPaneWindow* paneController() const { return m_paneController.get(); }
    bool sharedObjectsExist() const { return m_sharedObjectsExist; }

private:
    bool agreementAccepted() const;
    int runModalAlert(const Alert& alert);
    bool quitIfRequested();
    void relaunchForDockIcon(bool acceptedDuringThisLaunch);
    LoginItems* loginItems();

    ApplicationServices& m_app;
    AppCollaborators m_with;
    enum class Phase { Created, Agreement, Launching, Running, Terminated };
    Phase m_phase = Phase::Created;
    bool m_quitRequested = false;
    int m_modalDepth = 0;
    bool m_terminated = false;
    bool m_terminationPending = false;
    bool m_applicationIconInDockIsVisible = true;
    bool m_sharedObjectsExist = false;
    std::unique_ptr<Timer> m_delayedOpen;
    std::unique_ptr<MainPaneWindow> m_paneController;
    std::unique_ptr<ClocksPaletteWindow> m_clocksPalette;
    std::unique_ptr<MenuBarClocks> m_menuBarMenuController;
    std::unique_ptr<DockClocks> m_dockMenuController;
    std::unique_ptr<WeatherWindow> m_weatherController;
    std::unique_ptr<PreferencesWindow> m_prefsController;
    std::unique_ptr<CitiesImporter> m_importationController;
    std::unique_ptr<LoginItems> m_loginItems;
    std::unique_ptr<AboutController> m_aboutController;
    QPointer<QAction> m_copyMenuItem;
};

// The application delegate, set when it awakes and kept for the program's life.
extern AppController* gAppController;

} // namespace hrl
