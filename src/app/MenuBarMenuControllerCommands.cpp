/*
 * Turns each status menu command into a call on the application, so the menu code depends on the
 * abstract command interface and not on the application controller. A chosen command enters
 * through one switch, which either opens a pane window looked up by tag or forwards to a single
 * application method. Questions about state and the enabling of pane items go to the same
 * controller, and nothing is cached here.
 */
#include "MenuBarMenuControllerCommands.h"

#include "AppController.h"
#include "HRLApplication.h"

#include "panes/window/PaneIdentifiers.h"

#include <QAction>
#include <QMenu>

namespace hrl {

namespace {
// By tag: the pane commands are numbered as the panes.
const QLatin1String kPanes[] = {pane::Clocks, pane::CitiesAndTimeZones, pane::TimeConverter,
                                pane::MeetingPlanner};
} // namespace

// Keeps a reference and a plain function pointer, owning neither: `app` must outlive this object,
// and `isActive` must not be null, since applicationIsActive() calls it unchecked each time.
AppControllerStatusMenuCommands::AppControllerStatusMenuCommands(AppController& app,
                                                                 bool (*isActive)())
    : m_app(app), m_isActive(isActive) {}

bool AppControllerStatusMenuCommands::applicationIconInDockIsVisible() const {
    return m_app.applicationIconInDockIsVisible();
}

// There is no default case, so a value outside the enumeration does nothing; a new command needs
// its own case here.
void AppControllerStatusMenuCommands::perform(StatusMenuCommand command) {
    switch (command) {
    case StatusMenuCommand::ShowClocksView:
    case StatusMenuCommand::ShowCitiesAndTimeZonesView:
    case StatusMenuCommand::ShowTimeConverterView:
    case StatusMenuCommand::ShowMeetingPlannerView:
        // Tags start at 1 and the array at 0: ShowTimeConverterView is 3 and picks kPanes[2],
        // pane::TimeConverter. Reordering the enumerators or the array alone would open the wrong
        // pane.
        m_app.openPaneWindow(kPanes[int(command) - 1]);
        break;
    case StatusMenuCommand::ShowPreferences:
        m_app.showPreferences();
        break;
    case StatusMenuCommand::ShowClocksPalette:
        m_app.showClocksPalette();
        break;
    case StatusMenuCommand::BringAllWindowsToFront:
        m_app.bringAllWindowsToFront();
        break;
    case StatusMenuCommand::Terminate:
        m_app.terminate();
        break;
    case StatusMenuCommand::ShowAbout:
        m_app.showAbout();
        break;
    case StatusMenuCommand::ShowWeatherReports:
        m_app.showWeatherReports();
        break;
    case StatusMenuCommand::CheckForUpdates:
        m_app.checkForUpdates(nullptr);
        break;
    case StatusMenuCommand::ShowHelp:
        // The one command that goes to a static function and does not use m_app.
        HRLApplication::showHelp();
        break;
    case StatusMenuCommand::ImportCities:
        m_app.importCities();
        break;
    case StatusMenuCommand::LookupWeatherStationIndicator:
        m_app.lookupWeatherStationIndicator();
        break;
    case StatusMenuCommand::LookupCoordinates:
        m_app.lookupCoordinates();
        break;
    case StatusMenuCommand::LookupUTCOffsetAndDST:
        m_app.lookupUTCOffsetAndDST();
        break;
    }
}

// Hands the whole menu to the application's own menu update, which finds the pane items by the
// tags kept as their data.
void AppControllerStatusMenuCommands::updatePaneItems(QMenu* menu) { m_app.menuNeedsUpdate(menu); }

} // namespace hrl
