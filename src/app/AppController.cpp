/*
 * Takes the program from launch to quit and owns the windows and helpers that menus and other
 * parts ask for. awakeFromNib comes first and sets the globals and the Dock icon flag;
 * applicationDidFinishLaunching then settles the agreement and the icon, and _openApplication
 * repairs the settings before building anything from them. Windows are made on first use, and one
 * whose factory is absent is skipped. An ordinary quit ends in applicationWillTerminate, which
 * saves while the windows still live. The phase, the modal depth and the quit flags let a quit
 * during a start-up question dismiss that question first.
 */
#include "AppController.h"

#include "AboutController.h"
#include "ApplicationMenus.h"
#include "ApplicationServices.h"
#include "HRLApplication.h"
#include "TransitionsMenuController.h"

#include "controls/windows/MultiPaneWindow.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "panes/window/MainPaneWindow.h"
#include "panes/window/PaneIdentifiers.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/Opener.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"
#include "preferences/SoftwareUpdateSettings.h"
#include "system/ActivationPolicy.h"
#include "system/RestarterLaunch.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QUrl>
#include <QWidget>

namespace hrl {

// Set by awakeFromNib and cleared by the destructor, so code that can run outside that span has to
// test it for null.
AppController* gAppController = nullptr;

namespace {

QString L(const char* key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

constexpr int kLabelCount = 10;
// In seconds. Used for opening after an icon change and for showing the preferences again once the
// icon is hidden.
constexpr double kOpenDelay = 0.1;

// Windows the user sees as the program's: not menus, tool tips or other pop-ups.
bool isDocumentWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop;
}

} // namespace

// The application object must exist already, because the connection is made on it. Using this
// object as the context ends the connection together with it.
AppController::AppController(ApplicationServices& application, AppCollaborators collaborators)
    : m_app(application), m_with(std::move(collaborators)) {
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            NotificationCenter::defaultCenter().post(msg::ApplicationDidBecomeActive);
    });
}

bool AppController::isActive() const { return m_app.isActive(); }

void AppController::activateIgnoringOtherApps() { m_app.activateIgnoringOtherApps(); }

void AppController::forceTerminate() {
    // Marking the end first means that a later terminate or a waiting delayed open returns at
    // once, and applicationWillTerminate no longer saves.
    m_terminated = true;
    m_phase = Phase::Terminated;
    m_app.forceTerminate();
}

AppController::~AppController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // Each global is cleared just when it still points here, so the end of one controller does not
    // cut off another that has taken its place.
    if (gClockMenus == this)
        gClockMenus = nullptr;
    if (gAppController == this)
        gAppController = nullptr;
}

bool AppController::agreementAccepted() const { return gPreferences->boolForKey(key::SLAAccepted); }

void AppController::awakeFromNib() {
    gAppController = this;
    // Without a manager for the Dock icon, the icon counts as visible.
    m_applicationIconInDockIsVisible = m_with.dockIcon ? m_with.dockIcon->applicationIconInDockIsVisible() : true;
    gClockMenus = this;
    m_menus = std::make_unique<ApplicationMenus>(*this);
    setCopyMenuItem(m_menus->copyMenuItem());
    const QMenu* paneMenu = m_menus->paneMenu();
    setImageNamed(QStringLiteral("menuClocks"), 1, paneMenu);
    setImageNamed(QStringLiteral("menuCitiesAndTimeZones"), 2, paneMenu);
    setImageNamed(QStringLiteral("menuTimeConverter"), 3, paneMenu);
    setImageNamed(QStringLiteral("menuMeetingPlanner"), 4, paneMenu);
    // Full-screen windows exist only from 10.11 on.
    if (VLOperatingSystem::isLower10_11())
        m_menus->removeItemWithCommand(*m_menus->paneMenu(), QStringLiteral("toggleFullScreen:"));
}

