#pragma once

#include <QLatin1String>
#include <QString>

// The panes of the main window, shared by the window, the menus and the "Pane" setting.
namespace hrl::pane {

inline constexpr QLatin1String Clocks{"Clocks"};
inline constexpr QLatin1String CitiesAndTimeZones{"CitiesAndTimeZones"};
inline constexpr QLatin1String TimeConverter{"TimeConverter"};
inline constexpr QLatin1String MeetingPlanner{"MeetingPlanner"};
// The toolbar item that opens the Preferences window while the Dock icon is hidden.
inline constexpr QLatin1String Preferences{"Preferences"};

// "Clocks" 1, "CitiesAndTimeZones" 2, "TimeConverter" 3, "MeetingPlanner" 4; -1 otherwise.
inline int tagForIdentifier(const QString& identifier) {
    if (identifier == Clocks)
        return 1;
    if (identifier == CitiesAndTimeZones)
        return 2;
    if (identifier == TimeConverter)
        return 3;
    if (identifier == MeetingPlanner)
        return 4;
    return -1;
}

} // namespace hrl::pane
