/*
 * Checks the position arithmetic of a ClocksList: visible counts, steps from one visible clock to
 * another, the window of clocks displayed in the palette, and values read per clock. The larger
 * tests are tables whose rows give a pattern of visible (1) and hidden (0) clocks, a call to make
 * and the expected positions; one loop builds a fresh list for each row. The window is not part of
 * the list but two preferences, first and last position, which the update methods rewrite. A first
 * position of -1 stands for the whole list.
 */
#include "ClocksListFixture.h"

#include "platform/plist/Color.h"

#include <functional>

using namespace hrl;
using namespace hrl::test;

namespace {

class ClocksList_ : public ClocksListFixture {};

} // namespace

TEST_F(ClocksList_, CountsFollowEveryEdit) {
    // The pattern sets only the plain visible flag. The Dock and menu bar flags are separate and
    // start out set, hence 2 visible clocks but 3 in the Dock.
    auto list = make(clocksVisible("101"));
    EXPECT_EQ(list->visibleClocks(), 2);
    EXPECT_EQ(list->visibleClocksInDock(), 3);
    list->addClock(withField(zoneClock("x", 0, 0), field::VisibleInMenuBar, false));
    // Inserting at 0 moves the others down, so position 1 below is the first clock of the pattern.
    // It is taken out of the Dock and then removed.
    list->insertClock(withField(zoneClock("y", 0, 0), field::Visible, false), 0);
    EXPECT_EQ(list->numClocks(), 5);
    EXPECT_EQ(list->visibleClocks(), 3);
    EXPECT_EQ(list->visibleClocksInMenuBar(), 4);
    list->replaceClockAtIndex(1, withField(list->clockAtIndex(1), field::VisibleInDock, false));
    EXPECT_EQ(list->visibleClocksInDock(), 4);
    list->removeClockAtIndex(1);
    EXPECT_EQ(list->visibleClocks(), 2);
    // The removed clock was visible but no longer in the Dock, so the visible count falls from 3
    // to 2 while the Dock count stays at 4.
    EXPECT_EQ(list->visibleClocksInDock(), 4);

    // A visibility switch recounts at once and leaves the stored clocks alone.
    const Array stored = storedClocks();
    list->setIsVisible(false, 0, field::VisibleInDock);
    EXPECT_EQ(list->visibleClocksInDock(), 3);
    EXPECT_FALSE(list->isVisibleInDockAtIndex(0));
    EXPECT_EQ(storedClocks(), stored);
    // Saving is a separate step after setIsVisible(), unlike the edits above. Without this call
    // the settings would keep the old flag.
    list->saveClocks();
    EXPECT_EQ(storedClocks().at(0)[field::VisibleInDock], Value(false));
    EXPECT_EQ(list->indexOfClock(list->clockAtIndex(2)), 2);
    EXPECT_EQ(list->indexOfClock(Dict{{"City", "nowhere"}}), -1);
}