// While the alert is up the depth is above 0, which tells terminate, called from the alert's event
// loop, to dismiss it and not to tear the program down underneath it. A counter also copes with
// nested alerts. The answer does not show that a quit dismissed the alert, so the launch steps
// look at the quit request afterwards.
int AppController::runModalAlert(const Alert& alert) {
    ++m_modalDepth;
    const int answer = alertPresenter().runModal(alert);
    --m_modalDepth;
    return answer;
}

void AppController::settingsNotSaved(const QString& reason) {
    runModalAlert({L("SettingsNotSaved"), formatText(L("SettingsNotSavedMessage"), {reason}), {L("OK")}});
}

// Carries out a quit that was put off while a question was up. The result says whether the program
// has ended, not whether a quit was asked for: an ordinary quit can still be cancelled or delayed
// by the updater, and the launch then goes on.
bool AppController::quitIfRequested() {
    if (!m_quitRequested)
        return false;
    m_quitRequested = false;
    m_quitForced ? terminateNow() : terminate();
    return m_terminated;
}

void AppController::applicationDidFinishLaunching() {
    m_phase = Phase::Launching;
    bool acceptedDuringThisLaunch = false;
    if (!agreementAccepted()) {
        m_phase = Phase::Agreement;
        // Without a factory nobody can agree, so the setting stays unset and the launch ends below
        // just as after a refusal.
        if (m_with.makeAgreementWindow) {
            std::unique_ptr<AgreementWindow> agreement = m_with.makeAgreementWindow(m_applicationIconInDockIsVisible);
            agreement->orderFront();
        }
        if (!agreementAccepted()) {
            // Refused: the launch ends here; nothing was made and nothing is saved.
            m_quitRequested = false;
            m_terminated = true;
            m_phase = Phase::Terminated;
            return;
        }
        acceptedDuringThisLaunch = true;
        // The phase has to leave Agreement before quitIfRequested runs; otherwise terminate would
        // merely note the request again and not act on it.
        m_phase = Phase::Launching;
        if (quitIfRequested())
            return;
    }

    // The handler holds this object, so both applicationWillTerminate and the destructor remove
    // the observer.
    if (VLOperatingSystem::is10_12orLater())
        NotificationCenter::defaultCenter().addObserver(this, QString(msg::MenuBarMenuRemoved), std::nullopt,
                                                        [this](const Notification&) { onMenuBarMenuRemoved(); });

    bool restart = false;
    const bool changed = m_with.dockIcon && m_with.dockIcon->syncApplicationIconInDockIsVisible(&restart);
    // There are three ways on: an unchanged icon opens the program at once, a change that needs no
    // relaunch opens it after the short delay, and one that does goes to relaunchForDockIcon. The
    // visibility flag is updated just in the second case; before a relaunch it keeps describing
    // the running process.
    if (!changed) {
        _openApplication();
    } else if (!restart) {
        m_applicationIconInDockIsVisible = !gPreferences->boolForKey(key::HideDockIcon);
        m_delayedOpen = makeTimer();
        m_delayedOpen->startAt(now().addingSeconds(kOpenDelay), [this] { _openApplication(); });
    } else {
        relaunchForDockIcon(acceptedDuringThisLaunch);
    }
}

void AppController::relaunchForDockIcon(bool acceptedDuringThisLaunch) {
    // Keep the acceptance across the relaunch. Nothing else lives yet whose state would need
    // storing (storing it now would record the palette as closed).
    if (acceptedDuringThisLaunch && m_with.preferences)
        m_with.preferences->saveToDefaults();
    if (!m_app.isActive())
        m_app.activateIgnoringOtherApps();
    runModalAlert({L(gPreferences->boolForKey(key::HideDockIcon) ? "RestartToHideDockIcon" : "RestartToShowDockIcon"),
                   L("RestartMessage"), {L("Restart")}});
    if (quitIfRequested())
        return;
    // Shown when there is no relauncher at all; otherwise startRestarter is given the variable for
    // its own reason.
    QString error = QStringLiteral("no restarter");
    if (m_with.relauncher && m_with.relauncher->startRestarter(&error)) {
        // This end bypasses applicationWillTerminate. The shared objects have not been made yet,
        // and an acceptance given in this launch was saved above.
        m_terminated = true;
        m_phase = Phase::Terminated;
        m_app.forceTerminate();
        return;
    }
    // The program quits only once the restarter really runs; without it, it stays as the
    // Info.plist says.
    runModalAlert({L("RestartFailed"), formatText(L("RestartFailedMessage"), {error}), {L("OK")}});
    if (quitIfRequested())
        return;
    _openApplication();
}

