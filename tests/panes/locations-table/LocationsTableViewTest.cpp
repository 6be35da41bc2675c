// The locations table: its order, header clicks, moved and sized columns, type-select, the
// controller callbacks and the saved state.
#include "../LocationsFixture.h"
#include "PrivateBus.h"

#include "controls/tables/PopupTableHeaderCell.h"
#include "controls/tables/PopupTableHeaderView.h"
#include "controls/tables/VLFocusDrawer.h"
#include "panes/locations-table/EmbeddedLocationsTableView.h"
#include "panes/locations-table/LocationsOrdering.h"
#include "panes/locations-table/LocationsTableState.h"
#include "panes/locations-table/LocationsTableView.h"
#include "panes/locations-table/LocationsTableViewController.h"
#include "platform/bundles/Bundle.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace hrl {
namespace {

using test::cityRecord;
using test::zoneRecord;

// One fake for three roles. It counts the save requests and keeps each double-clicked row,
// together with the selection as it stood inside the callback.
struct Recorder : LocationsTableViewController, LocationsTableSaving, LocationsTableDoubleClick {
    void saveLocationsTable(LocationsTableView&) override { ++saves; }
    void doubleClickedRow(int row, LocationsTableView& table) override {
        clicked << row;
        // Read during the callback, so a test can tell whether the selection was already narrowed
        // when the controller was told.
        selectedThen = table.selectedRowList();
    }
    int saves = 0;
    QList<int> clicked, selectedThen;
};

// Takes on the optional header roles as well. Only the City column is togglable while both columns
// are truncable, so the two header cells can be told apart.
struct Toggling : LocationsTableViewController,
                  LocationsTablePopUpMenus,
                  ColumnToggleController,
                  LocationsTableTruncation {
    QMenu* popUpMenuForColumn(const QString&, LocationsTableView&) override { return &menu; }
    bool columnIsTogglable(const QString& id) const override { return id == column::kCity; }
    bool columnIsTruncable(const QString&) const override { return true; }
    QMenu menu;
};

class LocationsTable : public test::LocationsTest {
protected:
    // The records go into the preferences first, because the table reads them from there by key.
    // Calling it again on the same table changes the records, the sort key and the direction in
    // one step.
    void show(const Array& cities, const QString& primary = QStringLiteral("City"),
              bool ascending = true) {
        prefs.setArray(key::Cities, cities);
        // The secondary key is the column that is not primary: "City" pairs with "Country", and
        // any other primary key with "City".
        table.setContents(key::Cities, primary, primary == "City" ? "Country" : "City", ascending);
        table.reloadData();
    }
    // Gives each row as "City/Index" in table order. The Index keeps records with equal names
    // apart, as with "Paris/1" and "Paris/4".
    QStringList names() const {
        QStringList out;
        for (const Value& v : table.locations())
            out << QStringLiteral("%1/%2").arg(v["City"].string()).arg(v["Index"].integerValue());
        return out;
    }
    // Sends a key press with key code 0, so only the text says what was typed. The event's
    // timestamp is in milliseconds (10.5 seconds becomes 10500), which lets a test set the pauses
    // between keys without waiting.
    void type(const QString& text, double seconds) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        key.setTimestamp(quint64(seconds * 1000));
        QApplication::sendEvent(&table, &key);
    }
    LocationsTableView table;
};

