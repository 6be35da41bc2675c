// The Clocks pane's arithmetic: check-box clicks, dragged rows, the sort box's lists, the
// format pop-ups' items and the numbers of formats after a deletion.
#include "QtPrinters.h"

#include "controls/ModifierFlags.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "panes/clocks/ClocksPaneRules.h"
#include "platform/plist/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {

// Checks the pane's rules as plain functions on values, without widgets. Clicks, drops and
// deletions are tables of independent cases, each giving an input and the full result expected.
// The sort box is different: its steps share one state, so each builds on the one before. The
// format test maps numbers to pop-up items and back. This printer sits in the type's own
// namespace, where googletest looks for it, so that a failed comparison shows readable changes.
inline void PrintTo(const VisibilityChange& c, std::ostream* os) {
    *os << "{" << c.row << " " << c.key.toStdString() << " " << c.value << "}";
}

namespace {

const QString V = field::Visible, D = field::VisibleInDock, M = field::VisibleInMenuBar;

TEST(ClocksCheckBoxClick, FollowsTheModifiersAndKeepsTheLastPaletteClock) {
    // Each entry gives the palette, Dock and menu bar boxes in that order. Here only row 0 is in
    // the palette, so its palette box must not be switched off.
    const QList<ClockVisibility> onePalette{
        {true, true, true}, {false, true, false}, {false, false, true}};
    const QList<ClockVisibility> allShown{
        {true, true, true}, {true, true, true}, {true, true, true}, {true, true, true}};
    // Row 2 already has its Dock box on, which is why the column case below lists changes for rows
    // 0 and 1 only.
    const QList<ClockVisibility> someShown{
        {true, false, false}, {false, false, false}, {true, true, false}};
    struct Case {
        const char* name;
        QList<ClockVisibility> clocks;
        QString key;
        int row;
        // The state the clicked box would take, not the state it has.
        bool value;
        quint32 modifiers;
        // Only boxes whose state really changes are listed, so the caller can store each entry
        // without comparing again.
        QList<VisibilityChange> changes;
        // The columns touched, each once, however many rows changed in them.
        QStringList affects;
        // The row the palette should bring into view, or -1 when there is none.
        qint64 index;
        PaletteUpdate update;
    } cases[] = {
        {"control-click off on the only palette clock's Dock box: Dock and menu bar only",
         onePalette,
         D,
         0,
         false,
         modifier::kControl,
         {{0, D, false}, {0, M, false}},
         {D, M},
         -1,
         PaletteUpdate::None},
        {"control-click on: the three boxes, the palette brings it into view",
         someShown,
         M,
         1,
         true,
         modifier::kControl,
         {{1, V, true}, {1, D, true}, {1, M, true}},
         {V, D, M},
         1,
         PaletteUpdate::AddedShowed},
        {"right click counts as control",
         onePalette,
         D,
         0,
         false,
         modifierFlags({}, Qt::RightButton),
         {{0, D, false}, {0, M, false}},
         {D, M},
         -1,
         PaletteUpdate::None},
        {"option-click off on row 2 hides the others and keeps row 2",
         allShown,
         V,
         2,
         false,
         modifier::kOption,
         {{0, V, false}, {1, V, false}, {3, V, false}},
         {V},
         -1,
         PaletteUpdate::HideOthers},
        {"option-click on shows every clock",
         someShown,
         V,
         1,
         true,
         modifier::kOption,
         {{1, V, true}},
         {V},
         -1,
         PaletteUpdate::ShowAll},
        {"shift-click, free of the window manager, is the option-click",
         allShown,
         V,
         2,
         false,
         modifierFlags(Qt::ShiftModifier),
         {{0, V, false}, {1, V, false}, {3, V, false}},
         {V},
         -1,
         PaletteUpdate::HideOthers},
        {"option-click on a Dock box sets the column",
         someShown,
         D,
         0,
         true,
         modifier::kOption,
         {{0, D, true}, {1, D, true}},
         {D},
         -1,
         PaletteUpdate::None},
        {"plain click on a palette box",
         someShown,
         V,
         1,
         true,
         0,
         {{1, V, true}},
         {V},
         1,
         PaletteUpdate::AddedShowed},
        {"plain click off a palette box",
         someShown,
         V,
         2,
         false,
         0,
         {{2, V, false}},
         {V},
         -1,
         PaletteUpdate::Hidden},
        {"plain click off the last palette clock changes nothing",
         onePalette,
         V,
         0,
         false,
         0,
         {},
         {},
         -1,
         PaletteUpdate::None},
        {"plain click on a tray box",
         someShown,
         M,
         0,
         true,
         0,
         {{0, M, true}},
         {M},
         -1,
         PaletteUpdate::None},
        {"Ctrl (command) is no modifier here",
         someShown,
         D,
         1,
         true,
         modifier::kCommand,
         {{1, D, true}},
         {D},
         -1,
         PaletteUpdate::None},
    };
    for (const Case& c : cases) {
        // The function changes nothing itself; it returns what to change. In the
        // last-palette-clock case both lists come back empty, so nothing is stored and the box has
        // to stay on.
        const CheckBoxClick click = checkBoxClick(c.clocks, c.key, c.row, c.value, c.modifiers);
        EXPECT_EQ(click.changes, c.changes) << c.name;
        EXPECT_EQ(click.changeAffects, c.affects) << c.name;
        EXPECT_EQ(click.index, c.index) << c.name;
        EXPECT_EQ(click.paletteUpdate, c.update) << c.name;
    }
}

TEST(ClocksDropRows, MovesTheRowsAboveTheTargetAndKeepsTheSelection) {
    struct Case {
        const char* name;
        qsizetype count;
        QList<int> dragged;
        // Rows go above this one, counted before the move. It runs from 0 to the row count; the
        // count itself means the end.
        qsizetype target;
        QList<int> selected;
        // The old row number found at each new place: {2, 3, 0, 1} puts old row 2 first.
        QList<qsizetype> order;
        // Where the moved block starts once the dragged rows are taken out: target 5 less the two
        // dragged rows above it, 1 and 3, gives 3.
        qsizetype newTarget;
        // The selected rows at their new places. The selection follows its clocks even when the
        // dragged row is not part of it: row 4 passing rows 1 and 2 moves them to 2 and 3.
        QList<int> selection;
    } cases[] = {
        {"rows 1 and 3 above row 5", 7, {1, 3}, 5, {1, 3}, {0, 2, 4, 1, 3, 5, 6}, 3, {3, 4}},
        {"unselected row 0 below row 3, row 2 selected", 5, {0}, 4, {2}, {1, 2, 3, 0, 4}, 3, {1}},
        {"to the end", 4, {0, 1}, 4, {0, 1}, {2, 3, 0, 1}, 2, {2, 3}},
        {"to the top", 4, {2, 3}, 0, {2, 3}, {2, 3, 0, 1}, 0, {0, 1}},
        {"onto its own place", 4, {1}, 1, {1}, {0, 1, 2, 3}, 1, {1}},
        {"unselected row passing two selected ones upwards",
         5,
         {4},
         1,
         {1, 2},
         {0, 4, 1, 2, 3},
         1,
         {2, 3}},
    };
    for (const Case& c : cases) {
        const RowsDrop drop = dropRows(c.count, c.dragged, c.target, c.selected);
        EXPECT_EQ(drop.order, c.order) << c.name;
        EXPECT_EQ(drop.target, c.newTarget) << c.name;
        EXPECT_EQ(drop.selection, c.selection) << c.name;
    }
}

// Builds the stored form of the sort criteria. The first pair is the primary and the second, if
// there is one, the secondary, so the order of the arguments matters.
Array sortBy(std::initializer_list<std::pair<int, bool>> entries) {
    Array a;
    for (const auto& [index, ascending] : entries)
        a << Value(Dict{{field::SortIndex, index}, {field::Ascending, ascending}});
    return a;
}

TEST(ClocksSortBox, TheSecondaryPopUpListsTheOtherCriteriaThroughASequence) {
    // A single criterion leaves the secondary pop-up hidden.
    SortBoxState s = SortBoxState::fromSortBy(sortBy({{0, false}}));
    EXPECT_EQ(s.secondaryItems, QList<int>({0, 1, 2, 3, 4})) << "hidden: all five";
    struct Step {
        const char* name;
        std::function<bool(SortBoxState&)> action;
        // What the action returns: whether the stored criteria changed. Choosing the same
        // secondary again gives false.
        bool changed;
        Array sortBy;
        QList<int> items; // the secondary pop-up while it shows; all five while hidden
        int selected;     // its selected criterion
    } steps[] = {
        {"add a secondary: the first other one, the primary's direction",
         [](SortBoxState& st) { return st.primaryPlusMinus(); },
         true,
         sortBy({{0, false}, {1, false}}),
         {1, 2, 3, 4},
         1},
        {"secondary by label",
         [](SortBoxState& st) { return st.setSecondary(4); },
         true,
         sortBy({{0, false}, {4, false}}),
         {1, 2, 3, 4},
         4},
        {"the same again changes nothing",
         [](SortBoxState& st) { return st.setSecondary(4); },
         false,
         sortBy({{0, false}, {4, false}}),
         {1, 2, 3, 4},
         4},
        {"primary by longitude: name comes back, longitude goes",
         [](SortBoxState& st) { return st.setPrimary(2); },
         true,
         sortBy({{2, false}, {4, false}}),
         {0, 1, 3, 4},
         4},
        {"primary takes the secondary's criterion: the secondary falls to the first item",
         [](SortBoxState& st) { return st.setPrimary(4); },
         true,
         sortBy({{4, false}, {0, false}}),
         {0, 1, 2, 3},
         0},
        {"secondary ascending",
         [](SortBoxState& st) { return st.setSecondaryAscending(true); },
         true,
         sortBy({{4, false}, {0, true}}),
         {0, 1, 2, 3},
         0},
        {"remove the primary: the secondary is the only one, with its own direction",
         [](SortBoxState& st) { return st.primaryPlusMinus(); },
         true,
         sortBy({{0, true}}),
         {0, 1, 2, 3, 4},
         0},
        {"add again, then remove the secondary",
         [](SortBoxState& st) {
             // Brings the secondary back so that there is one to remove. Its result is ignored
             // because the first step has already checked adding.
             st.primaryPlusMinus();
             return st.removeSecondary();
         },
         true,
         sortBy({{0, true}}),
         {0, 1, 2, 3, 4},
         1},
    };
    for (const Step& step : steps) {
        // The action runs first and changes s; the lines below look at the state it leaves.
        EXPECT_EQ(step.action(s), step.changed) << step.name;
        EXPECT_EQ(s.sortBy, step.sortBy) << step.name;
        EXPECT_EQ(s.secondaryItems, step.items) << step.name;
        // Without a secondary its selected criterion has no meaning and is not compared, so the
        // numbers given in the last two steps go unchecked.
        if (s.hasSecondary()) {
            EXPECT_EQ(s.secondaryTag, step.selected) << step.name;
            EXPECT_FALSE(s.secondaryItems.contains(s.primary())) << step.name;
        }
    }
    // A stored pair lists the others with the stored secondary selected.
    const SortBoxState two = SortBoxState::fromSortBy(sortBy({{3, true}, {1, false}}));
    EXPECT_EQ(two.secondaryItems, QList<int>({0, 1, 2, 4}));
    // This is a position in the list, not a criterion. Criterion 1 is at position 1 here because
    // only 3 is missing, and that comes after it.
    EXPECT_EQ(two.secondarySelectedItem(), 1);
}

TEST(ClocksFormatNumbers, FollowDeletionsLargestFirst) {
    struct Case {
        const char* name;
        // Format numbers start at 1, and 0 is the system format.
        qint64 value;
        // Deleted formats are given by position from 0, so position 2 is format number 3.
        Array deleted;
        qint64 expected;
    } cases[] = {
        {"its own format goes: system", 3, {2}, 0},  {"a format before it: one less", 5, {2}, 4},
        {"a format after it: unchanged", 2, {4}, 2}, {"system stays system", 0, {0, 1}, 0},
        {"two deletions around it", 4, {5, 1}, 3},   {"the same in the other order", 4, {1, 5}, 3},
        {"duplicates count once", 4, {1, 1}, 3},     {"its own and one before it", 3, {0, 2}, 0},
    };
    // Largest first matters. With value 3 and deletions 0 and 2, taking 2 first finds the format
    // itself and gives 0. Taking 0 first would lower the value to 2, and position 2 would then no
    // longer match it.
    for (const Case& c : cases)
        EXPECT_EQ(renumberedFormatValue(c.value, descendingUnique(c.deleted)), c.expected)
            << c.name;
}

TEST(ClocksFormatItems, RoundTripWhereNameOrderDiffersFromStoredOrder) {
    // The preferences live in a temporary directory, so the test neither reads nor changes the
    // user's own.
    QTemporaryDir dir;
    UserDefaults defaults{"com.vellora.Horalith4", dir.path()};
    HRLPreferences prefs{defaults};
    // Stored order Zulu, Alpha, Mike; name order Alpha, Mike, Zulu.
    Array formats;
    // The index is the size before the append, so it equals the stored position: Zulu 0, Alpha 1,
    // Mike 2.
    for (const char* name : {"Zulu", "Alpha", "Mike"})
        formats << Value(Dict{{field::Name, name}, {field::Index, formats.size()}});
    const DateAndTimeFormats list = DateAndTimeFormats::initWithDateFormats(formats, prefs);
    // Item 0 is the system format and the named ones start at item 2: Alpha 2, Mike 3, Zulu 4. The
    // numbers passed in follow the stored order, so number 1 is Zulu.
    EXPECT_EQ(timeFormatItem(0, &list), 0);
    EXPECT_EQ(timeFormatItem(1, &list), 4) << "Zulu is last by name";
    EXPECT_EQ(timeFormatItem(2, &list), 2) << "Alpha is first by name";
    // In the date pop-up the named formats start at item 5. Number 3 is Mike, second by name,
    // hence 6.
    EXPECT_EQ(dateFormatItem(3, &list), std::optional<int>(6));
    // Number 0 has no single item in the date pop-up, so the result is empty rather than 0.
    EXPECT_EQ(dateFormatItem(0, &list), std::nullopt);
    for (qint64 v = 0; v <= 3; ++v) {
        EXPECT_EQ(timeFormatValue(timeFormatItem(v, &list), &list), v);
        // Number 0 has to be skipped here, because its empty optional must not be dereferenced.
        if (v > 0) {
            EXPECT_EQ(dateFormatValue(*dateFormatItem(v, &list), &list), v);
        }
    }
    EXPECT_EQ(timeFormatItem(9, &list), 0) << "a number beyond the list is the system format";
    // Without a list no item can name a format, so the result is the system format.
    EXPECT_EQ(timeFormatValue(3, nullptr), 0);
}

} // namespace
} // namespace hrl