void AppController::_openApplication() {
    // The delayed open may fire after the program was told to end.
    if (m_terminated)
        return;
    m_phase = Phase::Launching;
    // The repair comes before everything that reads settings below, including the flags of the
    // update question and the lists used by _initGlobals.
    if (m_with.preferences)
        m_with.preferences->updateAndValidate();
    const bool openSoftwareUpdatePane = _showCheckForUpdatesAlert();
    // A quit at this point finds m_sharedObjectsExist still false, so applicationWillTerminate
    // saves nothing.
    if (quitIfRequested())
        return;
    _initGlobals();

    // A running settings application holds this back; an empty function counts as not running.
    // loginItems() may also give null, hence the inner test.
    if (gPreferences->boolForKey(key::OpenAutomatically) &&
        !(m_with.systemPreferencesIsRunning && m_with.systemPreferencesIsRunning()))
        if (LoginItems* items = loginItems())
            items->synchronizeLoginItemsInBackground(true);

    // This must stay ahead of the ShowClocksInMenuBar test below, so that a value forced here
    // already puts the item up in this launch. The Dock rotation needs a visible icon and at least
    // one clock to draw.
    if (!m_applicationIconInDockIsVisible) {
        // The menu-bar item is then the only way into the program.
        if (!gPreferences->boolForKey(key::AllowHideIconAndStatusItem))
            gPreferences->setBool(key::ShowClocksInMenuBar, true);
        if (gPreferences->stringForKey(key::MenuOptions) == key::DockMenuOptions)
            gPreferences->setString(key::MenuOptions, key::PaletteMenuOptions);
    } else if (gPreferences->boolForKey(key::RotateClocksInDock) && m_with.sharedObjects &&
               m_with.sharedObjects->visibleClocksInDock() > 0) {
        startRotationInDock();
    }
    if (gPreferences->boolForKey(key::ShowClocksInMenuBar))
        showClocksInMenuBar();
    if (gPreferences->boolForKey(key::ShowPalette) || gPreferences->boolForKey(key::AlwaysShowPaletteAtStartup))
        showClocksPalette(nullptr);
    if (gPreferences->boolForKey(key::ShowPaneWindow))
        openPaneWindow(gPreferences->stringForKey(key::Pane));
    if (gPreferences->boolForKey(key::UsePaletteShortcut) && m_with.hotKey)
        m_with.hotKey->registerShowHidePaletteHotKey();
    if (openSoftwareUpdatePane)
        _showPreferencePane(QStringLiteral("SoftwareUpdate"));
    // Comes after the update question, so a Yes is already in the CheckForUpdates setting.
    if (m_with.updater) {
        m_with.updater->setupUpdater();
        m_with.updater->setShowResultWhenAppIsActive(false);
    }
    // Set before the signal goes out, so its receivers find the program running.
    m_phase = Phase::Running;
    Q_EMIT applicationOpened();
}

void AppController::_initGlobals() {
    const Array labels = gPreferences->arrayForKey(key::Labels);
    if (SharedObjects* shared = m_with.sharedObjects) {
        shared->makeClocksList(gPreferences->clocks(), gPreferences->locationsUpdated());
        shared->makeFormatLists(gPreferences->formatsForKey(key::TimeFormats),
                                gPreferences->formatsForKey(key::DateFormats));
        QList<std::optional<RGBA>> colors;
        // Ten entries are passed on in label order however many labels are stored: with three in
        // the list, positions 3 to 9 still get an entry, and later labels keep their index.
        for (int i = 0; i < kLabelCount; ++i)
            colors << decodeColor(labels.value(i).value(field::Color).data());
        shared->makeLabelImages(colors);
        shared->setAdjustMaximumLineHeight(gPreferences->boolForKey(key::AdjustMaximumLineHeight));
    }
    // Set even when there is no sharedObjects collaborator, as it marks that opening got this far.
    // Saving on quit and the reopen action both depend on it.
    m_sharedObjectsExist = true;
}