TEST_F(ClocksList_, Navigation) {
    // Next and previous steps start beside the given position and wrap, so the only visible clock
    // of "010" leads back to itself. With no visible clock, firstVisibleClock() ends at the last
    // position and lastVisibleClock() at 0, while the steps give -1. visibleClockFromIndex()
    // counts the given position if it is visible, towards the top when its last argument is true,
    // and stops at the last visible clock it meets: in "01110", 2 from position 0 gives 2, and 9
    // upwards from 4 gives 1.
    struct Case {
        const char* visible;
        std::function<qsizetype(const ClocksList&)> ask;
        qsizetype expected;
    } cases[] = {
        {"010", [](auto& l) { return l.firstVisibleClock(); }, 1},
        {"010", [](auto& l) { return l.lastVisibleClock(); }, 1},
        {"010", [](auto& l) { return l.nextVisibleClockForIndex(1); }, 1},
        {"010", [](auto& l) { return l.previousVisibleClockForIndex(1); }, 1},
        {"010", [](auto& l) { return l.visibleClocksCountForIndex(2); }, 1},
        {"010", [](auto& l) { return l.visibleClocksCountForIndex(-1); }, 0},
        {"000", [](auto& l) { return l.firstVisibleClock(); }, 2},
        {"000", [](auto& l) { return l.lastVisibleClock(); }, 0},
        // No clock has the flag: one turn round the list, then "none".
        {"000", [](auto& l) { return l.nextVisibleClockForIndex(0); }, -1},
        {"000", [](auto& l) { return l.previousVisibleClockForIndex(2); }, -1},
        {"10010", [](auto& l) { return l.nextVisibleClockForIndex(3); }, 0},
        {"10010", [](auto& l) { return l.previousVisibleClockForIndex(0); }, 3},
        {"10010", [](auto& l) { return l.nextVisibleClockForIndex(-1); }, 0},
        {"10010", [](auto& l) { return l.nextVisibleClockInDockForIndex(4); }, 0},
        {"10010", [](auto& l) { return l.nextVisibleClockInMenuBarForIndex(1); }, 2},
        {"11111", [](auto& l) { return l.visibleClockFromIndex(2, 3, false); }, 4},
        {"11111", [](auto& l) { return l.visibleClockFromIndex(3, 3, false); }, 4},
        {"11111", [](auto& l) { return l.visibleClockFromIndex(2, 3, true); }, 0},
        {"11111", [](auto& l) { return l.visibleClockFromIndex(1, 3, true); }, 0},
        {"01110", [](auto& l) { return l.visibleClockFromIndex(0, 2, false); }, 2},
        {"01110", [](auto& l) { return l.visibleClockFromIndex(4, 3, true); }, 1},
        {"01110", [](auto& l) { return l.visibleClockFromIndex(4, 9, true); }, 1},
        {"11111", [](auto& l) { return l.visibleClockFromIndex(99, 1, true); }, 4},
        // An empty list has no position at all (nothing wraps to a huge unsigned one).
        {"", [](auto& l) { return l.firstVisibleClock(); }, -1},
        {"", [](auto& l) { return l.lastVisibleClock(); }, -1},
        {"", [](auto& l) { return l.nextVisibleClockForIndex(0); }, -1},
        {"", [](auto& l) { return l.previousVisibleClockForIndex(0); }, -1},
        {"", [](auto& l) { return l.visibleClockFromIndex(0, 1, false); }, -1},
        {"", [](auto& l) { return l.visibleClocksCountForIndex(5); }, 0},
        {"", [](auto& l) { return l.displayedClocks(); }, 0},
    };
    for (const Case& c : cases) {
        auto list = make(clocksVisible(c.visible));
        // Dock and menu-bar flags: every other clock from the first.
        for (qsizetype i = 1; i < list->numClocks(); i += 2) {
            // Gives these two flags a pattern of their own. For "10010", the next menu bar clock
            // after 1 is 2, while a search that read the plain visible flag would answer 3.
            list->setIsVisible(false, i, field::VisibleInDock);
            list->setIsVisible(false, i, field::VisibleInMenuBar);
        }
        EXPECT_EQ(c.ask(*list), c.expected) << c.visible;
    }
}

