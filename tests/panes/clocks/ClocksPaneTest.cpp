// The Clocks pane through its table model, its sheets and a recording shell: the check
// boxes, dragging, the optional columns, the clock and batch sheets, deletion, the sort box
// and the notices it follows.
#include "../LocationsFixture.h"
#include "PaneWindowOrder.h"

#include "controls/ModifierFlags.h"
#include "controls/services-bar/VLServiceButton.h"
#include "model/DateAndTimeFormats.h"
#include "panes/clocks/Clocks.h"
#include "panes/clocks/ClocksTable.h"
#include "panes/locations-table/LocationsTableView.h"
#include "panes/window/PaneWindowShell.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

namespace hrl {
namespace {

using test::cityClock;
using test::cityRecord;
using test::withField;
using test::zoneClock;
using test::zoneRecord;

// Stands in for the window around the pane: it answers from iconVisible and writes down what the
// pane asks for. The pane gets it by reference in make(), so it has to live longer than the pane.
// Tests compare the whole log, so they clear it before a new series of expectations.
struct Shell : PaneWindowShell {
    bool applicationIconInDockIsVisible() const override { return iconVisible; }
    void showPreferences() override {}
    void revertCopyMenuItem() override {}
    // Appends the positions of each call as a list of their own, so a test sees both how often the
    // pane asked and for which cities.
    void showWeatherForCities(const QList<qint64>& positions) override { weather << positions; }
    void startRotationInDock() override { log << "start dock"; }
    void stopRotationInDock() override { log << "stop dock"; }
    void startRotationInMenuBar() override { log << "start menu bar"; }
    void stopRotationInMenuBar() override { log << "stop menu bar"; }
    // Changing this tells the pane nothing. A test has to call onDockIconVisibilityChanged()
    // afterwards.
    bool iconVisible = true;
    QList<QList<qint64>> weather;
    QStringList log;
};

const QString kVisible = field::Visible, kDock = field::VisibleInDock,
              kMenuBar = field::VisibleInMenuBar;

// Puts a Clocks pane into a real main window, over a list and preferences that a test fills first.
// The order is clocks() or numberedClocks(), then any preferences that the opening state depends
// on, then make().
class ClocksPane : public test::LocationsTest {
protected:
    // The position in this name list is the city index that cityClock() takes as its second
    // argument: Paris 0, New York 1, Tokyo 2, Lord Howe 3. The zones are numbered in the same way,
    // UTC 0 and Internet Time 1.
    ClocksPane() {
        Array cities;
        int i = 0;
        for (const char* name : {"Paris", "New York", "Tokyo", "Lord Howe"})
            cities << Value(cityRecord(QString::fromLatin1(name), QStringLiteral("Country"), i++));
        prefs.setArray(key::Cities, cities);
        prefs.setArray(key::TimeZones,
                       {zoneRecord("Coordinated Universal Time", "UTC", 0, 0, 0, false),
                        zoneRecord("Internet Time", "BMT", 1, 3600, 0, false, true)});
    }
    ~ClocksPane() override {
        // Left to the members, the pane would go first, as it is declared last. The helper is
        // called here so that window and pane end in a set order, while the shell and the list
        // still exist.
        test::endWindowThenPane(ownedWindow, pane);
        // A test may point these globals at a formats object on its own stack, so they are cleared
        // before the next test can find them.
        gTimeFormats = nullptr;
        gDateFormats = nullptr;
    }
    void clocks(const QList<Dict>& records) {
        // Replacing the list destroys the previous one, so a test that calls this again in a loop
        // resets its pane first. The global has to follow at once, or it would still point at the
        // old list.
        list = std::make_unique<ClocksList>(test::arrayOf(records), false, prefs,
                                            [] { return MachineLocation{}; });
        gClocksList = list.get();
    }
    // Clocks C0 … C(n-1) at city 0, all shown everywhere.
    void numberedClocks(int n) {
        QList<Dict> records;
        for (int k = 0; k < n; ++k)
            records << cityClock(QStringLiteral("C%1").arg(k), 0);
        clocks(records);
    }
    Clocks& make() {
        pane = std::make_unique<Clocks>(shell);
        // The window is sized but not shown. Tests that depend on laid out widths, key presses or
        // accessible cells call window.show() themselves.
        window.setCentralWidget(pane->view());
        window.resize(800, 600);
        return *pane;
    }
    QStringList names() const {
        QStringList out;
        for (const Dict& c : list->clocks())
            out << c.value(field::City).string();
        return out;
    }
    // Reads the clocks from the preferences, where names() reads the live list. Comparing the two
    // shows that a change was also saved.
    QStringList storedNames() const {
        QStringList out;
        for (const Value& c : prefs.arrayForKey(key::Clocks))
            out << c[field::City].string();
        return out;
    }
    QList<Notification> fromPane() const {
        QList<Notification> out;
        for (const Notification& n : posted)
            if (n.name == msg::ClocksChangedFromPane)
                out << n;
        return out;
    }
    // Gives an empty Dict when the pane has posted nothing, because last() must not be called on
    // an empty list.
    Dict lastInfo() const { return fromPane().isEmpty() ? Dict{} : fromPane().last().userInfo; }
    bool flagOf(int row, const QString& key) const {
        return list->clockAtIndex(row).value(key).boolValue();
    }
    // The result is null when no item has this title, so callers assert it before triggering the
    // action.
    QAction* headerItem(const QString& title) {
        for (QAction* a : pane->clockSheet().locationsTable->toggleMenu()->actions())
            if (a->text() == title)
                return a;
        return nullptr;
    }
    // Compares with the text of column 0, which for time zones is the full name and not the
    // abbreviation: "Coordinated Universal Time", not "UTC". A name that is not found leaves the
    // selection alone without failing here, so a misspelling shows up only in later expectations.
    void selectLocation(const QString& name) {
        LocationsTableView& t = *pane->clockSheet().locationsTable;
        for (int row = 0; row < t.model()->rowCount(); ++row)
            if (t.model()->index(row, 0).data().toString() == name)
                t.selectRows({row});
    }
    // The boxes stand in the order of Clocks::displayKeys(), so the position of the key is the
    // index of the box. The key has to be in that list: for an unknown one find() returns the end,
    // and the index would lie one past the last key.
    QCheckBox& sheetBox(const QString& key) const {
        const auto& keys = Clocks::displayKeys();
        return *pane->clockSheet().boxes[std::find(keys.begin(), keys.end(), key) - keys.begin()];
    }
    QCheckBox& batchBox(const QString& key) const {
        const auto& keys = Clocks::displayKeys();
        return *pane->batchSheet().boxes[std::find(keys.begin(), keys.end(), key) - keys.begin()];
    }