// Returns true just when the user chose to open the preferences, and the caller then shows the
// update pane once the windows are up.
bool AppController::_showCheckForUpdatesAlert() {
    if (gPreferences->boolForKey(key::CheckForUpdatesAlertShown))
        return false;
    // With checks already on there is nothing to ask, so the question is marked as done.
    if (gPreferences->boolForKey(key::CheckForUpdates)) {
        gPreferences->setBool(key::CheckForUpdatesAlertShown, true);
        return false;
    }
    if (!m_app.isActive())
        m_app.activateIgnoringOtherApps();
    const int answer = runModalAlert({L("WantToCheckForUpdates"), L("WantToCheckForUpdatesMessage"),
                                      {L("Yes"), L("OpenPreferences"), L("No")},
                                      Alert::Kind::Question});
    // Dismissed by a quit rather than answered: ask again next time.
    if (m_quitRequested)
        return false;
    // The answer is the button's position in the list above: 0 turns the checks on, 1 opens the
    // preferences and 2 leaves them off. All three mark the question as shown.
    if (answer == 0)
        gPreferences->setBool(key::CheckForUpdates, true);
    gPreferences->setBool(key::CheckForUpdatesAlertShown, true);
    return answer == 1;
}

void AppController::_showPreferencePane(const QString& identifier) {
    if (!m_prefsController && m_with.makePreferencesWindow)
        m_prefsController = m_with.makePreferencesWindow(*this);
    if (!m_prefsController)
        return;
    // The pane is chosen first, so the window does not come forward with another one.
    m_prefsController->switchToPane(identifier);
    m_prefsController->orderFront();
}

void AppController::showPreferences() {
    if (!m_prefsController && m_with.makePreferencesWindow)
        m_prefsController = m_with.makePreferencesWindow(*this);
    if (m_prefsController)
        m_prefsController->orderFront();
}

void AppController::revertCopyMenuItem() {
    if (m_copyMenuItem)
        m_copyMenuItem->setText(L("Copy"));
}

