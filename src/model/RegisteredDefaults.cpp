/*
 * Builds the dictionary of factory values that a setting reads as when nothing is stored for it.
 * HRLRegisteredDefaults runs the builder once, handing it the desktop's general font and the main
 * bundle, and keeps the result in a static. The builder nests the records made by the four
 * HRLDefault functions into one flat list of keys, then adds the units from a bundle resource when
 * there is one. The start-up repair relies on these values, because removing a bad stored key
 * makes the setting read as the value given here.
 */
#include "RegisteredDefaults.h"

#include "DefaultsKeys.h"

#include "platform/bundles/Bundle.h"
#include "platform/geometry/Geometry.h"
#include "platform/plist/Color.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace hrl {

SystemFontInfo SystemFontInfo::current() {
    // The font database needs a QGuiApplication. The cast gives null both for a plain
    // QCoreApplication and when no application exists yet, so such a process gets fixed values
    // instead of a desktop font.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {QStringLiteral("Sans Serif"), 13.0};
    const QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // One design point is one logical pixel; a point-sized desktop font is converted at 96 dpi.
    const double size = f.pixelSize() > 0 ? double(f.pixelSize()) : f.pointSizeF() * 96.0 / 72.0;
    // QFont reports -1 for the size unit it was not given. A 10 pt font therefore takes the second
    // branch and becomes 10 * 96 / 72 = 13.33, while a font with neither size comes out negative
    // and is replaced by 13.0.
    return {f.family(), size > 0 ? size : 13.0};
}

Dict HRLDefaultClockFormat() {
    using namespace field;
    return Dict{
        {ShowSeconds, false},  {ShowWeekday, false},  {ShowDate, false},
        {ShowDateChange, true}, {ShowOffset, false},  {ShowUTCOffset, false},
        {ShowTimeZone, false}, {ShowCity, true},      {TimeFormat, 0},
        {DateFormat, 0},       {DateStyle, 1},        {WeekdayStyle, 1},
        {Label, 0},            {Visible, true},       {VisibleInDock, true},
        {VisibleInMenuBar, true},
    };
}

// The styles and the group must stay within what _validateMenusPreferences accepts (WeekdayStyle 1
// or 4, DateStyle 1 to 3, ClocksGroup 0 to 2, TransitionDateStyle 1 to 4), or the repair would
// rewrite them at start-up.
Dict HRLDefaultMenuOptions() {
    using namespace field;
    return Dict{
        {ShowWeekday, true},   {WeekdayStyle, 4},    {ShowDate, true},
        {DateStyle, 1},        {ShowTime, false},    {ShowSeconds, false},
        {ShowUTCOffset, false}, {ShowClocks, true},  {ClocksGroup, 0},
        {ShowDSTTransitions, true}, {TransitionDateStyle, 1},
    };
}

// _validatePanesWithCities repeats the interval, appearance, hours and copy formats of this record
// as its repair values, so a change here needs the same change there.
Dict HRLDefaultMeetingPlanner() {
    using namespace field;
    return Dict{
        {CityIndexes, Array()},  {ShowUTC, false},        {ShowWeekday, true},
        {ShowDateChange, false}, {ShowUTCOffset, false},  {ShowTimeZone, false},
        {ShowDaylightSavingTime, true}, {Interval, 3600}, {Appearance, 0},
        {MorningStartHour, 7},   {DayStartHour, 8},       {EveningStartHour, 18},
        {NightStartHour, 22},    {QLatin1String("CopyTextFormat"), 0},
        {QLatin1String("CopyLayout"), 0}, {QLatin1String("CopyDateFormat"), 4},
        {CopyUTC, false},        {QLatin1String("CopyTimeZone"), true},
        {QLatin1String("CopyDaylightSavingTime"), true},
    };
}

// Names are made from the position, "Label 1" to "Label 10", so the loop bound and the number of
// rows in the table must agree.
Array HRLDefaultLabels() {
    static const int rgb[10][3] = {{234, 81, 81},  {255, 166, 106}, {255, 223, 76}, {168, 219, 73},
                                   {79, 199, 79},  {117, 219, 255}, {74, 159, 233}, {98, 98, 251},
                                   {183, 81, 234}, {212, 161, 223}};
    Array labels;
    for (int i = 0; i < 10; ++i) {
        // Dividing by 255.0 keeps the fraction: 234 becomes about 0.918, where an integer division
        // would give 0 for every component below 255.
        const RGBA c{rgb[i][0] / 255.0, rgb[i][1] / 255.0, rgb[i][2] / 255.0, 1.0};
        labels.append(Dict{{field::Name, QStringLiteral("Label %1").arg(i + 1)},
                           {field::Color, Value::fromData(encodeColor(c))}});
    }
    return labels;
}

