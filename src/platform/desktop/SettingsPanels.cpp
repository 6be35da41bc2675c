/*
 * Looks up which known settings program is on the PATH and returns the command line and icon name
 * for it, without starting anything. Each kind of panel has its own candidate table, and both go
 * through the same search.
 */
#include "platform/desktop/SettingsPanels.h"

#include <QStandardPaths>

namespace hrl {

namespace {

struct Candidate {
    const char* program;
    const char* argument;
};

// In order of preference; the arguments never come from outside.
constexpr Candidate kDateAndTime[] = {
    {"gnome-control-center", "datetime"},
    {"kcmshell6", "kcm_clock"},
    {"kcmshell5", "clock"},
};
constexpr Candidate kRegion[] = {
    {"gnome-control-center", "region"},
    {"kcmshell6", "kcm_regionandlang"},
    {"kcmshell5", "kcm_regionandlang"},
};

// The table's order decides: with both kcmshell6 and kcmshell5 present, kcmshell6 wins. The stored
// path is the one found here, so a later start needs no second search.
template <size_t N>
std::optional<SettingsPanel> firstInstalled(const Candidate (&candidates)[N],
                                            const char* iconName) {
    for (const Candidate& c : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(c.program));
        if (!path.isEmpty())
            return SettingsPanel{{path, QString::fromLatin1(c.argument)},
                                 QString::fromLatin1(iconName)};
    }
    return std::nullopt;
}

} // namespace

std::optional<SettingsPanel> findSettingsPanel(SettingsPanelKind kind) {
    return kind == SettingsPanelKind::DateAndTime
               ? firstInstalled(kDateAndTime, "preferences-system-time")
               : firstInstalled(kRegion, "preferences-desktop-locale");
}

} // namespace hrl