    Shell shell;
    std::unique_ptr<QMainWindow> ownedWindow = std::make_unique<QMainWindow>();
    // Bound once to the window that ownedWindow holds, so ownedWindow must not be given another
    // one, and this name is dead once the destructor has ended the window.
    QMainWindow& window = *ownedWindow;
    std::unique_ptr<Clocks> pane;
};

TEST_F(ClocksPane, CheckBoxesKeepAPaletteClockAndStartAndStopTheRotations) {
    QList<Dict> records;
    // Only C0 starts in the palette, while all four start in Dock and menu bar. That makes row 0
    // the locked palette box and leaves four Dock clocks to switch off one after another.
    for (int k = 0; k < 4; ++k)
        records << withField(cityClock(QStringLiteral("C%1").arg(k), 0), kVisible, k == 0);
    clocks(records);
    prefs.setBool(key::RotateClocksInDock, true);
    prefs.setBool(key::ShowClocksInMenuBar, true);
    prefs.setBool(key::RotateClocksInMenuBar, true);
    Clocks& p = make();
    ClocksTableModel& model = p.clocksModel();
    const int visibleColumn = model.columnOf(kVisible);
    EXPECT_FALSE(model.flags(model.index(0, visibleColumn)) & Qt::ItemIsUserCheckable)
        << "the only palette clock";
    EXPECT_TRUE(model.index(0, visibleColumn).data(ClocksTableModel::LockedRole).toBool());
    EXPECT_TRUE(model.flags(model.index(1, visibleColumn)) & Qt::ItemIsUserCheckable);
    // The lock belongs to the palette box alone: in the same row the Dock box can still be
    // clicked.
    EXPECT_TRUE(model.flags(model.index(0, model.columnOf(kDock))) & Qt::ItemIsUserCheckable);

    // A Control-click turning its Dock box off clears Dock and menu bar, not the palette.
    p.checkBoxClicked(kDock, 0, false, modifier::kControl);
    EXPECT_TRUE(flagOf(0, kVisible));
    EXPECT_FALSE(flagOf(0, kDock));
    EXPECT_FALSE(flagOf(0, kMenuBar));
    EXPECT_EQ(lastInfo().value(msg::ChangeAffectsKey).array(), Array({kDock, kMenuBar}));
    EXPECT_TRUE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue()) << "boxes turned off";
    EXPECT_FALSE(prefs.arrayForKey(key::Clocks).at(0)[kDock].boolValue()) << "saved";

    // The last Dock clock off stops the rotation; one on starts it again.
    p.checkBoxClicked(kDock, 1, false, 0);
    // Row 0 left the Dock with the Control-click and rows 1 and 2 leave it here, so C3 is still
    // there and the rotation must go on. Only switching off row 3 brings the count to zero and
    // logs the stop.
    p.checkBoxClicked(kDock, 2, false, 0);
    EXPECT_TRUE(shell.log.isEmpty());
    p.checkBoxClicked(kDock, 3, false, 0);
    EXPECT_EQ(shell.log, QStringList({"stop dock"}));
    p.checkBoxClicked(kDock, 2, true, 0);
    EXPECT_EQ(shell.log, QStringList({"stop dock", "start dock"}));
    EXPECT_FALSE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue()) << "a box turned on";
    // A Dock change names no clock for the palette, hence -1. The plain palette click at the end
    // of this test sends its row, 3, instead.
    EXPECT_EQ(lastInfo().value(msg::IndexKey).integerValue(), -1);

    // The tray's only while clocks are shown there and rotate.
    shell.log.clear();
    // RotateClocksInMenuBar stays true all along, so the empty log shows that this preference is
    // not enough by itself. With both preferences on, the next box turned on logs a start.
    prefs.setBool(key::ShowClocksInMenuBar, false);
    p.checkBoxClicked(kMenuBar, 0, false, modifier::kOption);
    EXPECT_TRUE(shell.log.isEmpty());
    prefs.setBool(key::ShowClocksInMenuBar, true);
    p.checkBoxClicked(kMenuBar, 1, true, 0);
    EXPECT_EQ(shell.log, QStringList({"start menu bar"}));

    // Option-clicks: all on, then off on row 2 keeps row 2.
    p.checkBoxClicked(kVisible, 1, true, modifier::kOption);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(flagOf(row, kVisible)) << row;
    p.checkBoxClicked(kVisible, 2, false, modifier::kOption);
    // The click asks for "off", yet row 2 is the one that stays on: the palette must keep a clock,
    // so an Option-click clears the other rows and leaves the clicked one.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(flagOf(row, kVisible), row == 2) << row;
    EXPECT_EQ(lastInfo().value(msg::ChangeAffectsKey).array(), Array({kVisible}));
    // A plain click showing a clock names it for the palette.
    p.checkBoxClicked(kVisible, 3, true, 0);
    EXPECT_EQ(lastInfo().value(msg::IndexKey).integerValue(), 3);
}