TEST_F(LocationsTable, SortsByLocalizedNameThenOtherColumnThenIndexBothWays) {
    // Three records share the city, and two of those share the country too, so every level of the
    // order is needed: Lyon before Paris, then Canada before France, then Index 1 before 4.
    const Array cities{cityRecord("Paris", "France", 4), cityRecord("Paris", "France", 1),
                       cityRecord("Paris", "Canada", 7), cityRecord("Lyon", "France", 2)};
    show(cities);
    EXPECT_EQ(names(), QStringList({"Lyon/2", "Paris/7", "Paris/1", "Paris/4"}));
    show(cities, "City", false);
    // Descending is the exact reverse, with the Index tie-break reversed as well: Paris/4 now
    // precedes Paris/1.
    EXPECT_EQ(names(), QStringList({"Paris/4", "Paris/1", "Paris/7", "Lyon/2"}));
    // Both are Paris, France, so the Index decides. Going down, 4 comes before 1, and -1 says that
    // the first argument comes first.
    EXPECT_EQ(
        HRLCompareLocationsDescending(cities[0].dict(), cities[1].dict(), {"City", "Country"}), -1);
    EXPECT_EQ(HRLCompareLocationsAscending(cities[0].dict(), cities[0].dict(), {"City", "Country"}),
              0);

    // Through the German names "Algiers" is "Algier", before a name missing from the table,
    // which sorts as stored.
    Bundle german(Bundle::mainBundle().bundlePath());
    // German is asked for first, with English behind it.
    german.setPreferredLanguages({"de", "en"});
    const Array two{cityRecord("Algiers", "", 0), cityRecord("Algiera", "", 1)};
    show(two);
    // Compared as stored, the names differ at their last letter, and "a" sorts before "s".
    EXPECT_EQ(names(), QStringList({"Algiera/1", "Algiers/0"}));
    // The sort reads names through this global bundle, so the table has to be shown again after
    // the change. "Algier" is a prefix of "Algiera" and therefore moves to the front.
    gLocationsBundle = &german;
    show(two);
    EXPECT_EQ(names(), QStringList({"Algiers/0", "Algiera/1"}));
    // The cells show the translated name too, and a name without a translation appears as stored.
    EXPECT_EQ(table.model()->index(0, 0).data().toString(), "Algier");
    EXPECT_EQ(table.model()->index(1, 0).data().toString(), "Algiera");
}

TEST_F(LocationsTable, RowsAreTheRecordsStoredWhenTheTableWasLastReadEvenIfSortedLater) {
    show({cityRecord("Paris", "France", 0), cityRecord("Berlin", "Germany", 1)});
    // Nothing has read a row yet: records stored now are not the table's until it reads again.
    prefs.setArray(key::Cities, {cityRecord("Rome", "Italy", 5)});
    // Two rows, although the preferences now hold one record: the table still counts what it read
    // at its last reload.
    EXPECT_EQ(table.model()->rowCount(), 2);
    EXPECT_EQ(names(), QStringList({"Berlin/1", "Paris/0"}));
    // Asked again because reading the names made the table sort, and sorting must not fetch the
    // newly stored record.
    EXPECT_EQ(table.model()->rowCount(), 2);

    show({cityRecord("Paris", "France", 0), cityRecord("Berlin", "Germany", 1)}, "City", false);
    table.selectRows({1});
    EXPECT_EQ(table.selectedRowList(), QList<int>({1}));
    EXPECT_EQ(table.indexForLocationInRow(1), 1) << "descending: Berlin last";
    // The preferences hold the same two records here, so reading them again must bring back the
    // same descending order.
    table.synchronizeLocations();
    EXPECT_EQ(names(), QStringList({"Paris/0", "Berlin/1"}));
}