// Made on the first request and null without a factory. applicationWillTerminate looks at the
// member directly, so that it does not create the object just to stop it.
LoginItems* AppController::loginItems() {
    if (!m_loginItems && m_with.makeLoginItems) {
        const Bundle& bundle = Bundle::mainBundle();
        m_loginItems = m_with.makeLoginItems(
            bundle.bundlePath(), bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleIdentifier")).string());
    }
    return m_loginItems.get();
}

void AppController::openPaneWindow(const QString& identifier) {
    HRLApplication::unhide();
    // With a window in place, the stored pane follows only a switch that really happened, so a
    // refused switch leaves the setting matching what is shown.
    if (m_paneController) {
        const bool switched = m_paneController->switchToViewWithIdentifier(identifier);
        if (switched)
            gPreferences->setString(key::Pane, identifier);
        m_paneController->openWindow(switched, false);
        return;
    }
    // The factory is not given the identifier, so the setting has to hold it before the new window
    // is made.
    gPreferences->setString(key::Pane, identifier);
    if (!m_with.makePaneWindow)
        return;
    m_paneController = m_with.makePaneWindow(*this);
    if (QMainWindow* window = m_paneController->paneWindow(); window && m_menus)
        m_menus->installMenuBar(*window, m_applicationIconInDockIsVisible);
    m_paneController->openWindow(false, true);
}

bool AppController::canSwitchView() const { return !m_paneController || m_paneController->canSwitchView(); }

// Answers from the settings and not from the window itself; -1 means that no pane is showing.
int AppController::visibleViewTag() const {
    if (!gPreferences->boolForKey(key::ShowPaneWindow))
        return -1;
    return pane::tagForIdentifier(gPreferences->stringForKey(key::Pane));
}

// With the Dock icon hidden, a command that has a shortcut is refused with a beep, and the caller
// drops it. Calls from within the program pass no action and so get through.
bool AppController::ignoreKeyEquivalent(const QAction* sender) const {
    if (!sender || m_applicationIconInDockIsVisible || sender->shortcut().isEmpty())
        return false;
    alertPresenter().beep();
    return true;
}

void AppController::showClocksPalette(const QAction* sender) {
    if (ignoreKeyEquivalent(sender))
        return;
    HRLApplication::unhide();
    if (!m_clocksPalette && m_with.makeClocksPalette)
        m_clocksPalette = m_with.makeClocksPalette();
    if (m_clocksPalette)
        m_clocksPalette->orderFront(false);
}

void AppController::closeClocksPalette() {
    if (!m_clocksPalette)
        return;
    // Hidden now; the window itself goes from the event loop, as this may run inside one of
    // its own loops (its close box, a face's menu, a clock's drag).
    m_clocksPalette->close();
    // The pointer doubles as the record that the palette is open: clocksPaletteIsOnScreen and the
    // saved ShowPalette setting both go by it.
    m_clocksPalette.reset();
}

QStringList AppController::registerPaletteAnchorHotKeys() {
    AnchoringPalette* palette = m_clocksPalette ? m_clocksPalette->anchoringPalette() : nullptr;
    if (!m_with.hotKey || !palette)
        return {};
    return m_with.hotKey->registerPaletteAnchorHotKeys(*palette);
}

void AppController::unregisterPaletteAnchorHotKeys() {
    if (m_with.hotKey)
        m_with.hotKey->unregisterPaletteAnchorHotKeys();
}

bool AppController::clocksPaletteIsOnScreen() const { return m_clocksPalette && !HRLApplication::isHidden(); }

// In a hidden program an existing palette counts as off screen, so this brings it back and does
// not close it. While the palette is being dragged nothing happens.
void AppController::showAndHideClocksPalette() {
    if (!clocksPaletteIsOnScreen())
        showClocksPalette(nullptr);
    else if (!m_clocksPalette->isDragged())
        closeClocksPalette();
}

void AppController::startRotationInDock() {
    if (m_dockMenuController || !m_with.makeDockClocks)
        return;
    m_dockMenuController = m_with.makeDockClocks();
    m_dockMenuController->startRotation();
}

void AppController::stopRotationInDock() {
    if (!m_dockMenuController)
        return;
    // Comes before the object goes, because this call gives the normal application icon back.
    m_dockMenuController->stopRotation();
    m_dockMenuController.reset();
}

// Making the object is what puts the item up, so no further call is needed, and a repeated request
// changes nothing.
void AppController::showClocksInMenuBar() {
    if (!m_menuBarMenuController && m_with.makeMenuBarClocks)
        m_menuBarMenuController = m_with.makeMenuBarClocks();
}

void AppController::removeClocksFromMenuBar() {
    if (!m_menuBarMenuController)
        return;
    m_menuBarMenuController->removeClocksFromMenuBar(true);
    m_menuBarMenuController.reset();
}

void AppController::startRotationInMenuBar() {
    if (m_menuBarMenuController)
        m_menuBarMenuController->startRotation();
}

void AppController::stopRotationInMenuBar() {
    if (m_menuBarMenuController)
        m_menuBarMenuController->stopRotation();
}

void AppController::setApplicationIconInDockIsVisible(bool visible) {
    if (visible == m_applicationIconInDockIsVisible)
        return;
    // The flag changes before the policy and the toolbars do, so anything that asks for the
    // visibility during those calls gets the new value.
    m_applicationIconInDockIsVisible = visible;
    // Where the desktop can switch a running program, it switches at once (agent or not).
    if (VLOperatingSystem::is10_9orLater())
        setActivationPolicy(visible ? ActivationPolicy::Regular : ActivationPolicy::Accessory);
    if (m_paneController)
        m_paneController->resetToolbar();
    if (m_prefsController)
        m_prefsController->resetToolbar();
    if (gPreferences->boolForKey(key::RotateClocksInDock) && m_with.sharedObjects &&
        m_with.sharedObjects->visibleClocksInDock() > 0) {
        if (visible)
            startRotationInDock();
        else
            stopRotationInDock();
    }
    if (!visible) {
        // The menu-bar item is then the only way into the program.
        if (!gPreferences->boolForKey(key::AllowHideIconAndStatusItem) &&
            !gPreferences->boolForKey(key::ShowClocksInMenuBar)) {
            // At launch a later test of this setting puts the item up; here nothing further on
            // reads it, so the setting and the item are changed together.
            gPreferences->setBool(key::ShowClocksInMenuBar, true);
            showClocksInMenuBar();
        }
        if (gPreferences->stringForKey(key::MenuOptions) == key::DockMenuOptions)
            gPreferences->setString(key::MenuOptions, key::PaletteMenuOptions);
        // The window manager may have let the window go with the taskbar entry.
        m_delayedPreferences = makeTimer();
        m_delayedPreferences->startAt(now().addingSeconds(kOpenDelay), [this] { showPreferences(); });
    }
    // Posted last, so observers find the flag, the settings and the menu-bar item already in their
    // new state.
    NotificationCenter::defaultCenter().post(QString(msg::DockIconVisibilityChanged), QString(msg::Object));
}

int AppController::countFullScreenWindows() const {
    // Older systems had no full-screen windows of their own to count.
    if (VLOperatingSystem::isLower10_11())
        return 0;
    int count = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
        count += isDocumentWindow(w) && w->isVisible() && w->isFullScreen();
    return count;
}

void AppController::registerShowHidePaletteHotKey() {
    if (m_with.hotKey)
        m_with.hotKey->registerShowHidePaletteHotKey();
}

void AppController::unregisterShowHidePaletteHotKey() {
    if (m_with.hotKey)
        m_with.hotKey->unregisterShowHidePaletteHotKey();
}

void AppController::synchronizeLoginItems(bool add) {
    if (LoginItems* items = loginItems())
        items->synchronizeLoginItems(add);
}

SoftwareUpdateSettings* AppController::softwareUpdateSettings() const {
    // Null both without an updater and with one that does not offer these settings, as
    // dynamic_cast passes a null pointer through.
    return dynamic_cast<SoftwareUpdateSettings*>(m_with.updater);
}

bool AppController::startRestarter(const QStringList& arguments, QString* error) {
    // The qualifier is needed: inside the class the plain name finds this member and hides the
    // free function.
    return hrl::startRestarter(Bundle::mainBundle(), arguments, error);
}

void AppController::showWeatherReports(const QAction* sender) {
    if (ignoreKeyEquivalent(sender))
        return;
    // Worked out before the pointer is filled in, so the window is told about its first showing
    // just once.
    const bool made = !m_weatherController && m_with.makeWeatherWindow;
    if (made)
        m_weatherController = m_with.makeWeatherWindow();
    if (m_weatherController)
        m_weatherController->orderFront(made);
}

void AppController::showAbout() {
    if (!m_aboutController)
        m_aboutController = std::make_unique<AboutController>();
    m_aboutController->orderFront();
}

void AppController::visitVelloraSite() { openURLString(L("VelloraURL")); }

void AppController::getEmailSupport() {
    const QString version =
        Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).string();
    // Characters a URL cannot hold (spaces, letters beyond ASCII) are escaped; the link's
    // own punctuation stays.
    const QByteArray escaped =
        QUrl::toPercentEncoding(formatText(L("Support"), {version}), QByteArrayLiteral(":/?#[]@!$&'()*+,;=%~"));
    openURLString(QString::fromLatin1(escaped));
}