TEST_F(ClocksPane, DragsRowsOnlyDuringItsOwnDrag) {
    numberedClocks(7);
    Clocks& p = make();
    p.selectRows({1, 3});
    // This begins the drag. The pane remembers the rows itself, and the drop below is accepted
    // only while it does.
    ASSERT_TRUE(p.writeRows({1, 3}));
    QMimeData ours;
    // The data is empty because only the type counts. Which rows move comes from writeRows(), not
    // from the mime data.
    ours.setData(QString(Clocks::kTableDragType), {});
    EXPECT_TRUE(p.clocksModel().canDropMimeData(&ours, Qt::MoveAction, 5, -1, {}));
    // In Qt a drop with row -1 and a valid parent index lands on that item, whereas row 5 without
    // a parent means the gap before row 5. Only gaps are accepted.
    EXPECT_FALSE(
        p.clocksModel().canDropMimeData(&ours, Qt::MoveAction, -1, -1, p.clocksModel().index(2, 0)))
        << "onto a row";
    QMimeData foreign;
    foreign.setText("C9");
    EXPECT_FALSE(p.clocksModel().canDropMimeData(&foreign, Qt::MoveAction, 5, -1, {}));
    // Seven rows have the gaps 0 to 7, so 8 is the first position out of range.
    EXPECT_FALSE(p.validateDrop(8, true, true)) << "beyond the last row";
    EXPECT_TRUE(p.clocksModel().dropMimeData(&ours, Qt::MoveAction, 5, -1, {}));
    // Rows 1 and 3 go to the gap before old row 5. Both stood above it, so taking them out moves
    // the gap up by two, to 3. C1 and C3 land on rows 3 and 4 in their old order, and the notice
    // names the first of them.
    EXPECT_EQ(names(), QStringList({"C0", "C2", "C4", "C1", "C3", "C5", "C6"}));
    EXPECT_EQ(storedNames(), names());
    EXPECT_EQ(p.selectedRows(), QList<int>({3, 4}));
    EXPECT_EQ(lastInfo().value(msg::IndexKey).integerValue(), 3);
    EXPECT_TRUE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue());
    EXPECT_FALSE(p.draggedRows());

    // No drag of ours in flight: a drop of the type moves nothing.
    const qsizetype notices = fromPane().size();
    // The same mime data was accepted a moment ago. The drop has since emptied draggedRows(), and
    // without remembered rows the type alone moves nothing.
    EXPECT_FALSE(p.clocksModel().dropMimeData(&ours, Qt::MoveAction, 0, -1, {}));
    ASSERT_TRUE(p.writeRows({0}));
    p.dragEnded(); // cancelled
    EXPECT_FALSE(p.acceptDrop(6));
    EXPECT_EQ(names(), QStringList({"C0", "C2", "C4", "C1", "C3", "C5", "C6"}));
    // A refused drop must not post a notice either, as receivers would then react to a change that
    // never happened.
    EXPECT_EQ(fromPane().size(), notices);

    prefs.setBool(key::KeepClocksArranged, true);
    // The sort decides the order while clocks are kept arranged, so a drag is refused at its start
    // and not at the drop. The preference is read at the time of the call; no notice is needed.
    EXPECT_FALSE(p.writeRows({0})) << "kept arranged";
}

TEST_F(ClocksPane, OptionalColumnsComeAndGoAndTheClockColumnTakesTheirWidth) {
    numberedClocks(2);
    Clocks& p = make();
    window.show();
    ClocksTableModel& model = p.clocksModel();
    QHeaderView& header = *p.clocksTable().horizontalHeader();
    // The column is looked up on each call because its position shifts as columns to its left come
    // and go.
    const auto clockWidth = [&] { return header.sectionSize(model.columnOf("Clock")); };
    const int clock = clockWidth();
    const int label = header.sectionSize(model.columnOf(field::Label));
    EXPECT_EQ(model.columnIdentifiers(),
              QStringList({kVisible, kDock, kMenuBar, "Clock", field::Label}));

    p.onConfigureList();
    // Boxes 0 to 3 stand for palette, Dock, menu bar and label. Changing one has no effect on the
    // table until onConfigureListOK() applies it.
    p.columnBox(3).setChecked(false);
    p.onConfigureListOK();
    EXPECT_EQ(model.columnOf(field::Label), -1);
    // The clock column takes over exactly the width that the label column gives up, so the total
    // stays the same and the step below can hand it back without a remainder.
    EXPECT_EQ(clockWidth(), clock + label);
    EXPECT_FALSE(prefs.boolForKey(key::ShowLabelColumn));
    p.onConfigureList();
    p.columnBox(3).setChecked(true);
    p.onConfigureListOK();
    EXPECT_EQ(model.columnOf(field::Label), model.columnCount() - 1) << "back at the right";
    EXPECT_EQ(header.sectionSize(model.columnOf(field::Label)), label);
    EXPECT_EQ(clockWidth(), clock);

    // Palette off and on again: back at the left.
    p.columnBox(0).setChecked(false);
    p.onConfigureListOK();
    p.columnBox(0).setChecked(true);
    p.onConfigureListOK();
    EXPECT_EQ(model.columnIdentifiers(),
              QStringList({kVisible, kDock, kMenuBar, "Clock", field::Label}));

    // A hidden taskbar icon takes the Dock column and box; shown again, they come back only
    // when the column is wanted.
    shell.iconVisible = false;
    p.onDockIconVisibilityChanged();
    EXPECT_EQ(model.columnOf(kDock), -1);
    EXPECT_TRUE(p.columnBox(1).isHidden());
    // Confirming the sheet while the Dock box is hidden must not store its column as unwanted.
    // Otherwise the column could not return together with the icon.
    p.onConfigureListOK();
    EXPECT_TRUE(prefs.boolForKey(key::ShowDockColumn)) << "the user's choice is kept";
    shell.iconVisible = true;
    p.onDockIconVisibilityChanged();
    EXPECT_EQ(model.columnOf(kDock), 1);
    EXPECT_FALSE(p.columnBox(1).isHidden());
    EXPECT_EQ(clockWidth(), clock);
    p.columnBox(1).setChecked(false);
    p.onConfigureListOK();
    EXPECT_EQ(model.columnOf(kDock), -1);
    // With the column switched off by the user, hiding and showing the icon once more must not
    // bring it back: the stored choice outlives both changes.
    shell.iconVisible = false;
    p.onDockIconVisibilityChanged();
    shell.iconVisible = true;
    p.onDockIconVisibilityChanged();
    EXPECT_EQ(model.columnOf(kDock), -1);
}

