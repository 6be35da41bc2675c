/*
 * Builds the global clocks list for the preferences tests from three strings of flags, one
 * character per clock.
 */
#include "PreferencesFixture.h"

#include "../model/ClockFixtures.h"

#include "model/DefaultsKeys.h"

namespace hrl::test {

// The palette's string sets the count, so the others must be at least as long. "0110" makes four
// clocks and shows c1 and c2.
void PreferencesFixture::makeClocks(const char* palette, const char* dock, const char* menuBar) {
    QList<Dict> list;
    for (int i = 0; palette[i]; ++i) {
        Dict clock = zoneClock(QStringLiteral("c%1").arg(i), i, 0);
        clock.insert(field::Visible, palette[i] == '1');
        clock.insert(field::VisibleInDock, dock[i] == '1');
        clock.insert(field::VisibleInMenuBar, menuBar[i] == '1');
        list << clock;
    }
    // Cleared first, because the assignment destroys the list it pointed to.
    gClocksList = nullptr;
    clocks =
        std::make_unique<ClocksList>(arrayOf(list), false, prefs, [] { return MachineLocation{}; });
    gClocksList = clocks.get();
}

} // namespace hrl::test