void AppController::showWeatherForCities(const QList<qint64>& cityPositions) {
    // Goes first because it may have to make the weather window; without one there is nothing to
    // download into, and the cities are ignored.
    showWeatherReports();
    if (m_weatherController)
        m_weatherController->downloadWeatherReportForCities(cityPositions);
}

void AppController::importCities() {
    if (!m_importationController && m_with.makeCitiesImporter)
        m_importationController = m_with.makeCitiesImporter();
    if (m_importationController)
        m_importationController->importCities();
}

// Raises the open windows and restores a minimised one only when none was open. With one open and
// one minimised, the latter stays down; with two minimised and none open, the one met last in the
// list comes back.
void AppController::bringAllWindowsToFront() {
    HRLApplication::unhide();
    int counted = 0;
    QWidget* miniaturized = nullptr;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!isDocumentWindow(w))
            continue;
        if (w->isVisible() && !w->isMinimized())
            ++counted;
        else if (w->isMinimized())
            miniaturized = w;
    }
    if (!m_app.isActive())
        m_app.activateIgnoringOtherApps();
    for (QWidget* w : windows)
        if (isDocumentWindow(w) && w->isVisible() && !w->isMinimized())
            w->raise();
    if (counted > 0 || !miniaturized)
        return;
    // Looked up before the window is restored, then raised after it, so the sheet ends up on top
    // and takes the keyboard in place of its window.
    QWidget* sheet = attachedSheet(*miniaturized);
    miniaturized->showNormal();
    miniaturized->raise();
    if (sheet) {
        sheet->raise();
        sheet->activateWindow();
    } else {
        miniaturized->activateWindow();
    }
}