TEST_F(ClocksPane, ClockSheetLocksInternetTimeAndStoresZoneClocks) {
    clocks({cityClock("Paris", 0)});
    Clocks& p = make();
    p.onNewClock();
    // editedClock() holds a working copy while the sheet is open and is empty otherwise, so it
    // also tells whether the sheet is in use.
    ASSERT_TRUE(p.editedClock());
    EXPECT_TRUE(p.clockSheet().ok->isEnabled());
    EXPECT_EQ(p.clockSheet().message->text(), "Choose the city of the clock:");
    // click() emits clicked() as a user's click does, while setChecked() would not.
    sheetBox(field::ShowSeconds).click();
    p.clockSheet().timeFormat->setCurrentIndex(0);

    // The header switch to time zones is stored and makes a zone clock of the first zone.
    QAction* zones = headerItem("Time Zone");
    ASSERT_TRUE(zones);
    zones->trigger();
    EXPECT_EQ(prefs.dictForKey(key::LocationsTable).value(field::Contents).string(),
              key::TimeZones);
    EXPECT_FALSE(p.editedClock()->value(field::IsCityIndex).boolValue());
    // A zone clock keeps the zone's abbreviation in the City field, which is why the box that
    // shows this field is renamed "Abbreviation" below. The time zone box would have nothing to
    // add and is hidden.
    EXPECT_EQ(p.editedClock()->value(field::City).string(), "UTC");
    EXPECT_TRUE(sheetBox(field::ShowTimeZone).isHidden());
    EXPECT_EQ(sheetBox(field::ShowCity).text(), "Abbreviation");

    selectLocation("Internet Time");
    EXPECT_FALSE(sheetBox(field::ShowSeconds).isEnabled());
    // The box is forced off for Internet Time, but the user's choice is kept apart from what the
    // box shows. Going back to an ordinary zone therefore restores the tick.
    EXPECT_FALSE(sheetBox(field::ShowSeconds).isChecked());
    EXPECT_FALSE(p.clockSheet().timeFormat->isEnabled());
    selectLocation("Coordinated Universal Time");
    EXPECT_TRUE(sheetBox(field::ShowSeconds).isEnabled());
    EXPECT_TRUE(sheetBox(field::ShowSeconds).isChecked()) << "the user's choice came back";
    selectLocation("Internet Time");

    // Three spaces are no alternate text.
    p.clockSheet().alternateText->setText("   ");
    // setText() emits textChanged() but not textEdited(). The explicit call makes the result
    // independent of which of the two the sheet listens to.
    p.alternateTextDidChange();
    p.onOK();
    ASSERT_EQ(list->numClocks(), 2);
    const Dict stored = prefs.arrayForKey(key::Clocks).at(1).dict();
    // The stored clock has what Internet Time allows, not the remembered tick: seconds were
    // switched on for UTC and are still saved as off.
    EXPECT_FALSE(stored.value(field::ShowSeconds).boolValue());
    EXPECT_EQ(stored.value(field::TimeFormat).integerValue(), 0);
    EXPECT_FALSE(stored.value(field::ShowTimeZone).boolValue());
    // Both must be empty strings and not values left from the city clock with which this sheet
    // began.
    EXPECT_EQ(stored.value(field::STZ).string(), "");
    EXPECT_EQ(stored.value(field::DTZ).string(), "");
    EXPECT_EQ(stored.value(field::City).string(), "BMT");
    EXPECT_TRUE(stored.value(field::UseBeats).boolValue());
    EXPECT_EQ(stored.value(field::AlternateText).string(), "");
    EXPECT_EQ(p.selectedRows(), QList<int>({1}));
    EXPECT_EQ(lastInfo().value(msg::IndexKey).integerValue(), 1);
    EXPECT_FALSE(p.editedClock());
    EXPECT_FALSE(p.clockSheet().sheet->isVisible());

    // A city clock opened on the zone table switches it back, for this opening only.
    p.selectRows({0});
    p.onEditClock();
    EXPECT_EQ(p.clockSheet().locationsTable->contents(), key::Cities);
    // The table shows cities because the clock needs them, but the preference still says time
    // zones. Only a switch made by the user in the header is stored.
    EXPECT_EQ(prefs.dictForKey(key::LocationsTable).value(field::Contents).string(),
              key::TimeZones);
    p.clockSheet().alternateText->setText("Home");
    p.alternateTextDidChange();
    EXPECT_EQ(sheetBox(field::ShowCity).text(), "Alternate text");
    p.onCancel();
}

TEST_F(ClocksPane, ReturnInTheLocationTableIsOK) {
    clocks({cityClock("Paris", 0)});
    Clocks& p = make();
    window.show();
    p.selectRows({0});
    p.onEditClock();
    selectLocation("Tokyo");
    EXPECT_TRUE(p.clockSheet().ok->isDefault());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    // sendEvent() delivers the key press before it returns, so the outcome can be checked at once
    // without running the event loop.
    QApplication::sendEvent(p.clockSheet().locationsTable, &press);
    EXPECT_FALSE(p.editedClock());
    // The press did more than close the sheet: the clock was stored with its new city in place of
    // the old one.
    EXPECT_EQ(names(), QStringList({"Tokyo"}));
}

TEST_F(ClocksPane, TheSheetsLocationTableOpensWithTheStoredFirstColumnThenTheUsersOwn) {
    clocks({cityClock("Paris", 0)});
    const Dict stored{{field::Contents, QString(key::Cities)},
                      {field::PrimarySortKey, QStringLiteral("City")},
                      {field::Ascending, true},
                      {field::Switched, false},
                      {field::FirstColumnWidth, 320.0}};
    prefs.setDict(key::LocationsTable, stored);
    Clocks& p = make();
    window.show();
    p.onNewClock();
    QHeaderView& header = *p.clockSheet().locationsTable->horizontalHeader();
    EXPECT_EQ(header.sectionSize(0), 320);
    EXPECT_EQ(prefs.dictForKey(key::LocationsTable), stored) << "opening the sheet saves nothing";
    // Stands for the user dragging the column edge. From here on the table's own width has to win
    // over the stored 320 when the sheet opens again.
    header.resizeSection(0, 280);
    p.onCancel();
    p.onNewClock();
    EXPECT_EQ(header.sectionSize(0), 280) << "not the stored width again";
    // The width reaches the preferences although the sheet was cancelled. It belongs to the
    // table's look and not to the clock, so Cancel does not undo it.
    EXPECT_EQ(prefs.dictForKey(key::LocationsTable).value(field::FirstColumnWidth).doubleValue(), 280.0);
    p.onCancel();
}

TEST_F(ClocksPane, NewClockWithoutCitiesHasNoPlaceAndCannotBeStored) {
    clocks({zoneClock("UTC", 0, 0)});
    prefs.setArray(key::Cities, {});
    Clocks& p = make();
    p.onNewClock();
    EXPECT_EQ(p.editedClock()->value(field::City).string(), "N/A");
    EXPECT_EQ(p.editedClock()->value(field::Index).integerValue(), -1);
    EXPECT_EQ(p.clockSheet().preview->text(), "No City Selected");
    EXPECT_FALSE(p.clockSheet().ok->isEnabled());
    // Calls the action past the disabled button, so the pane itself has to refuse a clock with
    // index -1. The sheet stays to be closed by onCancel().
    p.onOK();
    EXPECT_EQ(list->numClocks(), 1);
    p.onCancel();
}

