#include "MenuBarMenuControllerCommands.h"

#include "AppController.h"

#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "panes/PaneIdentifiers.h"

#include <QAction>
#include <QMenu>

namespace hrl {

namespace {
// By tag: the pane commands are numbered as the panes.
const QLatin1String kPanes[] = {pane::Clocks, pane::CitiesAndTimeZones, pane::TimeConverter,
                                pane::MeetingPlanner};
} // namespace

AppControllerStatusMenuCommands::AppControllerStatusMenuCommands(AppController& app,
                                                                 bool (*isActive)())
    : m_app(app), m_isActive(isActive) {}

bool AppControllerStatusMenuCommands::applicationIconInDockIsVisible() const {
    return m_app.applicationIconInDockIsVisible();
}

void AppControllerStatusMenuCommands::perform(StatusMenuCommand command) {
    switch (command) {
    case StatusMenuCommand::ShowClocksView:
    case StatusMenuCommand::ShowCitiesAndTimeZonesView:
    case StatusMenuCommand::ShowTimeConverterView:
    case StatusMenuCommand::ShowMeetingPlannerView:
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
    case StatusMenuCommand::ShowHelp:
    case StatusMenuCommand::ImportCities:
    case StatusMenuCommand::LookupWeatherStationIndicator:
    case StatusMenuCommand::LookupCoordinates:
    case StatusMenuCommand::LookupUTCOffsetAndDST:
        break;
    }
}

void AppControllerStatusMenuCommands::updatePaneItems(QMenu* menu) {
    if (!gPreferences || !gPreferences->boolForKey(key::SLAAccepted) || !gClocksList)
        return;
    // While the main window cannot switch panes, only its current pane's item stays active.
    const int visible = m_app.visibleViewTag();
    const int enabledOnly = m_app.canSwitchView() ? -1 : visible;
    for (QAction* item : menu->actions()) {
        bool ok = false;
        const int tag = item->data().toInt(&ok);
        if (!ok || tag < 1 || tag > 4)
            continue;
        item->setEnabled(enabledOnly == -1 || enabledOnly == tag);
        item->setCheckable(true);
        item->setChecked(visible == tag);
    }
}

} // namespace hrl
