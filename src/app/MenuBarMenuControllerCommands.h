#pragma once

class QMenu;

namespace hrl {

class AppController;

// The program's commands that the status menu offers. The pane commands carry the pane
// tags 1 to 4 (the menu items keep them as data, so the panes' enabling finds them).
enum class StatusMenuCommand {
    ShowClocksView = 1,
    ShowCitiesAndTimeZonesView = 2,
    ShowTimeConverterView = 3,
    ShowMeetingPlannerView = 4,
    ShowPreferences,
    ShowClocksPalette,
    BringAllWindowsToFront,
    Terminate,
    ShowAbout,
    CheckForUpdates,
    ShowHelp,
    ImportCities,
    LookupWeatherStationIndicator,
    LookupCoordinates,
    LookupUTCOffsetAndDST,
    ShowWeatherReports,
};

// What the status menu asks of the application: its commands, the state the command set
// follows, and the enabling of the pane items.
class StatusMenuCommands {
public:
    virtual ~StatusMenuCommands() = default;
    virtual void perform(StatusMenuCommand command) = 0;
    virtual bool applicationIconInDockIsVisible() const = 0;
    virtual bool applicationIsActive() const = 0;
    // Sets the state and enabling of the menu's pane items (those whose data is 1 to 4).
    virtual void updatePaneItems(QMenu* menu) = 0;
};

// The commands as the application delegate answers them.
class AppControllerStatusMenuCommands final : public StatusMenuCommands {
public:
    // `isActive`: whether the application is the active one.
    AppControllerStatusMenuCommands(AppController& app, bool (*isActive)());
    void perform(StatusMenuCommand command) override;
    bool applicationIconInDockIsVisible() const override;
    bool applicationIsActive() const override { return m_isActive(); }
    void updatePaneItems(QMenu* menu) override;

private:
    AppController& m_app;
    bool (*m_isActive)();
};

} // namespace hrl
