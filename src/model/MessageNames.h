#pragma once

#include <QLatin1String>

// Names and user-info keys of the program's own notifications, spelled once.
namespace hrl::msg {

// The object every "Horalith Message" carries (but "Check for Updates Changed").
inline constexpr QLatin1String Object{"com.vellora.Horalith4"};

inline constexpr QLatin1String PaletteDisplayChanged{"Horalith Message Palette Display Changed"};
inline constexpr QLatin1String PaletteFontsChanged{"Horalith Message Palette Fonts Changed"};

// The date and time service, one second after a system change (no object, no user info):
// the user's formats changed; the local time, zone or date changed.
inline constexpr QLatin1String DateTimePreferencesDidChange{"VLDateTimePreferencesDidChangeNotification"};
inline constexpr QLatin1String DateTimeDidChange{"VLDateTimeDidChangeNotification"};

// User-info keys
inline constexpr QLatin1String PaletteFontChangedKey{"Palette Font Changed"};
inline constexpr QLatin1String PaletteDialScaleChangedKey{"Palette Dial Scale Changed"};

} // namespace hrl::msg
