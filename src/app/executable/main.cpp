#include "app/AgreementController.h"
#include "app/AppLogging.h"
#include "app/AppController.h"
#include "app/DesktopLoginItems.h"
#include "app/DockClockFaces.h"
#include "app/DockIconSync.h"
#include "app/DockMenuExport.h"
#include "app/HRLApplication.h"
#include "app/MenuBarImages.h"
#include "app/MenuBarMenuController.h"
#include "app/PaletteHotKeys.h"
#include "app/PaletteWindowAdapter.h"
#include "app/ProgramSharedObjects.h"
#include "app/SingleInstance.h"
#include "locations/ImportationController.h"
#include "locations/LocationsUpdater.h"
#include "model/ClocksList.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "panes/window/PaneWindowController.h"
#include "preferences/PreferencesController.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/FreedMemory.h"
#include "platform/plist/PropertyListReadAhead.h"
#include "platform/process/QuitSignals.h"
#include "platform/process/StartupFilePages.h"
#include "platform/process/StartupWarmUp.h"
#include "platform/plist/UserDefaults.h"
#include "platform/windows/WindowSystem.h"
#include "system/ActivationPolicy.h"
#include "system/NSUIElementManager.h"
#include "system/RestarterLaunch.h"
#include "update/VLSoftwareUpdater.h"
#include "weather/WeatherController.h"

#include <QScopeGuard>
#include <memory>

