#include "app/AgreementController.h"
#include "app/AppController.h"
#include "app/HRLApplication.h"
#include "app/PaletteHotKeys.h"
#include "app/PaletteWindowAdapter.h"
#include "app/ProgramSharedObjects.h"
#include "app/SingleInstance.h"
#include "locations/ImportationController.h"
#include "model/Preferences.h"
#include "panes/PaneWindowController.h"
#include "platform/Bundle.h"
#include "platform/QuitSignals.h"
#include "platform/UserDefaults.h"
#include "platform/WindowSystem.h"
#include "system/RestarterLaunch.h"
#include "weather/WeatherController.h"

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
    hrl::HRLApplication app(argc, argv);
    hrl::AppController* running = nullptr;
    // Before anything else, so that a signal during start-up still quits in order: it is
    // read by the first event loop, the agreement's or the program's.
    hrl::QuitSignals quitSignals([&running] {
        if (running)
            running->terminate();
    });

    // A second start hands "reopen" to the running program and ends here.
    hrl::SingleInstance instance(hrl::SingleInstance::defaultSocketPath());
    if (instance.start([&running] {
            if (running)
                running->reopen();
        }) == hrl::SingleInstance::Start::HandedOver)
        return 0;

    hrl::HRLPreferences preferences(hrl::UserDefaults::standard());
    hrl::gPreferences = &preferences;

    StoredPreferences lifecycle;
    ProcessRelauncher relauncher;
    hrl::ProgramSharedObjects sharedObjects;
    hrl::PaletteHotKeys paletteHotKeys(app.hotKeys());
    hrl::AppCollaborators with;
    with.preferences = &lifecycle;
    with.sharedObjects = &sharedObjects;
    with.hotKey = &paletteHotKeys;
    with.relauncher = &relauncher;
    with.makeAgreementWindow = [](bool iconInDockIsVisible) {
        return std::make_unique<hrl::AgreementController>(iconInDockIsVisible);
    };
    with.makePaneWindow = [](hrl::PaneWindowShell& shell) { return std::make_unique<hrl::PaneWindowController>(shell); };
    with.makeWeatherWindow = [] { return std::make_unique<hrl::WeatherController>(*hrl::gPreferences); };
    with.makeClocksPalette = [&running]() -> std::unique_ptr<hrl::ClocksPaletteWindow> {
        if (!running)
            return nullptr;
        return std::make_unique<hrl::PaletteWindowAdapter>(*running);
    };
    with.makeCitiesImporter = [&preferences] {
        return std::make_unique<hrl::ImportationController>(preferences, hrl::Bundle::mainBundle());
    };

    int status = 0;
    {
        hrl::AppController delegate(app, std::move(with));
        running = &delegate;
        paletteHotKeys.setShowHideTarget(&delegate, [&delegate] { delegate.showAndHideClocksPalette(); });
        status = app.run(delegate);
        running = nullptr;
    }
    hrl::gPreferences = nullptr;
    return status;
}