TEST_F(ClocksPane, KeptArrangedClocksAreFoundThroughThePermutation) {
    clocks({cityClock("Lord Howe", 3), cityClock("New York", 1), cityClock("Paris", 0),
            cityClock("Tokyo", 2)});
    // The clocks are handed over already in name order, so row 0 is Lord Howe before and after the
    // preference is set.
    prefs.setBool(key::KeepClocksArranged, true);
    Clocks& p = make();
    // Edit Lord Howe into Paris: it moves and stays selected.
    p.selectRows({0});
    p.onEditClock();
    selectLocation("Paris");
    p.onOK();
    EXPECT_EQ(names(), QStringList({"New York", "Paris", "Paris", "Tokyo"}));
    EXPECT_TRUE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue());
    // The edited clock moves from row 0 in among the Paris clocks, on row 1 or 2. Either will do,
    // so the expectations ask for one selected row with city index 0 and not for a fixed number.
    const QList<int> edited = p.selectedRows();
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(list->clockAtIndex(edited.first()).value(field::Index).integerValue(), 0);
    // A duplicate equal to its original lands behind it, and that is the row selected.
    p.selectRows({1});
    p.onDuplicateClock();
    p.onOK();
    EXPECT_EQ(names(), QStringList({"New York", "Paris", "Paris", "Paris", "Tokyo"}));
    // Rows 1 to 3 now tie by name. The copy comes last among its equals, so the selection has to
    // be on 3 and not on 2, right behind the original.
    EXPECT_EQ(p.selectedRows(), QList<int>({3}));
}

TEST_F(ClocksPane, CancelInEverySheetLeavesTheClocksAlone) {
    clocks({cityClock("Paris", 0), withField(cityClock("Tokyo", 2), field::Label, 3)});
    Clocks& p = make();
    // Saving first gives a file to compare with. The bytes must be the same after the second save,
    // which catches any key that a cancelled sheet has written.
    ASSERT_TRUE(prefs.saveToDefaults());
    QFile file(defaults.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Drops the notices of the set-up, so that whatever is in the list at the end came from the
    // sheets.
    posted.clear();

    p.onNewClock();
    sheetBox(field::ShowDate).click();
    p.onCancel();
    p.selectRows({1});
    p.onEditClock();
    selectLocation("Tokyo");
    // Goes through the real button, unlike the direct onCancel() above, so its connection is
    // covered as well.
    p.clockSheet().cancel->click();
    p.selectRows({0, 1});
    p.onBatchChange();
    batchBox(field::ShowWeekday).click();
    p.onMultipleCancel();
    p.onConfigureList();
    p.columnBox(2).setChecked(false);
    p.onConfigureListCancel();
    EXPECT_TRUE(p.columnBox(2).isChecked());

    ASSERT_TRUE(prefs.saveToDefaults());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(fromPane().isEmpty());
}

TEST_F(ClocksPane, DeletionKeepsAPaletteClockAndSelectsWhatFollows) {
    QList<Dict> records;
    for (int k = 0; k < 6; ++k)
        records << withField(cityClock(QStringLiteral("C%1").arg(k), 0), kVisible, k < 2);
    // Only C0 has a daylight saving rule. It survives every deletion below, so there is still a
    // change for the list to set its timer for.
    records[0] =
        withField(records[0], field::DSTInfo, Value::fromData(dataWithDSTInfo(test::kEURule)));
    clocks(records);
    Clocks& p = make();
    // C0 and C1 are all the palette has. Neither is its only clock, but deleting both would empty
    // it, so the pane refuses without asking.
    p.selectRows({0, 1});
    p.onDeleteClock();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title,
              "The selected clocks cannot be deleted because the palette would show no clock.");
    EXPECT_EQ(list->numClocks(), 6);

    // The four titles, with the only palette clock selected (alert) or another one (question).
    list->setIsVisible(false, 1, kVisible);
    struct Case {
        Dict clock;
        const char* cant;
        const char* want;
    } cases[] = {
        {cityClock("Paris", 0),
         "The clock of Paris cannot be deleted because it is the only clock in the palette.",
         "Do you want to delete the clock of Paris?"},
        {zoneClock("UTC", 0, 0),
         "The UTC clock cannot be deleted because it is the only clock in the palette.",
         "Do you want to delete the UTC clock?"},
        {withField(cityClock("Paris", 0), field::AlternateText, "Home"),
         "The clock “Home” cannot be deleted because it is the only clock in the palette.",
         "Do you want to delete the clock “Home”?"},
    };
    // Kept because the cases overwrite row 0, and with it the daylight saving rule that the timer
    // check needs.
    const Dict first = list->clockAtIndex(0);
    for (const Case& c : cases) {
        alerts.sheets.clear();
        list->replaceClockAtIndex(0, c.clock);
        // Rows 0 and 2 get the same clock, except that the one on row 2 is not in the palette. The
        // titles then differ by that alone: row 0 is refused, row 2 is asked about.
        list->replaceClockAtIndex(2, withField(c.clock, kVisible, false));
        p.selectRows({0});
        p.onDeleteClock();
        p.selectRows({2});
        // Cancelling keeps all six clocks, so the row numbers hold for the next case.
        alerts.sheetAnswers = {1}; // Cancel
        p.onDeleteClock();
        ASSERT_EQ(alerts.sheets.size(), 2);
        EXPECT_EQ(alerts.sheets[0].title, c.cant);
        EXPECT_EQ(alerts.sheets[0].buttons, QStringList({"OK"}));
        EXPECT_EQ(alerts.sheets[1].title, c.want);
        EXPECT_EQ(alerts.sheets[1].message, "You cannot undo this action.");
        EXPECT_FALSE(p.deleteSheetShown());
    }
    p.selectRows({1, 2});
    alerts.sheets.clear();
    alerts.sheetAnswers = {1};
    p.onDeleteClock();
    EXPECT_EQ(alerts.sheets[0].title, "Do you want to delete the selected clocks?");
    EXPECT_EQ(list->numClocks(), 6);
    list->replaceClockAtIndex(0, first);
    list->replaceClockAtIndex(2, cityClock("C2", 0));
    list->setIsVisible(false, 2, kVisible);

    // Rows 2 to 4 of 6: the new row 2; the DST timer armed again.
    list->removeDSTChangeTimer();
    p.selectRows({2, 3, 4});
    p.onDeleteClock();
    EXPECT_EQ(names(), QStringList({"C0", "C1", "C5"}));
    // The selection goes to the row where the deleted block began. C5 stood on row 5 and moves up
    // by three to row 2.
    EXPECT_EQ(p.selectedRows(), QList<int>({2}));
    EXPECT_TRUE(list->dstChangeTimerDate().has_value());
    EXPECT_TRUE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue());
    // The last two: the new last row.
    p.selectRows({1, 2});
    p.onDeleteClock();
    EXPECT_EQ(names(), QStringList({"C0"}));
    // Row 1, where the block began, no longer exists, so the selection falls back to the last row
    // that is left.
    EXPECT_EQ(p.selectedRows(), QList<int>({0}));
    EXPECT_FALSE(p.deleteButton().isEnabled()) << "every row selected";
    // The table's own way to delete obeys the same rule as the button: a selection of every row
    // would leave no clock, so it is refused.
    EXPECT_FALSE(p.deleteRowInTable(p.clocksTable()));
}