TEST_F(LocationsTable, HeaderClicksResortAndKeepTheSelectedRecords) {
    Recorder recorder;
    show({cityRecord("Paris", "France", 0), cityRecord("Berlin", "Germany", 1),
          cityRecord("Austin", "USA", 2)});
    table.setController(&recorder);
    table.selectRows({0, 2}); // Austin, Paris
    // Emitting the signal stands in for a mouse click. City is already the primary key, so the
    // click only flips the direction.
    Q_EMIT table.horizontalHeader()->sectionClicked(0);
    EXPECT_FALSE(table.isAscending());
    EXPECT_EQ(names(), QStringList({"Paris/0", "Berlin/1", "Austin/2"}));
    // Austin went from row 0 to row 2 and Paris from row 2 to row 0, so the sorted list of
    // selected rows reads the same as before.
    EXPECT_EQ(table.selectedRowList(), QList<int>({0, 2}));

    table.selectRows({1}); // Berlin
    // A click on the other column makes it primary, moves the old primary key to second place and
    // leaves the direction alone. Descending by country gives USA, Germany, France, which keeps
    // Berlin in row 1.
    Q_EMIT table.horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(table.primarySortKey(), "Country");
    EXPECT_EQ(table.secondarySortKey(), "City");
    EXPECT_FALSE(table.isAscending());
    EXPECT_EQ(names(), QStringList({"Austin/2", "Berlin/1", "Paris/0"}));
    EXPECT_EQ(table.selectedRowList(), QList<int>({1}));
    EXPECT_EQ(table.highlightedColumn(), 1);
    EXPECT_EQ(table.horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(table.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // One save for each of the two clicks. Setting the controller and selecting rows ask for none.
    EXPECT_EQ(recorder.saves, 2);
}

TEST_F(LocationsTable, TypeSelectFollowsTheNameOrderInEitherDirection) {
    show({cityRecord("Amsterdam", "", 0), cityRecord("Paris", "", 1), cityRecord("Parma", "", 2),
          cityRecord("Pasadena", "", 3), cityRecord("Zurich", "", 4)},
         "City", false);
    // Descending, the rows are Zurich 0, Pasadena 1, Parma 2, Paris 3 and Amsterdam 4. The keys
    // come 0.4 s apart and join into "par", and the first name from there in alphabetical order is
    // Paris, because "i" precedes "m".
    type("p", 10.0);
    type("a", 10.4);
    type("r", 10.8);
    EXPECT_EQ(table.selectedRowList(), QList<int>({3})) << "Paris, in a table sorted Z to A";
    type("p", 12.3); // 1.5 s later: "p" alone
    // Had the pause not dropped the earlier letters, "parp" would lead past Paris and Parma to
    // Pasadena in row 1.
    EXPECT_EQ(table.selectedRowList(), QList<int>({3}));
    type("z", 14.0);
    type("z", 14.2); // past every name: the greatest, row 0 when descending
    EXPECT_EQ(table.selectedRowList(), QList<int>({0}));
    // Stores the rows back in their descending order and sorts them upwards, so Zurich is now the
    // last row, 4.
    show(table.locations(), "City", true);
    type("z", 20.0);
    type("z", 20.1);
    EXPECT_EQ(table.selectedRowList(), QList<int>({4}));

    // An empty table selects nothing; a Delete nobody handles reaches the table's own keys.
    show({});
    type("p", 30.0);
    EXPECT_TRUE(table.selectedRowList().isEmpty());
    // The event carries the character 127 as its text, so a text that is not empty does not by
    // itself make a key part of type-select.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)));
    QApplication::sendEvent(&table, &del);
    EXPECT_FALSE(del.isAccepted());
}

TEST_F(LocationsTable, ColumnsMoveOnceAndKeepTheirWidthWithinBounds) {
    Recorder recorder;
    table.resize(400, 300);
    show({cityRecord("Paris", "France", 0)});
    table.horizontalHeader()->resizeSection(0, 150);
    table.horizontalHeader()->resizeSection(1, 150);
    // Asks for the switched order and a width of 20 for the column that comes first. That is below
    // the lower bound, so fitting the columns raises it to 50.
    table.switchColumns(true, 20.0);
    EXPECT_TRUE(table.isSwitched());
    // Takes a position on the screen and answers with the column's own number, which stays the
    // same when columns move. The header's sectionSize() takes that column number, not the
    // position.
    EXPECT_EQ(table.columnAtPosition(0), 1);
    table.adjustColumns();
    EXPECT_EQ(table.horizontalHeader()->sectionSize(1), 50) << "the column now first";
    // No value for the order leaves it as it is, and only the width changes. 1000 is more than the
    // table has, so the width stops where 50 remain for the other column.
    table.switchColumns(std::nullopt, 1000.0);
    table.adjustColumns();
    EXPECT_EQ(table.horizontalHeader()->sectionSize(1), table.viewport()->width() - 50)
        << "the two less 50";
    // An already switched table stays switched, so false does not mean moving back. Only the drag
    // further down undoes the switch.
    table.switchColumns(false, std::nullopt);
    EXPECT_TRUE(table.isSwitched()) << "NO moves nothing";

    // Re-sorting and re-reading keep the columns where they are and as wide.
    const int width = table.horizontalHeader()->sectionSize(1);
    Q_EMIT table.horizontalHeader()->sectionClicked(0);
    table.synchronizeLocations();
    EXPECT_EQ(table.columnAtPosition(0), 1);
    EXPECT_EQ(table.horizontalHeader()->sectionSize(1), width);

    // Set only now, so that the saves counted below come from the drag and not from the steps
    // before it.
    table.setController(&recorder);
    // moveSection() takes positions: the column at position 1, which is column 0, returns to the
    // front.
    table.horizontalHeader()->moveSection(1, 0); // dragged back
    EXPECT_FALSE(table.isSwitched());
    EXPECT_GE(recorder.saves, 1);
}

// The kept width is fitted to the table's own size, not to a layout's guess made before the
// window is shown; the table's fitting is no change of the user's and saves nothing.
TEST_F(LocationsTable, AKeptWidthWaitsForTheShownTableWhoseLastColumnFillsIt) {
    Recorder recorder;
    QWidget window;
    // Adding it to the layout makes it a child of the window, which then deletes it.
    auto* t = new LocationsTableView;
    (new QVBoxLayout(&window))->addWidget(t);
    window.resize(800, 300);
    prefs.setArray(key::Cities, {cityRecord("Paris", "France", 0)});
    // Only the width is given. The contents come from the key passed as the default.
    restoreLocationsTable(*t, {{"FirstColumnWidth", 400.0}}, key::Cities, &recorder);
    t->reloadData();
    // The window has not been shown, so this call must leave the kept 400 alone instead of cutting
    // it to the size of the moment.
    t->adjustColumns();
    EXPECT_EQ(locationsTableState(*t, false).value("FirstColumnWidth").doubleValue(), 400.0)
        << "the kept width until it is fitted";

    QHeaderView& header = *t->horizontalHeader();
    // True when both columns together fill the viewport exactly, with no gap at the right and
    // nothing to scroll.
    const auto spansTheTable = [&] {
        return header.sectionSize(0) + header.sectionSize(1) == t->viewport()->width();
    };
    window.show();
    EXPECT_EQ(header.sectionSize(0), 400);
    EXPECT_TRUE(spansTheTable());
    const int narrow = t->viewport()->width();
    window.resize(1000, 300);
    // The wider size may arrive only after events have run. The test stops here if it never does,
    // since the checks below would then say nothing about widening.
    ASSERT_TRUE(test::waitUntil([&] { return t->viewport()->width() > narrow; }));
    EXPECT_EQ(header.sectionSize(0), 400) << "the spare width is the last column's";
    EXPECT_TRUE(spansTheTable());
    // Restoring, showing and widening all changed column sizes, yet none of them counts as the
    // user's change.
    EXPECT_EQ(recorder.saves, 0);

    // The last column has to change as well to fill the table, but the drag still counts as one
    // save.
    header.resizeSection(0, 300); // the user's drag of the divider
    EXPECT_EQ(recorder.saves, 1);
    EXPECT_TRUE(spansTheTable());
    EXPECT_EQ(locationsTableState(*t, false).value("FirstColumnWidth").doubleValue(), 300.0);
}

TEST_F(LocationsTable, TimeZonesRenameBothColumnsAndTheirTitles) {
    prefs.setArray(key::TimeZones,
                   {zoneRecord("Coordinated Universal Time", "UTC", 0, 0, 0, false)});
    // The primary key is the second column here, so the highlight below must follow the key and
    // not simply fall on the first column.
    table.setContents(key::TimeZones, "Abbreviation", "Time Zone", true);
    table.reloadData();
    EXPECT_EQ(table.columnIdentifier(0), "Time Zone");
    EXPECT_EQ(table.columnIdentifier(1), "Abbreviation");
    EXPECT_EQ(table.model()->headerData(0, Qt::Horizontal).toString(), "Time Zone");
    EXPECT_EQ(table.highlightedColumn(), 1);
    EXPECT_EQ(table.model()->index(0, 1).data().toString(), "UTC");
}

TEST_F(LocationsTable, PositionsAndRowsOutsideTheTablesAnswerNone) {
    show({cityRecord("Paris", "France", 0), cityRecord("Berlin", "Germany", 1)});
    // Sorted by name, Berlin is in row 0 and Paris in row 1, the reverse of the stored order. The
    // two methods map between a stored position and a row, each undoing the other.
    EXPECT_EQ(table.rowForLocationAtIndex(0), 1);
    EXPECT_EQ(table.indexForLocationInRow(0), 1);
    // The lowest 32 bits of 1 << 40 are all zero, so narrowing it to an int before the range check
    // would turn it into the valid position 0.
    for (qint64 p : {-1LL, 2LL, 1LL << 40})
        EXPECT_EQ(table.rowForLocationAtIndex(p), -1) << p;
    for (int row : {-1, 2})
        EXPECT_EQ(table.indexForLocationInRow(row), -1) << row;
    // A stale copy: the record stored now is not shown.
    prefs.setArray(key::Cities, {cityRecord("Rome", "Italy", 5)});
    // Position 0 is looked up in the preferences, which now hold Rome, while the table still shows
    // Paris and Berlin. No row matches.
    EXPECT_EQ(table.rowForLocationAtIndex(0), -1);
}

TEST_F(LocationsTable, DoubleClickNarrowsTheSelectionToTheClickedRow) {
    Recorder recorder;
    show({cityRecord("A", "", 0), cityRecord("B", "", 1), cityRecord("C", "", 2)});
    table.setController(&recorder);
    table.selectRows({0, 1, 2});
    // All three rows are selected at this point. The recorder's copy of the selection proves that
    // the table narrows it before calling the controller.
    Q_EMIT table.doubleClicked(table.model()->index(1, 0));
    EXPECT_EQ(recorder.clicked, QList<int>({1}));
    EXPECT_EQ(recorder.selectedThen, QList<int>({1}));
}

TEST_F(LocationsTable, ReturnOnOneSelectedRowOpensItAsADoubleClick) {
    Recorder recorder;
    show({cityRecord("A", "", 0), cityRecord("B", "", 1), cityRecord("C", "", 2)});
    table.setController(&recorder);
    // Sends the same "\r" text for either key, so the key code and the modifiers are what differ
    // between presses.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, modifiers, QStringLiteral("\r"));
        QApplication::sendEvent(&table, &e);
    };
    table.selectRows({0, 2});
    press(Qt::Key_Return);
    EXPECT_TRUE(recorder.clicked.isEmpty()) << "two rows: nothing to open";
    table.selectRows({2});
    // One row is selected now, so the modifier alone keeps the press from opening it.
    press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(recorder.clicked.isEmpty());
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    // Return and the keypad's Enter each opened row 2 once.
    EXPECT_EQ(recorder.clicked, QList<int>({2, 2}));
}

TEST_F(LocationsTable, TheControllerDecidesTheHeaderCellsOnce) {
    Toggling toggling;
    show({cityRecord("A", "", 0)});
    // The table asks the controller about its optional roles when it is set, and the header cells
    // exist from then on.
    table.setController(&toggling);
    EXPECT_TRUE(table.allowColumnToggle());
    EXPECT_TRUE(table.allowColumnTruncate());
    // City is the togglable column, so its cell is the kind with a popup, titled like the column.
    auto* popup = dynamic_cast<PopupTableHeaderCell*>(table.popupHeader().headerCell(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "City");
    EXPECT_EQ(table.toggleMenu(), &toggling.menu);
    // The second column has a header cell too, but not one with a popup, because it is not
    // togglable.
    auto* other = table.popupHeader().headerCell(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<PopupTableHeaderCell*>(other), nullptr);

    // This controller has none of the header roles, so its table keeps both features off and gets
    // no header cell or menu.
    Recorder plain;
    LocationsTableView second;
    second.setController(&plain);
    EXPECT_FALSE(second.allowColumnToggle());
    EXPECT_EQ(second.popupHeader().headerCell(0), nullptr);
    EXPECT_EQ(second.toggleMenu(), nullptr);
}

TEST_F(LocationsTable, StateIsFilledAndRestored) {
    Recorder recorder;
    prefs.setArray(key::TimeZones, {zoneRecord("", "UTC", 0, 0)});
    // No secondary key is stored. It follows from the primary one: Abbreviation leaves Time Zone
    // as the other column.
    const Dict saved{{"Contents", "Time Zones"},
                     {"PrimarySortKey", "Abbreviation"},
                     {"Ascending", false},
                     {"Switched", true},
                     {"FirstColumnWidth", 120.0}};
    // The Cities key is only the fallback for a state without contents. Here the saved "Time
    // Zones" wins.
    restoreLocationsTable(table, saved, key::Cities, &recorder);
    table.adjustColumns();
    EXPECT_EQ(table.contents(), "Time Zones");
    EXPECT_EQ(table.secondarySortKey(), "Time Zone");
    EXPECT_TRUE(table.isSwitched());
    // The round trip gives back exactly what was read. The flag decides whether the contents are
    // part of the state.
    EXPECT_EQ(locationsTableState(table, true), saved);
    EXPECT_FALSE(locationsTableState(table, false).contains("Contents"));

    // A key from a damaged file sorts by the name column.
    LocationsTableView other;
    // Nothing is saved for the contents or the direction either, so the table falls back to the
    // passed key and to ascending order.
    restoreLocationsTable(other, {{"PrimarySortKey", "Bogus"}}, key::Cities, nullptr);
    EXPECT_EQ(other.primarySortKey(), "City");
    EXPECT_EQ(other.secondarySortKey(), "Country");
    EXPECT_TRUE(other.isAscending());
}

// initStyleOption() is protected in QFrame, so a subclass is needed to see whether the table would
// draw a focus frame itself.
struct ProbeTable : EmbeddedLocationsTableView {
    bool framesFocus() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        return option.state & QStyle::State_HasFocus;
    }
};

TEST(EmbeddedLocationsTableView, ItsDrawerFollowsTheFocusAndTheWindow) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* drawer = new VLFocusDrawer;
    auto* table = new ProbeTable;
    (new QVBoxLayout(drawer))->addWidget(table);
    auto* field = new QWidget;
    field->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(drawer);
    layout->addWidget(field);
    window.resize(200, 200);
    table->setFocusDrawer(drawer);
    window.show();
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before the focus is set.
    QApplication::setActiveWindow(&window);
    table->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(drawer->iAmFirstResponder());
    // The drawer shows the focus for the table. If the table framed itself too, there would be two
    // rings.
    EXPECT_FALSE(table->framesFocus());
    field->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(drawer->iAmFirstResponder());
    table->setFocus(Qt::MouseFocusReason);
    // The table loses the focus by leaving the window, without any other widget taking it, and the
    // drawer must notice that as well.
    table->setParent(nullptr); // leaves the window
    EXPECT_FALSE(drawer->iAmFirstResponder());
    table->setFocusDrawer(nullptr);
    // Without a parent the table is no longer deleted with the window, so the test does it.
    delete table;
}

} // namespace
} // namespace hrl