TEST_F(ClocksList_, DisplayedWindowUpdates) {
    const Dict shown = zoneClock("new", 0, 0);
    const Dict hidden = withField(shown, field::Visible, false);
    // The 3 passed by the add, show and hide rows is the number of clocks displayed before the
    // change. Adding or showing a visible clock next to the window makes room for one more: 2 to 4
    // becomes 1 to 4 or 2 to 5. Hiding keeps the number, taking clocks from after the window or,
    // at the end of the list, from before it.
    struct Case {
        const char* what;
        const char* visible;
        // Positions in the list, both inclusive, with hidden clocks between them counted as
        // positions but not as displayed.
        qint64 first, last;
        // Changes the list first and the window second, since the update methods work on the flags
        // and order as they are after the edit.
        std::function<void(ClocksList&)> change;
        qint64 expectedFirst, expectedLast;
    } cases[] = {
        {"hidden clock added before the window shifts it", "111111", 2, 4,
         [&](ClocksList& l) { l.insertClock(hidden, 1); l.updateDisplayedClocksOnClockAddedShowed(1, 3, true); }, 3, 5},
        {"visible clock added before the window leads it", "111111", 2, 4,
         [&](ClocksList& l) { l.insertClock(shown, 1); l.updateDisplayedClocksOnClockAddedShowed(1, 3, true); }, 1, 4},
        {"visible clock added at the end", "111111", 3, 5,
         [&](ClocksList& l) { l.addClock(shown); l.updateDisplayedClocksOnClockAddedShowed(6, 3, true); }, 3, 6},
        {"clock shown after the window", "111110", 2, 4,
         [](ClocksList& l) { l.setIsVisible(true, 5, field::Visible); l.updateDisplayedClocksOnClockAddedShowed(5, 3, false); }, 2, 5},
        {"hidden at the end of the list: the window grows backwards", "111111", 3, 5,
         [](ClocksList& l) { l.setIsVisible(false, 5, field::Visible); l.updateDisplayedClocksOnClockHidden(5, 3); }, 2, 4},
        {"first displayed clock hidden", "111111", 1, 3,
         [](ClocksList& l) { l.setIsVisible(false, 1, field::Visible); l.updateDisplayedClocksOnClockHidden(1, 3); }, 2, 4},
        {"hidden outside the window", "111111", 1, 3,
         [](ClocksList& l) { l.setIsVisible(false, 5, field::Visible); l.updateDisplayedClocksOnClockHidden(5, 3); }, 1, 3},
        {"deleted at the end of the list", "111111", 3, 5,
         [](ClocksList& l) {
             // Both counts must be read before the removal, while window and list still match.
             // Here they are 4 and 3. Afterwards the fourth visible clock is at position 3 with
             // only one more behind it, so the window moves back to 2 to keep three.
             const qsizetype c = l.firstDisplayedClockCount(), n = l.displayedClocks();
             l.removeClockAtIndex(5);
             l.updateDisplayedClocksOnClocksDeleted(c, n);
         }, 2, 4},
        {"deleted before the window", "111111", 2, 4,
         [](ClocksList& l) {
             // The counts are 3 and 3. With clock 0 gone, the third visible clock is again at
             // position 2, so the numbers stay and the contents move on by one.
             const qsizetype c = l.firstDisplayedClockCount(), n = l.displayedClocks();
             l.removeClockAtIndex(0);
             l.updateDisplayedClocksOnClocksDeleted(c, n);
         }, 2, 4},
        {"rearranged: same distance from the top in visible clocks", "110111", 3, 5,
         [](ClocksList& l) {
             const qsizetype c = l.firstDisplayedClockCount(), n = l.displayedClocks();
             // A copy, because the reference returned by clockAtIndex() could not be relied on
             // after the removal.
             const Dict moved = l.clockAtIndex(2);
             l.removeClockAtIndex(2);
             l.addClock(moved);
             // The window began at position 3, the third visible clock of "110111". With the
             // hidden clock moved to the end, the third visible one is at 2, so 3 to 5 becomes 2
             // to 4.
             l.updateDisplayedClocksOnClocksRearranged(c, n);
         }, 2, 4},
        {"edited clock moved to the top", "111111", 2, 4,
         [](ClocksList& l) { l.updateDisplayedClocksOnClockEdited(0, 3, 3); }, 0, 2},
        {"edited clock moved to the end", "111111", 2, 4,
         [](ClocksList& l) { l.updateDisplayedClocksOnClockEdited(5, 3, 3); }, 3, 5},
        {"edited clock inside the window", "111111", 2, 4,
         [](ClocksList& l) { l.updateDisplayedClocksOnClockEdited(3, 3, 3); }, 2, 4},
        {"palette shrunk", "11111111", 2, 5, [](ClocksList& l) { l.updateDisplayedClocksOnResizePalette(2); }, 2, 3},
        {"palette grown", "11111111", 2, 5, [](ClocksList& l) { l.updateDisplayedClocksOnResizePalette(6); }, 2, 7},
        {"palette grown past the end", "11111111", 2, 5, [](ClocksList& l) { l.updateDisplayedClocksOnResizePalette(8); }, 0, 7},
        {"palette grown beyond the list", "11111111", 2, 5, [](ClocksList& l) { l.updateDisplayedClocksOnResizePalette(20); }, 0, 7},
        {"palette grown over hidden clocks", "101101", 2, 3, [](ClocksList& l) { l.updateDisplayedClocksOnResizePalette(4); }, 0, 5},
        {"show all", "101101", 2, 3, [](ClocksList& l) { l.updateDisplayedClocksOnShowAll(); }, 0, 5},
        {"show all from the whole list", "101101", -1, -1, [](ClocksList& l) { l.updateDisplayedClocksOnShowAll(); }, 0, 5},
        {"hide others", "101101", -1, -1, [](ClocksList& l) { l.updateDisplayedClocksOnHideOthers(3); }, 3, 3},
    };
    for (const Case& c : cases) {
        auto list = make(clocksVisible(c.visible));
        // Set after the list is made, because creation can drop a window that no longer fits. It
        // also replaces the window the previous row left in the shared preferences.
        setWindow(c.first, c.last);
        c.change(*list);
        EXPECT_EQ(window(), std::pair(c.expectedFirst, c.expectedLast)) << c.what;
    }
}

