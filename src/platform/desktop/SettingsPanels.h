#pragma once

#include <QStringList>
#include <optional>

namespace hrl {

// The desktop's own settings for the date and time and for the region and language: the
// first of the known panels (GNOME Settings, then Plasma) whose program is installed.
struct SettingsPanel {
    QStringList argv; // the program's absolute path first, then fixed arguments
    QString iconName; // the icon theme's name for the panel
};

enum class SettingsPanelKind { DateAndTime, Region };

// None when no desktop offers such a panel here.
std::optional<SettingsPanel> findSettingsPanel(SettingsPanelKind kind);

} // namespace hrl