namespace {

// The preferences store's own start-up repair and saving.
class StoredPreferences final : public hrl::PreferencesLifecycle {
public:
    void updateAndValidate() override { hrl::gPreferences->updateAndValidate(); }
    bool saveToDefaults() override { return hrl::gPreferences->saveToDefaults(); }
};

class ProcessRelauncher final : public hrl::Relauncher {
public:
    bool startRestarter(QString* error) override {
        return hrl::startRestarter(hrl::Bundle::mainBundle(), QCoreApplication::applicationPid(), error);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Window placement and stacking need X11: under a Wayland session with XWayland, run on it.
    const QByteArray platform = hrl::preferredQtPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"),
                                                         qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    // The palette redraws a few small areas every second: sent to the X server with the
    // requests they cost less than a shared-memory image, whose every paint first waits for
    // the server to be done with the last one (a second wake-up per tick).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Reading the settings file and checking the cities it holds overlap setting up the display.
    hrl::PropertyListReadAhead settingsReadAhead(
        {hrl::UserDefaults::standardFilePath()},
        [checkCities = hrl::HRLPreferences::checkStoredCitiesAhead()](const QString&,
                                                                     const std::optional<hrl::Value>& values) {
            checkCities(values && values->isDict() ? values->dict() : hrl::Dict());
        });
    // Reading the font configuration and ICU's data overlaps setting up the display too, and
    // so does finding where this computer is for the first clocks.
    hrl::StartupWarmUp warmUp(&hrl::HRLLookUpLastSelectedCityAhead);
    hrl::HRLApplication app(argc, argv);
    warmUp.applicationMade();
    const auto warmUpEnds = qScopeGuard([&warmUp] { warmUp.finish(); });
    // The names of the cities the first clocks show.
    hrl::PropertyListReadAhead cityNames(hrl::Bundle::mainBundle().localizedTablePaths(QStringLiteral("City")));
    hrl::AppController* running = nullptr;
    // Before anything else, so that a signal during start-up still quits in order: it is
    // read by the first event loop, the agreement's or the program's.
    hrl::QuitSignals quitSignals([&running] {
        if (running)
            running->terminateNow();
    });

    // A second start hands "reopen" to the running program and ends here.
    hrl::SingleInstance instance(hrl::SingleInstance::defaultSocketPath());
    switch (instance.start([&running] {
        if (running)
            running->reopen();
    })) {
    case hrl::SingleInstance::Start::HandedOver: return 0;
    case hrl::SingleInstance::Start::NotTaken:
        qCWarning(lcApp) << "a running program did not take the request to open; this start ends";
        return 1;
    case hrl::SingleInstance::Start::First:
    case hrl::SingleInstance::Start::Alone: break;
    }

    // With the icon hidden no window may reach the taskbar, not even the first.
    hrl::NSUIElementManager& elementManager = hrl::NSUIElementManager::sharedElementManager();
    hrl::setActivationPolicy(elementManager.applicationIconInDockIsVisible() ? hrl::ActivationPolicy::Regular
                                                                              : hrl::ActivationPolicy::Accessory);
    hrl::DockIconSync dockIcon(elementManager);

    hrl::HRLPreferences preferences(hrl::UserDefaults::standard());
    hrl::gPreferences = &preferences;
    // Kept for the program's life: it holds the installed locations bundle.
    hrl::LocationsUpdater locationsUpdater;
    preferences.setLocationsUpdateEngine(&locationsUpdater);

    StoredPreferences lifecycle;
    ProcessRelauncher relauncher;
    hrl::ProgramSharedObjects sharedObjects;
    hrl::PaletteHotKeys paletteHotKeys(app.hotKeys());
    hrl::AppCollaborators with;
    with.preferences = &lifecycle;
    with.sharedObjects = &sharedObjects;
    with.hotKey = &paletteHotKeys;
    with.relauncher = &relauncher;
    with.dockIcon = &dockIcon;
    with.makeLoginItems = [](const QString& bundlePath, const QString& bundleIdentifier) {
        return std::make_unique<hrl::DesktopLoginItems>(bundlePath, bundleIdentifier);
    };
    with.systemPreferencesIsRunning = &hrl::VLLoginItems::systemPreferencesIsRunning;
    hrl::VLSoftwareUpdater& updater = hrl::VLSoftwareUpdater::sharedUpdater();
    with.updater = &updater;
    with.makeAgreementWindow = [](bool iconInDockIsVisible) {
        return std::make_unique<hrl::AgreementController>(iconInDockIsVisible);
    };
    with.makePaneWindow = [](hrl::PaneWindowShell& shell) { return std::make_unique<hrl::PaneWindowController>(shell); };
    with.makePreferencesWindow = [](hrl::PreferencesShell& shell) {
        return std::make_unique<hrl::PreferencesController>(shell);
    };
    with.makeWeatherWindow = [] { return std::make_unique<hrl::WeatherController>(*hrl::gPreferences); };
    with.makeClocksPalette = [&running]() -> std::unique_ptr<hrl::ClocksPaletteWindow> {
        if (!running)
            return nullptr;
        return std::make_unique<hrl::PaletteWindowAdapter>(*running);
    };
    with.makeCitiesImporter = [&preferences] {
        return std::make_unique<hrl::ImportationController>(preferences, hrl::Bundle::mainBundle());
    };
    // The clocks in the taskbar icon of every window.
    hrl::WindowIconSink windowIcon;
    with.makeDockClocks = [&windowIcon] {
        return std::make_unique<hrl::DockMenuController>(&hrl::makeDockClockFace, windowIcon);
    };
    // The clocks in the tray, once the clock list exists.
    std::unique_ptr<hrl::AppControllerStatusMenuCommands> statusMenuCommands;
    hrl::MenuBarImages menuBarImages;
    with.makeMenuBarClocks = [&running, &statusMenuCommands,
                              &menuBarImages]() -> std::unique_ptr<hrl::MenuBarClocks> {
        if (!running || !hrl::gClocksList)
            return nullptr;
        if (!statusMenuCommands)
            statusMenuCommands = std::make_unique<hrl::AppControllerStatusMenuCommands>(
                *running, [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
        hrl::MenuBarMenuControllerContext context;
        context.commands = statusMenuCommands.get();
        context.images = &menuBarImages;
        auto controller = std::make_unique<hrl::MenuBarMenuController>(std::move(context));
        controller->showClocksInMenuBar();
        return controller;
    };

    int status = 0;
    {
        hrl::AppController delegate(app, std::move(with));
        running = &delegate;
        // Made once the program runs (there is no menu to publish before): connecting to the
        // session bus waits until the first windows are up.
        std::unique_ptr<hrl::DockMenuExport> dockMenu;
        QObject::connect(&delegate, &hrl::AppController::applicationOpened, &delegate, [&dockMenu, &delegate] {
            if (!dockMenu)
                dockMenu = std::make_unique<hrl::DockMenuExport>(
                    QDBusConnection::sessionBus(), [&delegate] { return delegate.applicationDockMenu(); },
                    [&delegate] { return delegate.applicationIconInDockIsVisible(); });
            dockMenu->update();
            // Start-up is over: what it alone needed goes back to the system.
            hrl::releaseFreedMemory();
            hrl::releaseUnwrittenFilePages();
        });
        updater.setShell(&delegate);
        // Told once until a save works again, not at every change.
        hrl::UserDefaults::standard().setSaveFailureHandler(
            [&delegate](const QString& reason) { delegate.settingsNotSaved(reason); });
        paletteHotKeys.setShowHideTarget(&delegate, [&delegate] { delegate.showAndHideClocksPalette(); });
        status = app.run(delegate);
        hrl::UserDefaults::standard().setSaveFailureHandler({});
        running = nullptr;
        updater.setShell(nullptr);
    }
    hrl::gPreferences = nullptr;
    return status;
}