TEST_F(ClocksPane, CommandsAreValidatedAndEditingFromOutsideWaitsForSheets) {
    clocks({cityClock("Paris", 0), zoneClock("UTC", 0, 0), cityClock("Tokyo", 2),
            cityClock("Paris", 0)});
    Clocks& p = make();
    auto enabled = [&](const char* action) {
        QAction item;
        // The item carries the name of its action as data, and validateMenuItem() decides by that
        // name and the current selection.
        item.setData(QString::fromLatin1(action));
        return p.validateMenuItem(&item);
    };
    p.selectRows({1});
    EXPECT_TRUE(enabled("onEditClock"));
    EXPECT_FALSE(enabled("onBatchChange"));
    EXPECT_FALSE(enabled("onShowWeather")) << "a zone clock";
    p.selectRows({0, 1, 2, 3});
    EXPECT_FALSE(enabled("onDuplicateClock"));
    EXPECT_TRUE(enabled("onBatchChange"));
    p.onShowWeather();
    // These are city indices and not rows. Rows 0 and 3 are both Paris and give a single 0, row 1
    // is a zone clock, and row 2 gives 2.
    EXPECT_EQ(shell.weather, QList<QList<qint64>>({{0, 2}})) << "each city once, zones skipped";

    p.editClockAtIndex(2);
    EXPECT_EQ(p.editedIndex(), 2);
    EXPECT_EQ(p.selectedRows(), QList<int>({2}));
    p.editClockAtIndex(2);
    EXPECT_EQ(alerts.beeps, 0) << "the same clock is already open";
    // An open sheet is not given up for another clock: the request only beeps. The batch sheet
    // blocks it in the same way further down.
    p.editClockAtIndex(0);
    EXPECT_EQ(alerts.beeps, 1);
    p.onCancel();
    p.selectRows({0, 1});
    p.onBatchChange();
    p.editClockAtIndex(0);
    EXPECT_EQ(alerts.beeps, 2);
    p.onMultipleCancel();
}

TEST_F(ClocksPane, SortBoxKeepsTheListArrangedAndTheSelection) {
    // The last arguments are offsets in seconds. Descending, 32400, 3600 and -18000 give Tokyo,
    // Paris, New York, the reverse of the order by name.
    clocks({cityClock("Tokyo", 2, 139, 32400), cityClock("Paris", 0, 2, 3600),
            cityClock("New York", 1, -74, -18000)});
    Clocks& p = make();
    const Clocks::SortBox& s = p.sortBox();
    EXPECT_FALSE(s.primarySortBy->isEnabled());
    EXPECT_TRUE(s.secondarySortBy->isHidden());
    p.selectRows({1});
    s.keepArranged->click();
    EXPECT_EQ(names(), QStringList({"New York", "Paris", "Tokyo"}));
    EXPECT_EQ(p.selectedRows(), QList<int>({1})) << "Paris stays selected";
    s.primarySortBy->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which a user's choice would, so the handler is
    // called directly.
    p.onPrimarySortBy();
    s.primarySortOrder->click();
    EXPECT_EQ(names(), QStringList({"Tokyo", "Paris", "New York"})) << "by offset, descending";
    s.primaryPlusMinus->click();
    EXPECT_FALSE(s.secondarySortBy->isHidden());
    QList<int> tags;
    for (int i = 0; i < s.secondarySortBy->count(); ++i)
        tags << s.secondarySortBy->itemData(i).toInt();
    // The second menu leaves out the criterion already used first, here 1. From there on tag and
    // position differ, so a choice has to be read from the item data: position 1 has tag 2.
    EXPECT_EQ(tags, QList<int>({0, 2, 3, 4}));
    const Array stored = prefs.arrayForKey(key::SortClocksBy);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0][field::SortIndex].integerValue(), 1);
    EXPECT_FALSE(stored[0][field::Ascending].boolValue());
    // The new second criterion is the first one left in its menu, tag 0, and it is stored as soon
    // as the row appears.
    EXPECT_EQ(stored[1][field::SortIndex].integerValue(), 0);
    EXPECT_FALSE(stored[1][field::Ascending].boolValue());
    s.secondaryMinus->click();
    EXPECT_EQ(prefs.arrayForKey(key::SortClocksBy).size(), 1);
    EXPECT_TRUE(s.secondarySortBy->isHidden());
}

