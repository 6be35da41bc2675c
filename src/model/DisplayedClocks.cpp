// Navigation between visible clocks and the window of clocks shown by a palette that is
// too small for all of them.
#include "ClocksList.h"

#include "DefaultsKeys.h"
#include "Preferences.h"

#include <algorithm>

namespace hrl {

// With no visible clock this falls back to the last index, while lastVisibleClock() falls back to
// 0: three hidden clocks give 2 and 0. An empty list gives -1 from both.
qsizetype ClocksList::firstVisibleClock() const {
    for (qsizetype i = 0; i < m_clocks.size(); ++i)
        if (isVisibleAtIndex(i))
            return i;
    return m_clocks.size() - 1;
}

qsizetype ClocksList::lastVisibleClock() const {
    for (qsizetype i = m_clocks.size() - 1; i >= 0; --i)
        if (isVisibleAtIndex(i))
            return i;
    return m_clocks.isEmpty() ? -1 : 0;
}

// Walks the list as a ring, starting beside `index` and ending on `index` itself when k reaches n,
// so a lone flagged clock finds itself. Returns -1 when no clock has the flag or the list is
// empty.
qsizetype ClocksList::nextWithFlag(qsizetype index, QLatin1String key, int step) const {
    const qsizetype n = m_clocks.size();
    for (qsizetype k = 1; k <= n; ++k) {
        // Adding n before the second remainder keeps the position from going negative: with n = 4,
        // index 0 and step -1, the first remainder is -1 and the result is 3.
        const qsizetype i = ((index + step * k) % n + n) % n;
        if (flagAt(i, key))
            return i;
    }
    return -1;
}

qsizetype ClocksList::nextVisibleClockForIndex(qsizetype index) const {
    return nextWithFlag(index, field::Visible, 1);
}

qsizetype ClocksList::nextVisibleClockInDockForIndex(qsizetype index) const {
    return nextWithFlag(index, field::VisibleInDock, 1);
}

qsizetype ClocksList::nextVisibleClockInMenuBarForIndex(qsizetype index) const {
    return nextWithFlag(index, field::VisibleInMenuBar, 1);
}

qsizetype ClocksList::previousVisibleClockForIndex(qsizetype index) const {
    return nextWithFlag(index, field::Visible, -1);
}

// Finds the clock where `count` visible ones have been met, the start included. With visibility 1,
// 0, 1, 1, going forward from 0 with count 2 gives 2. A count of 0 returns the start itself,
// visible or not, and too few visible clocks give the last visible one, or the first in reverse.
qsizetype ClocksList::visibleClockFromIndex(qsizetype index, qsizetype count, bool reverseDirection) const {
    if (m_clocks.isEmpty())
        return -1;
    const qsizetype start = std::clamp<qsizetype>(index, 0, m_clocks.size() - 1);
    qsizetype seen = 0;
    if (reverseDirection) {
        for (qsizetype i = start; i >= 0; --i)
            if ((seen += isVisibleAtIndex(i)) >= count)
                return i;
        return firstVisibleClock();
    }
    for (qsizetype i = start; i < m_clocks.size(); ++i)
        if ((seen += isVisibleAtIndex(i)) >= count)
            return i;
    return lastVisibleClock();
}

// The number of visible clocks from 0 up to and including `index`. An index of -1 gives 0, which
// displayedClocks() relies on when the window starts at 0.
qsizetype ClocksList::visibleClocksCountForIndex(qsizetype index) const {
    qsizetype seen = 0;
    for (qsizetype i = 0; i <= std::min(index, m_clocks.size() - 1); ++i)
        seen += isVisibleAtIndex(i);
    return seen;
}

bool ClocksList::rotatingInPalette() const { return m_prefs.boolForKey(key::RotateClocksInPalette); }

// The stored window, or none while the palette rotates or shows every clock.
std::optional<std::pair<qsizetype, qsizetype>> ClocksList::displayedWindow() const {
    if (rotatingInPalette())
        return std::nullopt;
    const qsizetype first = m_prefs.integerForKey(key::FirstDisplayedClock);
    const qsizetype last = m_prefs.integerForKey(key::LastDisplayedClock);
    // A -1 in either key stands for no window, so storing a -1 computed from an empty list also
    // turns the window off.
    if (first == -1 || last == -1)
        return std::nullopt;
    return std::pair{first, last};
}

void ClocksList::storeDisplayedWindow(qsizetype first, qsizetype last) {
    m_prefs.setInteger(key::FirstDisplayedClock, first);
    m_prefs.setInteger(key::LastDisplayedClock, last);
}

void ClocksList::storeFirstDisplayedClock(qsizetype first) {
    m_prefs.setInteger(key::FirstDisplayedClock, first);
}

qsizetype ClocksList::displayedClocks() const {
    const auto window = displayedWindow();
    if (!window)
        return m_visibleClocks;
    const auto [first, last] = *window;
    if (last < first)
        return 0;
    // The difference of two running counts: with visibility 1, 0, 1, 1 and the window 2 to 3 it is
    // 3 - 1 = 2.
    return visibleClocksCountForIndex(last) - visibleClocksCountForIndex(first - 1);
}

// The rank of the window's first clock among the visible ones. Unlike an index, a rank can still
// be used after the list changes: visibleClockFromIndex(0, rank, false) turns it back into an
// index.
qsizetype ClocksList::firstDisplayedClockCount() const {
    const auto window = displayedWindow();
    return window ? visibleClocksCountForIndex(window->first) : 1;
}

qsizetype ClocksList::lastDisplayedClockCount() const {
    const auto window = displayedWindow();
    return window ? visibleClocksCountForIndex(window->second) : m_visibleClocks;
}

// Expects the list to hold the clock at `index` already, since its visibility is read from there.
// `displayed` is the number of clocks to show apart from this one.
void ClocksList::updateDisplayedClocksOnClockAddedShowed(qsizetype index, qsizetype displayed, bool added) {
    const auto window = displayedWindow();
    if (!window)
        return;
    auto [first, last] = *window;
    if (added) {
        // An insertion at or before a window edge pushes that edge's clock one place on. Inserting
        // at 2 turns the window 2 to 4 into 3 to 5, and a visible newcomer is then taken in below
        // as the new first clock.
        if (index <= first)
            ++first;
        if (index <= last)
            ++last;
    }
    if (isVisibleAtIndex(index)) {
        if (index < first) {
            first = index;
            last = visibleClockFromIndex(index, displayed + 1, false);
        } else if (last < index) {
            first = visibleClockFromIndex(index, displayed + 1, true);
            last = index;
        }
    }
    storeDisplayedWindow(first, last);
}

// Finds the window again from its rank and size. If the edited clock lies outside, the window
// slides just far enough to begin or end with that clock, still holding `displayed` visible clocks
// where the list has them.
void ClocksList::updateDisplayedClocksOnClockEdited(qsizetype index, qsizetype displayed,
                                                    qsizetype firstDisplayedCount) {
    if (!displayedWindow())
        return;
    const qsizetype first = visibleClockFromIndex(0, firstDisplayedCount, false);
    const qsizetype last = visibleClockFromIndex(first, displayed, false);
    if (index < first)
        storeDisplayedWindow(index, visibleClockFromIndex(index, displayed, false));
    else if (last < index)
        storeDisplayedWindow(visibleClockFromIndex(index, displayed, true), index);
    else
        storeDisplayedWindow(first, last);
}

void ClocksList::updateDisplayedClocksOnClockHidden(qsizetype index, qsizetype displayed) {
    const auto window = displayedWindow();
    if (!window)
        return;
    auto [first, last] = *window;
    if (index < first || index > last)
        return;
    // The clock must be marked hidden by now, or the search would stop at `index` again and leave
    // the start where it was.
    if (index == first)
        first = visibleClockFromIndex(index, 1, false);
    last = visibleClockFromIndex(first, displayed, false);
    // Stored before the check below because displayedClocks() reads the window back from the
    // preferences. With clocks 0 to 4, window 2 to 4 and clock 3 hidden, just two remain, so the
    // start moves back to 1.
    storeDisplayedWindow(first, last);
    // Near the end of the list the window may hold fewer clocks now: it grows backwards.
    if (displayedClocks() < displayed)
        storeFirstDisplayedClock(visibleClockFromIndex(last, displayed, true));
}

void ClocksList::updateDisplayedClocksOnClocksDeleted(qsizetype firstDisplayedCount, qsizetype displayed) {
    if (!displayedWindow())
        return;
    // Indexes stored before the deletion may now point at other clocks, so the start comes from
    // its rank. A rank beyond the remaining visible clocks gives the last visible one, and the
    // window then grows backwards.
    const qsizetype first = visibleClockFromIndex(0, firstDisplayedCount, false);
    const qsizetype last = visibleClockFromIndex(first, displayed, false);
    storeDisplayedWindow(first, last);
    if (displayedClocks() < displayed)
        storeFirstDisplayedClock(visibleClockFromIndex(last, displayed, true));
}

void ClocksList::updateDisplayedClocksOnClocksRearranged(qsizetype firstDisplayedCount, qsizetype displayed) {
    if (!displayedWindow())
        return;
    const qsizetype first = visibleClockFromIndex(0, firstDisplayedCount, false);
    storeDisplayedWindow(first, visibleClockFromIndex(first, displayed, false));
}

// Shrinking drops clocks from the end; growing adds them at the end first and then at the start.
// With six visible clocks and the window 3 to 4, a palette for five moves the end to 5 and then
// the start to 1.
void ClocksList::updateDisplayedClocksOnResizePalette(qsizetype clocksShown) {
    const auto window = displayedWindow();
    if (!window)
        return;
    auto [first, last] = *window;
    qsizetype shown = displayedClocks();
    if (clocksShown < shown) {
        last = visibleClockFromIndex(first, clocksShown, false);
    } else {
        // Each step moves to a visible clock strictly inside the list, so both loops end.
        for (const qsizetype end = lastVisibleClock(); shown < clocksShown && last < end; ++shown)
            last = nextVisibleClockForIndex(last);
        for (const qsizetype start = firstVisibleClock(); shown < clocksShown && start < first; ++shown)
            first = previousVisibleClockForIndex(first);
    }
    storeDisplayedWindow(first, last);
}

void ClocksList::updateDisplayedClocksOnShowAll() {
    // For an empty list the end stored is -1, which displayedWindow() reads as no window.
    if (!rotatingInPalette())
        storeDisplayedWindow(0, m_clocks.size() - 1);
}

void ClocksList::updateDisplayedClocksOnHideOthers(qsizetype index) {
    if (!rotatingInPalette())
        storeDisplayedWindow(index, index);
}

} // namespace hrl