// Must run while the windows still exist, since the toolbar and palette states are read from them.
// Clearing the reports wins over saving them, and without a weather window the stored reports stay
// as they are.
void AppController::prepareToSaveToDefaults() {
    if (gPreferences->boolForKey(key::ClearReportsWhenQuitting))
        gPreferences->setArray(key::WeatherReports, {});
    else if (m_weatherController)
        m_weatherController->saveWeatherReportsPrefs();
    if (m_paneController)
        gPreferences->setBool(key::ShowPaneWindowToolbar, m_paneController->toolbarIsVisible());
    // Only a program that has the palette knows whether it is open.
    if (m_with.makeClocksPalette)
        gPreferences->setBool(key::ShowPalette, bool(m_clocksPalette));
}

bool AppController::applicationShouldHandleReopen(bool) {
    // The guard keeps a click from showing the palette before opening has finished or after the
    // shared objects are released. With DockIconAction at 0 the palette is shown each time; any
    // other value closes it when it is already on screen.
    if (agreementAccepted() && m_sharedObjectsExist && gPreferences->boolForKey(key::EnableDockIconAction)) {
        if (gPreferences->integerForKey(key::DockIconAction) != 0 && clocksPaletteIsOnScreen())
            closeClocksPalette();
        else
            showClocksPalette(nullptr);
    }
    return true;
}

void AppController::reopen() {
    bool hasVisibleWindows = false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        hasVisibleWindows |= isDocumentWindow(w) && w->isVisible() && !w->isMinimized();
    // As on a click on the Dock icon: the delegate's answer, then the program comes forward,
    // its main window too when it was minimised, as a desktop's reopen brings it back.
    if (!applicationShouldHandleReopen(hasVisibleWindows))
        return;
    HRLApplication::unhide();
    // Restores the main window even while other windows are open, which bringAllWindowsToFront
    // would not do. Just the minimised bit is cleared, so a maximised window comes back maximised.
    if (QWidget* main = m_paneController ? m_paneController->paneWindow() : nullptr;
        main && main->isVisible() && main->isMinimized())
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
    bringAllWindowsToFront();
}