Dict HRLBuildRegisteredDefaults(const SystemFontInfo& font, const Bundle& mainBundle) {
    using namespace key;
    const Value zeroRect = rectToString(Rect{});
    const Dict menuOptions = HRLDefaultMenuOptions();
    // A value that the start-up repair tests must itself pass that test, since removing the key
    // only brings this value back: CopyDateFormat is 4 within 1 to 4, and MaxRecentDays is 7, one
    // of the listed choices. The font size is cut to a whole number, so 13.33 registers as 13. The
    // update result -5 is the code the repair treats as no result.
    Dict d{
        // General and application
        {SLAAccepted, false}, {OpenAutomatically, false}, {HideDockIcon, false},
        {AllowHideIconAndStatusItem, false}, {UseRTLDateAndTimeFormats, true},
        {AllowExtraSpacesInFormats, false}, {AdjustMaximumLineHeight, true},
        // Main window, Clocks pane and locations tables
        {Pane, "Clocks"}, {ShowPaneWindow, true}, {ShowPaneWindowToolbar, true},
        {PaneWindowFrame, zeroRect}, {KeepClocksArranged, false},
        {SortClocksBy, Array{Dict{{field::SortIndex, 0}, {field::Ascending, true}}}},
        {LocationsTable, Dict{{field::Contents, "Cities"}, {field::PrimarySortKey, "City"},
                              {field::Ascending, true}}},
        {CitiesTable, Dict{{field::PrimarySortKey, "City"}, {field::Ascending, true}}},
        {TimeZonesTable, Dict{{field::PrimarySortKey, "Time Zone"}, {field::Ascending, true}}},
        {ShowPaletteColumn, true}, {ShowDockColumn, true}, {ShowMenuBarColumn, true},
        {ShowLabelColumn, true},
        // Clocks
        {DefaultClockFormat, HRLDefaultClockFormat()}, {ClockSeparator, ", "},
        {Labels, HRLDefaultLabels()}, {LabelStyle, 0},
        // Palette
        {ShowPalette, true}, {AlwaysShowPaletteAtStartup, true}, {PaletteFrame, zeroRect},
        {PaletteAnchor, 0}, {PaletteHorizontalOffset, 5.0}, {PaletteVerticalOffset, 5.0},
        {FirstDisplayedClock, -1}, {LastDisplayedClock, -1}, {HidePaletteControls, false},
        {PaletteLevel, 0}, {PaletteDarkBackground, false}, {PaletteFont, font.family},
        {PaletteFontSize, qint64(font.size)}, {PaletteOpacity, 1.0}, {OpaquePaletteText, false},
        {PaletteStyle, 0}, {PaletteDialScale, 1.0}, {VerticalPalette, false},
        {CondenseClocks, false}, {RotateClocksInPalette, false}, {PaletteDelay, 5.0},
        {PaletteEffect, 0}, {AlwaysShowPaletteOnPrimaryScreen, false},
        {ShowPaletteInAllSpaces, false}, {UsePaletteShortcut, false},
        {PaletteShortcut, Dict{{field::Character, 107}, {field::Modifiers, 2304},
                               {field::VirtualKeyCode, 1018}}},
        // Dock icon
        {EnableDockIconAction, true}, {DockIconAction, 0}, {RotateClocksInDock, false},
        {DockDelay, 5.0}, {DockEffect, 0}, {DockStyle, 0}, {DockDarkBackground, false},
        {ShortenCityInDock, false},
        // Menu bar
        {ShowClocksInMenuBar, false}, {MenuBarPosition, 1}, {RotateClocksInMenuBar, false},
        {MenuBarStyle, 0}, {MenuBarDelay, 5.0}, {MenuBarClockFormat, 0},
        {FixedWidthClocksInMenuBar, true}, {TruncateCityInMenuBar, false}, {MenuBarMaxChars, 3},
        {ShowLabelInMenuBar, true},
        // Clock menus
        {MenuOptions, "PaletteMenuOptions"}, {PaletteMenuOptions, menuOptions},
        {DockMenuOptions, menuOptions}, {MenuBarMenuOptions, menuOptions},
        // Time converter and meeting planner
        {LeftTimeConverterIndex, -1}, {RightTimeConverterIndex, -1},
        {AutomaticallySetCurrentDateTime, false}, {CopyTextFormat, 0}, {CopyLayout, 0},
        {CopyDateFormat, 4}, {CopyTimeZone, true}, {CopyDaylightSavingTime, true},
        {CopyDifference, true}, {MeetingPlanners, Array{HRLDefaultMeetingPlanner()}},
        {FavoriteCities, Array()},
        {MeetingLocationsTable, Dict{{field::PrimarySortKey, "City"}, {field::Ascending, true}}},
        {UseOtherShadesOfBlue, false},
        // Weather
        {WeatherReports, Array()}, {WeatherReportsDirectory, "~/Documents"}, {SkipErrors, false},
        {ClearReportsWhenQuitting, false}, {ShowRecentOnly, true}, {MaxRecentDays, 7},
        {ReportDateAndTimeStyle, 1}, {ReportDateStyle, 1},
        // Locations update log
        {SortCitiesByCountryInLog, false}, {ListUsedFirstInLog, false},
        // Software updates
        {CheckForUpdatesAlertShown, false}, {CheckForUpdates, false},
        {CheckForUpdatesDownloadLocations, false}, {CheckForUpdates_v2_Frequency, 1},
        {CheckForUpdates_v2_Result, -5},
    };
    // When the resource is not a dictionary the Units key stays absent altogether, and
    // _validateWeatherPreferences then falls back to 0 for each unit it has to repair.
    const Value units = mainBundle.propertyListResource(QStringLiteral("Units"));
    if (units.isDict())
        d.insert(Units, units);
    return d;
}

const Dict& HRLRegisteredDefaults() {
    // The first call fixes the font for the life of the process. A call made before the
    // QGuiApplication exists would keep "Sans Serif" at 13, and a later change of the desktop font
    // does not reach this dictionary.
    static const Dict defaults =
        HRLBuildRegisteredDefaults(SystemFontInfo::current(), Bundle::mainBundle());
    return defaults;
}

} // namespace hrl