TEST_F(ClocksList_, DisplayedCounts) {
    auto list = make(clocksVisible("1101101"));
    setWindow(3, 5);
    EXPECT_EQ(list->displayedClocks(), 2);
    // Visible clocks are counted from the top up to and including the window's edge. Positions 0,
    // 1 and 3 make 3 for the first edge, and 4 joins them before the last edge at 5.
    EXPECT_EQ(list->firstDisplayedClockCount(), 3);
    EXPECT_EQ(list->lastDisplayedClockCount(), 4);
    // A reversed window displays nothing.
    setWindow(5, 3);
    EXPECT_EQ(list->displayedClocks(), 0);
    // A first position of -1 means the whole list, whatever the last one says: all 5 visible
    // clocks count, not just those up to 3.
    setWindow(-1, 3);
    EXPECT_EQ(list->displayedClocks(), 5);
    EXPECT_EQ(list->firstDisplayedClockCount(), 1);
    EXPECT_EQ(list->lastDisplayedClockCount(), 5);
}

// With the whole list shown (-1), or while the palette rotates, the window is left alone.
TEST_F(ClocksList_, WindowLeftAloneWhenNotInUse) {
    // Show all and hide others are not in this table, since they do set a window when the whole
    // list is shown. They join in only for the rotation check at the end.
    const std::function<void(ClocksList&)> updates[] = {
        [](ClocksList& l) { l.updateDisplayedClocksOnClockAddedShowed(0, 3, true); },
        [](ClocksList& l) { l.updateDisplayedClocksOnClockEdited(0, 3, 1); },
        [](ClocksList& l) { l.updateDisplayedClocksOnClockHidden(2, 3); },
        [](ClocksList& l) { l.updateDisplayedClocksOnClocksDeleted(1, 3); },
        [](ClocksList& l) { l.updateDisplayedClocksOnClocksRearranged(1, 3); },
        [](ClocksList& l) { l.updateDisplayedClocksOnResizePalette(1); },
    };
    // One list serves all the updates, because none of them changes the clocks and the window is
    // set anew before each.
    auto list = make(clocksVisible("11111"));
    for (const auto& update : updates) {
        setWindow(-1, -1);
        update(*list);
        EXPECT_EQ(window(), std::pair(qint64(-1), qint64(-1)));
        EXPECT_EQ(list->displayedClocks(), list->visibleClocks());
    }
    prefs.setBool(key::RotateClocksInPalette, true);
    for (const auto& update : updates) {
        setWindow(1, 2);
        update(*list);
        EXPECT_EQ(window(), std::pair(qint64(1), qint64(2)));
    }
    list->updateDisplayedClocksOnShowAll();
    list->updateDisplayedClocksOnHideOthers(4);
    EXPECT_EQ(window(), std::pair(qint64(1), qint64(2)));
    // While rotating, the counts ignore the stored window of 1 to 2 and treat the whole list as
    // displayed.
    EXPECT_EQ(list->firstDisplayedClockCount(), 1);
    EXPECT_EQ(list->displayedClocks(), 5);
}

