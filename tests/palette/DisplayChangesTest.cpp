/*
 * Checks which screen a palette is placed on again after a display change, and when. The first
 * test runs the rule alone, replacementScreen, over a table. The second sends bursts of events to
 * a follower whose callbacks read and write local variables, and advances a manual clock to see
 * when a replacement is delivered.
 */
#include "palette/DisplayChanges.h"
#include "platform/time/ManualTimeSource.h"

#include <gtest/gtest.h>

namespace hrl {
namespace {

using namespace display_change;

// "M" is passed as the primary screen, so "M" as a result means a move to the primary, "A" means
// placing again on the same screen, and nullopt leaves the palette alone.
TEST(DisplayChanges, RuleForOneChange) {
    struct Case {
        const char* name;
        QString settled, changed;
        quint32 flags;
        bool alwaysOnPrimary;
        std::optional<QString> result;
    } cases[] = {
        {"palette had no screen", "", "B", kSetMode, false, "M"},
        {"another screen changed", "A", "B", kRemoved, false, std::nullopt},
        {"its screen removed", "A", "A", kRemoved, false, "M"},
        {"its screen disabled", "A", "A", kDisabled, false, "M"},
        {"its screen mirrored", "A", "A", kMirrored, false, "M"},
        {"kept on the primary", "A", "A", 0, true, "M"},
        {"kept on the primary, already there", "M", "M", 0, true, std::nullopt},
        {"unmirrored", "A", "A", kUnmirrored, false, "M"},
        {"mode change", "A", "A", kSetMode, false, "A"},
        {"moved", "A", "A", kMoved, false, "A"},
        {"panel changed", "A", "A", kDesktopShapeChanged, false, "A"},
        {"added", "A", "A", kAdded, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replacementScreen(c.settled, c.changed, c.flags, "M", c.alwaysOnPrimary),
                  c.result)
            << c.name;
}

TEST(DisplayChanges, OneReplacementPerBurst) {
    ScopedManualTime time{Date(100)};
    QString screen = "A";
    QStringList replaced;
    DisplayChangeFollower follower({[&screen] { return screen; }, [] { return false; },
                                    [&replaced](const QString& s) { replaced << s; }});
    follower.screenEvent("B", kSetMode); // not the palette's screen
    EXPECT_FALSE(follower.isScheduled());
    follower.screenEvent("A", kSetMode);
    follower.screenEvent("A", kRemoved);
    follower.screenEvent("A", kMoved);
    // The delay falls between 9 and 11 ms: nothing at 0.009, and one entry for the three events
    // once 0.002 more has passed.
    time.source.advance(0.009);
    EXPECT_TRUE(replaced.isEmpty());
    time.source.advance(0.002);
    EXPECT_EQ(replaced, QStringList{"A"});
    // Settled again: the palette now lives on "C".
    screen = "C";
    // From here the follower must go by "C": removing "A" no longer matters, while a change of "C"
    // does.
    follower.settle();
    follower.screenEvent("A", kRemoved);
    time.source.advance(0.1);
    EXPECT_EQ(replaced, QStringList{"A"});
    follower.screenEvent("C", kDesktopShapeChanged);
    time.source.advance(0.1);
    EXPECT_EQ(replaced, (QStringList{"A", "C"}));
}

} // namespace
} // namespace hrl