void AppController::terminate() {
    if (m_terminated)
        return;
    if (m_phase == Phase::Agreement || m_modalDepth > 0) {
        // A quit while a start-up question is up dismisses it; the launch then ends.
        m_quitRequested = true;
        m_app.abortModal();
        return;
    }
    switch (applicationShouldTerminate()) {
    case SoftwareUpdater::TerminateReply::Now:
        // Runs before the event loop is told to stop, so the saving is finished by then.
        applicationWillTerminate();
        m_app.quitEventLoop();
        break;
    case SoftwareUpdater::TerminateReply::Later:
        // Nothing ends yet; replyToApplicationShouldTerminate picks the quit up from here.
        m_terminationPending = true;
        break;
    case SoftwareUpdater::TerminateReply::Cancel:
        break;
    }
}

void AppController::terminateNow() {
    if (m_terminated)
        return;
    if (m_phase == Phase::Agreement || m_modalDepth > 0) {
        // Remembered so that quitIfRequested comes back to this method, and not to the quit that
        // can be refused. terminate then finds the same condition true and dismisses the question.
        m_quitForced = true;
        terminate();
        return;
    }
    // A logout or a service stop waits for no drag, download or update: the program saves
    // and ends before the session kills it.
    m_terminationPending = false;
    applicationWillTerminate();
    m_app.quitEventLoop();
}

void AppController::replyToApplicationShouldTerminate(bool shouldTerminate) {
    // A reply counts only while a quit is waiting for it, so a second one, or one that comes after
    // terminateNow, has no effect.
    if (!m_terminationPending)
        return;
    m_terminationPending = false;
    if (!shouldTerminate)
        return;
    applicationWillTerminate();
    m_app.quitEventLoop();
}

// The updater is asked last, when neither a drag nor a download stands in the way. A download also
// brings its window forward, which shows why the quit was refused.
SoftwareUpdater::TerminateReply AppController::applicationShouldTerminate() {
    if (m_clocksPalette && m_clocksPalette->isDragged()) {
        alertPresenter().beep();
        return SoftwareUpdater::TerminateReply::Cancel;
    }
    if (m_weatherController && m_weatherController->downloading()) {
        m_weatherController->orderFront(false);
        alertPresenter().beep();
        return SoftwareUpdater::TerminateReply::Cancel;
    }
    return m_with.updater ? m_with.updater->applicationShouldTerminate() : SoftwareUpdater::TerminateReply::Now;
}

void AppController::applicationWillTerminate() {
    if (m_terminated)
        return;
    // Set before any of the work, so a second call, even from within one of the steps below,
    // returns at once.
    m_terminated = true;
    m_phase = Phase::Terminated;
    // A timer left running could otherwise open the program or its preferences during the
    // shutdown.
    if (m_delayedOpen)
        m_delayedOpen->stop();
    if (m_delayedPreferences)
        m_delayedPreferences->stop();
    NotificationCenter::defaultCenter().removeObserver(this);
    // Settings are saved only when opening got as far as _initGlobals. A launch that ended earlier
    // leaves the store untouched and has just the updater and the windows to clear up.
    if (agreementAccepted() && m_sharedObjectsExist) {
        if (m_loginItems) {
            if (m_loginItems->isSyncing())
                m_loginItems->stopSyncing();
            m_loginItems.reset();
        }
        // Collects the window states into the preferences, so it has to come before saveToDefaults
        // writes them and before the controllers are reset below.
        prepareToSaveToDefaults();
        if (m_menuBarMenuController)
            m_menuBarMenuController->removeClocksFromMenuBar(false);
        if (m_dockMenuController)
            m_dockMenuController->stopRotation();
        if (m_with.hotKey)
            m_with.hotKey->unregisterShowHidePaletteHotKey();
        if (m_with.preferences)
            m_with.preferences->saveToDefaults();
        // Released after the menu-bar and Dock clocks have stopped and the settings are saved.
        if (m_with.sharedObjects)
            m_with.sharedObjects->releaseAll();
        m_sharedObjectsExist = false;
    }
    if (m_with.updater)
        m_with.updater->cleanupUpdater();
    m_paneController.reset();
    m_prefsController.reset();
    m_aboutController.reset();
    m_weatherController.reset();
    m_dockMenuController.reset();
    m_menuBarMenuController.reset();
    m_transitionsMenuController.reset();
}

} // namespace hrl