TEST_F(ClocksPane, FollowsTheListThePaletteAndTheFormats) {
    Array formats;
    for (const char* name : {"Zulu", "Alpha", "Mike"})
        formats << Value(Dict{{field::Name, name}, {field::Index, formats.size()}});
    DateAndTimeFormats times = DateAndTimeFormats::initWithDateFormats(formats, prefs);
    // One local object serves as both time and date formats. The globals are set before make(), so
    // the pane finds the formats when it fills its menus.
    gTimeFormats = &times;
    gDateFormats = &times;
    clocks({cityClock("Paris", 0), withField(cityClock("Tokyo", 2), field::TimeFormat, 1),
            cityClock("New York", 1)});
    Clocks& p = make();
    // The system format, a separator and the three names.
    EXPECT_EQ(p.clockSheet().timeFormat->count(), 5);

    // "Clocks Order" moves the selection and the clock being edited.
    p.selectRows({1});
    p.onEditClock();
    // The clock's TimeFormat 1 means the format with index 0, as 0 stands for the system format.
    // By name the order is Alpha, Mike, Zulu, so Zulu follows the system format and the separator
    // as item 4.
    EXPECT_EQ(p.clockSheet().timeFormat->currentIndex(), 4) << "Zulu, last by name";
    NotificationCenter::defaultCenter().post(msg::ClocksChangedFromPalette, QString(msg::Object),
                                             Dict{{msg::ClocksOrderKey, Array{2, 0, 1}}});
    // The order lists old rows by new position: {2, 0, 1} puts old row 1 at position 2. Selection
    // and edited index both have to follow, or OK would write to the wrong row.
    EXPECT_EQ(p.selectedRows(), QList<int>({2}));
    EXPECT_EQ(p.editedIndex(), 2);

    // Deleting the sheet's own format falls back to the system format.
    NotificationCenter::defaultCenter().post(
        msg::TimeFormatsDeleted, QString(msg::Object),
        Dict{{msg::DeletedFormatsKey, Array{0}}, {msg::OldSortedFormatsIndicesKey, Array{2}}});
    // Format 0 is Zulu, and its place among the sorted names was 2. Two items stand before the
    // names, so menu item 4 goes, and five items become four.
    EXPECT_EQ(p.editedClock()->value(field::TimeFormat).integerValue(), 0);
    EXPECT_EQ(p.clockSheet().timeFormat->currentIndex(), 0);
    EXPECT_EQ(p.clockSheet().timeFormat->count(), 4);

    // The palette hides the clock meanwhile: OK keeps it hidden.
    list->setIsVisible(false, 2, kVisible);
    NotificationCenter::defaultCenter().post(msg::ClocksChangedFromPalette, QString(msg::Object),
                                             Dict{{msg::UpdateClocksTableDateKey, false}});
    // The sheet's copy was taken while the clock was still visible. OK has to take the current
    // flag from the list, or it would bring the clock back into the palette.
    p.onOK();
    EXPECT_FALSE(prefs.arrayForKey(key::Clocks).at(2)[kVisible].boolValue());
    EXPECT_EQ(lastInfo().value(msg::IndexKey).integerValue(), -1) << "not in the palette";

    // The last formats go: the separator too.
    NotificationCenter::defaultCenter().post(msg::TimeFormatsDeleted, QString(msg::Object),
                                             Dict{{msg::DeletedFormatsKey, Array{0, 1}},
                                                  {msg::OldSortedFormatsIndicesKey, Array{0, 1}}});
    EXPECT_EQ(p.clockSheet().timeFormat->count(), 1);
    EXPECT_EQ(p.batchSheet().timeFormat->count(), 1);
    // Date formats: four fixed items stay.
    EXPECT_EQ(p.clockSheet().dateFormat->count(), 8);
    NotificationCenter::defaultCenter().post(
        msg::DateFormatsDeleted, QString(msg::Object),
        Dict{{msg::DeletedFormatsKey, Array{2, 0, 1}},
             {msg::OldSortedFormatsIndicesKey, Array{1, 0, 2}}});
    // The positions 1, 0, 2 all refer to the menu before anything is removed. Removing items one
    // at a time in that order would shift the later ones, so the result must not depend on the
    // order given.
    EXPECT_EQ(p.clockSheet().dateFormat->count(), 4);
    EXPECT_EQ(p.batchSheet().dateFormat->count(), 4);
}

TEST_F(ClocksPane, LabelNoticesAllowForTheBatchSheetsBlankItem) {
    clocks({withField(cityClock("Paris", 0), field::Label, 1),
            withField(cityClock("Tokyo", 2), field::Label, 2)});
    Clocks& p = make();
    p.selectRows({0, 1});
    p.onBatchChange();
    // The labels 1 and 2 differ, so the menu gets a blank item at the front to show that. It is
    // still there after Cancel, which moves every later item down by one.
    EXPECT_EQ(p.batchSheet().label->currentText(), " ");
    p.onMultipleCancel();
    Array labels = prefs.arrayForKey(key::Labels);
    labels[3] = withValue(labels[3].dict(), field::Name, "Work");
    // The new name has to be in the preferences before the notice goes out, because the notice
    // carries nothing but the index.
    prefs.setArray(key::Labels, labels);
    NotificationCenter::defaultCenter().post(msg::LabelNameChanged, QString(msg::Object),
                                             Dict{{msg::IndexKey, 3}});
    // Two items stand before the first label, so label index 3 is item 5 here and, with the blank
    // item, item 6 in the batch sheet.
    EXPECT_EQ(p.clockSheet().label->itemText(5), "Work");
    EXPECT_EQ(p.batchSheet().label->itemText(6), "Work");
}