TEST_F(ClocksList_, StaleWindowDroppedAtCreation) {
    // Positions 3 and 4 exist in "11100" but are both hidden, so this window would display
    // nothing. The window of 1 to 2 below also ends on a hidden clock, yet still has a visible one
    // and is kept.
    setWindow(3, 4);
    make(clocksVisible("11100"));
    // Null shows that the key was removed, which a plain integer read could not tell from a stored
    // number.
    EXPECT_TRUE(defaults.persistentValueForKey(key::FirstDisplayedClock).isNull());
    EXPECT_TRUE(defaults.persistentValueForKey(key::LastDisplayedClock).isNull());

    setWindow(1, 2);
    make(clocksVisible("11100"));
    EXPECT_EQ(window(), std::pair(qint64(1), qint64(2)));
    setWindow(0, 9); // kept while rotating: the palette shows one clock then
    prefs.setBool(key::RotateClocksInPalette, true);
    make(clocksVisible("11100"));
    EXPECT_EQ(window(), std::pair(qint64(0), qint64(9)));
}

TEST_F(ClocksList_, PerClockValues) {
    Dict paris = cityClock("Paris", 0, 2.35, 3600, kEURule);
    Dict zone = withField(zoneClock("CET", 0, 3600), field::HasDST, true);
    auto list = make({withField(paris, field::HasDST, true), zone, withField(zone, field::Label, 2),
                      withField(zone, field::Label, 11), withField(zone, field::Label, 1)});
    // Made on 15 January, the list has refreshed "HasDST" to winter.
    EXPECT_EQ(list->gmtDeltaAtIndex(0), 3600);
    // Replacing a clock takes the flag as given, without the refresh done at creation. The offset
    // is then 3600 plus one hour of daylight saving time.
    list->replaceClockAtIndex(0, withField(paris, field::HasDST, true));
    EXPECT_EQ(list->gmtDeltaAtIndex(0), 7200);
    list->replaceClockAtIndex(1, zone);
    EXPECT_EQ(list->gmtDeltaAtIndex(1), 3600); // a zone clock has no DST offset

    Array labels = prefs.arrayForKey(key::Labels);
    // The lines below write to the first two labels, so the test has to stop here if the defaults
    // hold fewer.
    ASSERT_GE(labels.size(), 2);
    const RGBA red{1, 0, 0, 1};
    // A clock stores its label as position plus one: label 2 reads the entry at 1, and label 1 the
    // entry at 0.
    labels[1] = withValue(labels[1].dict(), field::Color, Value::fromData(encodeColor(red)));
    labels[0] = withValue(labels[0].dict(), field::Color, Value::fromData("not a colour"));
    // The list was made before this change, so the colours expected below show that labels are
    // looked up in the preferences at each call.
    prefs.setArray(key::Labels, labels);
    EXPECT_EQ(list->labelColorAtIndex(1), std::nullopt);
    EXPECT_EQ(list->labelColorAtIndex(2), red);
    EXPECT_EQ(list->labelColorAtIndex(3), std::nullopt); // no label 11
    EXPECT_EQ(list->labelColorAtIndex(4), std::nullopt); // undecodable data: no colour

    // Only the offset is switched on, so the two methods with "Offset" in their names must say yes
    // and their counterparts no.
    list->replaceClockAtIndex(1, withField(zone, field::ShowOffset, true));
    EXPECT_TRUE(list->showDateOrWeekdayOrOffsetAtIndex(1));
    EXPECT_FALSE(list->showDateOrWeekdayAtIndex(1));
    EXPECT_TRUE(list->showDateOrWeekdayOrDateChangeOrOffsetAtIndex(1));
    EXPECT_FALSE(list->showDateOrWeekdayOrDateChangeAtIndex(1));
}
