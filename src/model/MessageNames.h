#pragma once

#include <QLatin1String>

// Names and user-info keys of the program's own notifications, spelled once.
namespace hrl::msg {

// The object every "Horalith Message" carries (but "Check for Updates Changed").
inline constexpr QLatin1String Object{"com.vellora.Horalith4"};

inline constexpr QLatin1String PaletteDisplayChanged{"Horalith Message Palette Display Changed"};
inline constexpr QLatin1String PaletteFontsChanged{"Horalith Message Palette Fonts Changed"};

// The taskbar icon was shown or hidden while running (no user info).
inline constexpr QLatin1String DockIconVisibilityChanged{"Horalith Message Dock Icon Visibility Changed"};

// The user took the clocks' item out of the panel's tray.
inline constexpr QLatin1String MenuBarMenuRemoved{"Horalith Message Menu Bar Menu Removed"};

// Posted by the Dock preferences after they stored a change of the Dock clocks' look.
inline constexpr QLatin1String DockDelayChanged{"Horalith Message Dock Delay Changed"};
inline constexpr QLatin1String DockStyleChanged{"Horalith Message Dock Style Changed"};
inline constexpr QLatin1String DockEffectChanged{"Horalith Message Dock Effect Changed"};
inline constexpr QLatin1String DockBackgroundChanged{"Horalith Message Dock Background Changed"};
inline constexpr QLatin1String DockFormatChanged{"Horalith Message Dock Format Changed"};

// The clock list announces every change of its clocks.
inline constexpr QLatin1String ClocksChanged{"Horalith Message Clocks Changed"};
// Posted by the Clocks pane after it changed clocks.
inline constexpr QLatin1String ClocksChangedFromPane{"Horalith Message Clocks Changed From Pane"};
// Posted by the palette after it changed clocks (order, visibility) or one of its settings.
inline constexpr QLatin1String ClocksChangedFromPalette{"Horalith Message Clocks Changed From Palette"};
inline constexpr QLatin1String PalettePreferencesChangedFromPalette{
    "Horalith Message Palette Preferences Changed From Palette"};
// Posted by the Clocks pane after it changed and saved the clock list.
// Posted by the application shell: the taskbar icon was shown or hidden; the tray item was
// removed by the user.
// Posted by the Cities and Time Zones pane and the cities import after they stored the change.
inline constexpr QLatin1String CityAdded{"Horalith Message City Added"};
inline constexpr QLatin1String CityEdited{"Horalith Message City Edited"};
inline constexpr QLatin1String CitiesDeleted{"Horalith Message Cities Deleted"};
inline constexpr QLatin1String CitiesImported{"Horalith Message Cities Imported"};
inline constexpr QLatin1String TimeZoneAdded{"Horalith Message Time Zone Added"};
inline constexpr QLatin1String TimeZoneEdited{"Horalith Message Time Zone Edited"};
inline constexpr QLatin1String TimeZonesDeleted{"Horalith Message Time Zones Deleted"};
// Posted by the Preferences panes after they saved the formats or labels.
inline constexpr QLatin1String DateFormatAdded{"Horalith Message Date Format Added"};
inline constexpr QLatin1String DateFormatEdited{"Horalith Message Date Format Edited"};
inline constexpr QLatin1String DateFormatsDeleted{"Horalith Message Date Formats Deleted"};
inline constexpr QLatin1String TimeFormatAdded{"Horalith Message Time Format Added"};
inline constexpr QLatin1String TimeFormatEdited{"Horalith Message Time Format Edited"};
inline constexpr QLatin1String TimeFormatsDeleted{"Horalith Message Time Formats Deleted"};
inline constexpr QLatin1String LabelColorChanged{"Horalith Message Label Color Changed"};
inline constexpr QLatin1String LabelNameChanged{"Horalith Message Label Name Changed"};
inline constexpr QLatin1String LabelStyleChanged{"Horalith Message Label Style Changed"};
// Posted by the application shell after it showed or hid the taskbar (Dock) icon.
// Posted by the Weather pane after it stored the recent-only rule, the report date styles or
// the units.
inline constexpr QLatin1String ShowRecentChanged{"Horalith Message Show Recent Changed"};
inline constexpr QLatin1String DateStyleChanged{"Horalith Message Date Style Changed"};
inline constexpr QLatin1String UnitsChanged{"Horalith Message Units Changed"};

// Posted by the Menu Bar and Menus preferences after they stored a menu-bar setting.
inline constexpr QLatin1String MenuBarMenuOptionsChanged{"Horalith Message Menu Bar Menu Options Changed"};
inline constexpr QLatin1String MenuBarMenuDisplayChanged{"Horalith Message Menu Bar Menu Display Changed"};
inline constexpr QLatin1String MenuBarMenuDelayChanged{"Horalith Message Menu Bar Menu Delay Changed"};
inline constexpr QLatin1String MenuBarMenuFixedWidthChanged{"Horalith Message Menu Bar Menu Fixed Width Changed"};

// Posted by the Preferences panes after they stored a setting of the palette, the Dock icon,
// the menu-bar item or the menus (no user info, but "Palette Display Changed").
inline constexpr QLatin1String PaletteControlsChanged{"Horalith Message Palette Controls Changed"};
inline constexpr QLatin1String PaletteLevelChanged{"Horalith Message Palette Level Changed"};
inline constexpr QLatin1String PaletteBackgroundChanged{"Horalith Message Palette Background Changed"};
inline constexpr QLatin1String PaletteOpacityChanged{"Horalith Message Palette Opacity Changed"};
inline constexpr QLatin1String PaletteTextOpacityChanged{"Horalith Message Palette Text Opacity Changed"};
inline constexpr QLatin1String PaletteStyleChanged{"Horalith Message Palette Style Changed"};
inline constexpr QLatin1String PaletteOrientationChanged{"Horalith Message Palette Orientation Changed"};
inline constexpr QLatin1String PaletteRotationStartedOrStopped{"Horalith Message Palette Rotation Started Or Stopped"};
inline constexpr QLatin1String PaletteDelayChanged{"Horalith Message Palette Delay Changed"};
inline constexpr QLatin1String PaletteEffectChanged{"Horalith Message Palette Effect Changed"};
inline constexpr QLatin1String ShowPaletteOnPrimaryScreenChanged{"Horalith Message Show Palette On Primary Screen Changed"};
inline constexpr QLatin1String ShowPaletteInAllSpacesChanged{"Horalith Message Show Palette In All Spaces Changed"};
inline constexpr QLatin1String MenuBarMenuPositionChanged{"Horalith Message Menu Bar Menu Position Changed"};
// The login items' start-up synchronisation has ended (no object).
inline constexpr QLatin1String LoginItemsDidExitThread{"VLLoginItemsDidExitThreadNotification"};

// The date and time service, one second after a system change (no object, no user info):
// the user's formats changed; the local time, zone or date changed.
inline constexpr QLatin1String DateTimePreferencesDidChange{"VLDateTimePreferencesDidChangeNotification"};
inline constexpr QLatin1String DateTimeDidChange{"VLDateTimeDidChangeNotification"};

// Posted by the updater, without an object, whenever the stored outcome of a check changed.
inline constexpr QLatin1String CheckForUpdatesChanged{"Horalith Message Check for Updates Changed"};

// User-info keys
inline constexpr QLatin1String PaletteFontChangedKey{"Palette Font Changed"};
inline constexpr QLatin1String PaletteDialScaleChangedKey{"Palette Dial Scale Changed"};
// "Horalith Message Clocks Changed"
inline constexpr QLatin1String DateTimePreferencesChangedKey{"Date Time Preferences Changed"};
inline constexpr QLatin1String UpdateClocksTableDateKey{"Update Clocks Table Date"};
inline constexpr QLatin1String UpdateCurrentClockPreviewKey{"Update Current Clock Preview"};
inline constexpr QLatin1String ClocksOrderChangedKey{"Clocks Order Changed"};
inline constexpr QLatin1String ClocksOrderKey{"Clocks Order"};
inline constexpr QLatin1String IndexKey{"Index"};
// "Horalith Message Clocks Changed From Palette": the clock keys that changed ("Visible").
inline constexpr QLatin1String ChangeAffectsKey{"Change Affects"};
// "Horalith Message Palette Preferences Changed From Palette": the defaults key changed.
inline constexpr QLatin1String PreferenceKey{"Preference"};
// Location and format edits: positions in the stored arrays.
inline constexpr QLatin1String EditedLocationKey{"Edited Location"};
inline constexpr QLatin1String DeletedLocationsKey{"Deleted Locations"};
inline constexpr QLatin1String EditedFormatKey{"Edited Format"};
inline constexpr QLatin1String DeletedFormatsKey{"Deleted Formats"};
// Format edits and deletions: the rows (name order) the formats had before the change.
// Format edits: former positions in name order (one, or all deleted ones largest first).
inline constexpr QLatin1String OldSortedFormatsIndexKey{"Old Sorted Formats Index"};
inline constexpr QLatin1String OldSortedFormatsIndicesKey{"Old Sorted Formats Indices"};

} // namespace hrl::msg
