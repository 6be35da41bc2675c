#pragma once

namespace hrl {

// How the program presents itself: with a taskbar icon and menu bars of its own (Regular),
// or as an agent reached through its tray item (Accessory), whose windows stay out of the
// taskbar and pager and whose windows' menu bars are hidden.
enum class ActivationPolicy { Regular = 0, Accessory = 1 };

// Applies at once to the windows that exist and to every window shown later.
void setActivationPolicy(ActivationPolicy policy);
ActivationPolicy activationPolicy();

} // namespace hrl