TEST_F(ClocksPane, BatchSheetAppliesWhatTheUserSetWithinItsLimits) {
    const Dict paris = cityClock("Paris", 0, 2, 3600);
    const Dict bmt = withField(zoneClock("BMT", 1, 3600), field::UseBeats, true);
    // Each case runs from opening the batch sheet to OK with all its clocks selected. The act
    // function is called unconditionally and so must not be empty, while an empty check is
    // skipped.
    struct Case {
        const char* name;
        QList<Dict> clocks;
        std::function<void(Clocks&)> act; // after the sheet opened
        std::function<void(Clocks&, const ClocksList&)> check;
    } cases[] = {
        {"labels differ: mixed, and OK keeps each label",
         {withField(paris, field::Label, 1), withField(paris, field::Label, 1),
          withField(paris, field::Label, 2)},
         [](Clocks&) {},
         [](Clocks&, const ClocksList& l) {
             EXPECT_EQ(l.clockAtIndex(1).value(field::Label).integerValue(), 1);
             EXPECT_EQ(l.clockAtIndex(2).value(field::Label).integerValue(), 2);
         }},
        {"system date styles differ: mixed",
         {paris, withField(paris, field::DateStyle, 2)},
         [](Clocks& p) {
             EXPECT_EQ(p.batchSheet().dateFormat->currentText(), " ");
             // batchChanges() holds what the user set and nothing else. A value that was merely
             // shown as mixed is not in it, so OK cannot overwrite the clocks with it.
             EXPECT_FALSE(p.batchChanges()->contains(field::DateFormat));
         },
         [](Clocks&, const ClocksList& l) {
             EXPECT_EQ(l.clockAtIndex(1).value(field::DateStyle).integerValue(), 2);
         }},
        {"equal date styles: shown",
         {withField(paris, field::DateStyle, 3), withField(paris, field::DateStyle, 3)},
         [](Clocks& p) { EXPECT_EQ(p.batchSheet().dateFormat->currentData().toInt(), 3); },
         {}},
        {"a mixed box clicked through on, off and mixed applies nothing",
         {withField(paris, field::ShowWeekday, true), paris},
         [](Clocks& p) {
             // The indices follow Clocks::displayKeys(): 0 is the seconds box, 1 the weekday and 6
             // the time zone.
             QCheckBox& box = *p.batchSheet().boxes[1];
             EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
             box.click();
             EXPECT_TRUE(p.batchChanges()->value(field::ShowWeekday).boolValue());
             box.click();
             box.click();
             // The clicks lead from mixed to on, off and back to mixed. The last one has to remove
             // the key again, because keeping "off" would change the first clock.
             EXPECT_EQ(box.checkState(), Qt::PartiallyChecked);
             EXPECT_FALSE(p.batchChanges()->contains(field::ShowWeekday));
         },
         [](Clocks&, const ClocksList& l) {
             EXPECT_TRUE(l.clockAtIndex(0).value(field::ShowWeekday).boolValue());
             EXPECT_FALSE(l.clockAtIndex(1).value(field::ShowWeekday).boolValue());
         }},
        {"all on Internet time: no seconds, no time format",
         {bmt, bmt},
         [](Clocks& p) {
             EXPECT_FALSE(p.batchSheet().boxes[0]->isEnabled());
             EXPECT_FALSE(p.batchSheet().timeFormat->isEnabled());
             EXPECT_FALSE(p.batchSheet().boxes[6]->isEnabled()) << "no city clock";
         },
         {}},
        {"seconds on reach the clocks without Internet time only",
         {paris, bmt},
         [](Clocks& p) {
             // One clock that can show seconds is enough to enable the box. The change is then
             // withheld from the others when it is applied, clock by clock.
             EXPECT_TRUE(p.batchSheet().boxes[0]->isEnabled());
             p.batchSheet().boxes[0]->click();
         },
         [](Clocks&, const ClocksList& l) {
             EXPECT_TRUE(l.clockAtIndex(0).value(field::ShowSeconds).boolValue());
             EXPECT_FALSE(l.clockAtIndex(1).value(field::ShowSeconds).boolValue());
         }},
        {"the time zone box reaches the city clocks only",
         {paris, zoneClock("UTC", 0, 0)},
         [](Clocks& p) {
             EXPECT_TRUE(p.batchSheet().boxes[6]->isEnabled());
             p.batchSheet().boxes[6]->click();
         },
         [](Clocks&, const ClocksList& l) {
             EXPECT_TRUE(l.clockAtIndex(0).value(field::ShowTimeZone).boolValue());
             EXPECT_FALSE(l.clockAtIndex(1).value(field::ShowTimeZone).boolValue());
         }},
    };
    for (const Case& c : cases) {
        clocks(c.clocks);
        Clocks& p = make();
        QList<int> rows;
        for (int r = 0; r < c.clocks.size(); ++r)
            rows << r;
        p.selectRows(rows);
        p.onBatchChange();
        ASSERT_TRUE(p.batchChanges()) << c.name;
        c.act(p);
        p.onMultipleOK();
        EXPECT_FALSE(p.batchChanges()) << c.name;
        EXPECT_FALSE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue()) << c.name;
        if (c.check)
            c.check(p, *list);
        // The pane has to go before the next round replaces the list and builds another pane.
        pane.reset();
    }
}

TEST_F(ClocksPane, BatchLabelReSortsByLabelButNotByOffset) {
    const Dict paris = cityClock("Paris", 0, 2, 3600);
    // Criterion 4 sorts by label and 1 by offset. The same label change must move clocks in the
    // first round and leave the order alone in the second.
    for (const int criterion : {4, 1}) {
        clocks({withField(cityClock("Tokyo", 2, 139, 32400), field::Label, 1),
                withField(cityClock("New York", 1, -74, -18000), field::Label, 2),
                withField(paris, field::Label, 3)});
        prefs.setBool(key::KeepClocksArranged, true);
        prefs.setArray(key::SortClocksBy,
                       {Dict{{field::SortIndex, criterion}, {field::Ascending, true}}});
        // The preferences were written directly, so the list is sorted by hand to start in the
        // order they ask for. By label rows 0 and 1 are then Tokyo and New York, by offset New
        // York and Paris.
        list->sortClocks();
        Clocks& p = make();
        p.selectRows({0, 1});
        const QStringList before = names();
        p.onBatchChange();
        p.batchSheet().label->setCurrentIndex(6); // label 4, after the blank item
        p.onMultipleLabel();
        p.onMultipleOK();
        if (criterion == 4) {
            // The selected clocks go from labels 1 and 2 to 4, so Paris with label 3 moves from
            // the last row to the first, and the selection has to move to rows 1 and 2.
            EXPECT_EQ(names().first(), "Paris") << "label 3 before the two of label 4";
            QStringList selected;
            for (int row : p.selectedRows())
                selected << names().at(row);
            // The two clocks tie on label 4, so their names are sorted before comparing and either
            // order between them passes.
            selected.sort();
            EXPECT_EQ(selected, QStringList({"New York", "Tokyo"})) << "the same clocks";
            EXPECT_TRUE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue());
        } else {
            EXPECT_EQ(names(), before) << "by offset: not re-sorted";
            EXPECT_FALSE(lastInfo().value(msg::ClocksOrderChangedKey).boolValue());
        }
        pane.reset();
    }
}

// What a screen reader finds in the table: the check boxes and label images, which show no
// text, read as their column and clock; the clock column reads as it shows.
TEST_F(ClocksPane, TableCellsWithoutTextReadAsTheirColumnAndClock) {
    clocks({cityClock(QStringLiteral("Paris"), 0), cityClock(QStringLiteral("Tokyo"), 2)});
    Clocks& p = make();
    window.show();
    // Qt keeps the interface in its own cache, so it must not be deleted here.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&p.clocksTable());
    ASSERT_TRUE(table && table->tableInterface());
    const ClocksTableModel& model = p.clocksModel();
    const auto cellName = [&](int row, const QString& column) {
        QAccessibleInterface* cell = table->tableInterface()->cellAt(row, model.columnOf(column));
        // A cell that is not found gives a readable mismatch in place of a null access.
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no cell)");
    };
    struct Case {
        QString column, expected;
    };
    for (const Case& c : {Case{kVisible, QStringLiteral("Palette, Tokyo")}, Case{kDock, QStringLiteral("Taskbar, Tokyo")},
                          Case{kMenuBar, QStringLiteral("Tray, Tokyo")}, Case{field::Label, QStringLiteral("Label, Tokyo")}})
        EXPECT_EQ(cellName(1, c.column), c.expected) << c.column.toStdString();
    // The same column on the other row shows that the second half of the name follows the clock
    // and is not fixed per column.
    EXPECT_EQ(cellName(0, kVisible), QStringLiteral("Palette, Paris"));
    // Compared with the model's own display text, so the expectation holds whatever the clock
    // column shows at that time.
    EXPECT_EQ(cellName(1, QStringLiteral("Clock")), model.index(1, model.columnOf(QStringLiteral("Clock"))).data().toString());
}

} // namespace
} // namespace hrl
