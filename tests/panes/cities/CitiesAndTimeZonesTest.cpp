// The Cities and Time Zones pane: what may be deleted, its questions and reports, what it
// selects and posts afterwards, the Delete key, menu validation and the text dispatch.
#include "../LocationsFixture.h"
#include "PaneWindowOrder.h"

#include "controls/services-bar/VLServiceButton.h"
#include "panes/cities/CitiesAndTimeZones.h"
#include "panes/window/PaneWindowShell.h"
#include "platform/bundles/Bundle.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>

namespace hrl {
namespace {

using test::cityRecord;
using test::zoneRecord;

// A shell in which only the weather call leaves a trace; the other requests are dropped, and the
// Dock icon counts as visible.
struct Shell : PaneWindowShell {
    bool applicationIconInDockIsVisible() const override { return true; }
    void showPreferences() override {}
    void revertCopyMenuItem() override {}
    // One entry per call, so a test can tell one request for two cities from two requests for one.
    void showWeatherForCities(const QList<qint64>& positions) override { weather << positions; }
    void startRotationInDock() override {}
    void stopRotationInDock() override {}
    void startRotationInMenuBar() override {}
    void stopRotationInMenuBar() override {}
    QList<QList<qint64>> weather;
};

// Tests put their settings into prefs first and then call make(), so the pane starts with them;
// alerts and posted then show what it asked and announced.
class Pane : public test::LocationsTest {
protected:
    // Members are destroyed in reverse order of declaration, which would end the pane before the
    // window that holds its view. Both owners are handed over here, while they still exist, so
    // that the helper settles the order.
    ~Pane() override { test::endWindowThenPane(ownedWindow, pane); }
    CitiesAndTimeZones& make() {
        pane = std::make_unique<CitiesAndTimeZones>(shell);
        // The main window takes ownership of its central widget, so the pane's view now belongs to
        // the window and not only to the pane.
        window.setCentralWidget(pane->view());
        return *pane;
    }
    // Takes positions in the stored array, not rows. Each is mapped through the table, because the
    // order shown need not be the order stored.
    void select(LocationsTableView& table, const QList<qint64>& positions) {
        QList<int> rows;
        for (qint64 p : positions)
            rows << table.rowForLocationAtIndex(p);
        // Positions in ascending order may map to rows in any order, so the rows are sorted before
        // they are selected.
        std::sort(rows.begin(), rows.end());
        table.selectRows(rows);
    }
    // The way back from select(): rows become stored positions again, listed in row order and not
    // sorted by position.
    QList<qint64> selectedPositions(LocationsTableView& table) {
        QList<qint64> out;
        for (int row : table.selectedRowList())
            out << table.indexForLocationInRow(row);
        return out;
    }
    // Reads the preferences and not the table, so it shows what was really stored, in stored
    // order.
    QStringList storedNames(QLatin1String tableKey, QLatin1String nameKey) {
        QStringList out;
        for (const Value& v : prefs.locationsForKey(tableKey))
            out << v[nameKey].string();
        return out;
    }
    // notice is an index into posted and has to exist there, since QList::at accepts no index
    // beyond the end.
    Array deletedPositions(int notice) const {
        return posted.at(notice).userInfo.value("Deleted Locations").array();
    }
    // The built-in UTC and Internet Time, then user zones.
    void zones(int userZones) {
        Array z{zoneRecord("Coordinated Universal Time", "UTC", 0, 0, 0, false),
                zoneRecord("Internet Time", "BMT", 1, 3600, 0, false, true)};
        // User zones start at position 2. zones(2) gives Zone 0 (Z0, offset 0) at 2 and Zone 1
        // (Z1, offset 3600) at 3.
        for (int i = 0; i < userZones; ++i)
            z << Value(zoneRecord(QStringLiteral("Zone %1").arg(i), QStringLiteral("Z%1").arg(i),
                                  i + 2, 3600 * i));
        prefs.setArray(key::TimeZones, z);
    }

    Shell shell;
    std::unique_ptr<QMainWindow> ownedWindow = std::make_unique<QMainWindow>();
    // Shorthand for the owned window, valid only until the destructor hands ownedWindow over.
    QMainWindow& window = *ownedWindow;
    std::unique_ptr<CitiesAndTimeZones> pane;
};

// One selection mixes two free cities with one in use: the free ones go after a single question,
// and the other is reported in a second sheet.
TEST_F(Pane, DeletesTheCitiesNoClockUsesAndReportsTheOneKept) {
    numberedCities(10);
    clocksUsing({9});
    CitiesAndTimeZones& p = make();
    // What was stored when each notice arrived.
    QList<qsizetype> storedAtPost;
    // The observer notes the size of the stored list at the moment of the notice. Reading it after
    // the call could not show whether storing came before posting.
    NotificationCenter::defaultCenter().addObserver(
        &storedAtPost, msg::CitiesDeleted, QString(msg::Object),
        [&](const Notification&) { storedAtPost << prefs.locationsForKey(key::Cities).size(); });
    select(p.citiesTable(), {2, 7, 9});
    p.onDeleteCity();
    ASSERT_EQ(alerts.sheets.size(), 2);
    EXPECT_EQ(alerts.sheets[0].title, "Do you want to delete the selected cities?");
    EXPECT_EQ(alerts.sheets[0].buttons, QStringList({"Delete", "Cancel"}));
    EXPECT_EQ(alerts.sheets[1].title, "City 9, Country was not deleted because a clock uses it.");
    EXPECT_EQ(storedNames(key::Cities, field::City),
              QStringList({"City 0", "City 1", "City 3", "City 4", "City 5", "City 6", "City 8",
                           "City 9"}));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, msg::CitiesDeleted);
    // Positions refer to the list before the deletion, highest first. Taken in that order,
    // removing 7 leaves 2 still pointing at the right city.
    EXPECT_EQ(deletedPositions(0), Array({7, 2}));
    // Ten cities less two: the shorter list was already stored when the notice went out.
    EXPECT_EQ(storedAtPost, QList<qsizetype>({8}));
    EXPECT_EQ(selectedPositions(p.citiesTable()), QList<qint64>({7})) << "the kept city, now at 7";
    // The callback refers to a local list, so it is taken off before that list goes out of scope.
    NotificationCenter::defaultCenter().removeObserver(&storedAtPost);
}

// After a deletion the selection stays at the first deleted row, or moves to the new last row when
// nothing follows.
TEST_F(Pane, SelectsWhatFollowsTheDeletedRows) {
    numberedCities(10);
    clocksUsing({});
    CitiesAndTimeZones& p = make();
    select(p.citiesTable(), {3, 4, 5});
    p.onDeleteCity();
    // Rows 3 to 5 are gone, so the former row 6 has moved up to row 3.
    EXPECT_EQ(p.citiesTable().selectedRowList(), QList<int>({3}));
    EXPECT_EQ(p.citiesTable().locations().at(3)["City"].string(), "City 6");
    select(p.citiesTable(), {5, 6}); // the last two rows of seven
    p.onDeleteCity();
    // Five cities remain in rows 0 to 4. Row 5, where the deletion began, no longer exists, so the
    // last row is taken.
    EXPECT_EQ(p.citiesTable().selectedRowList(), QList<int>({4}));
    // The second notice counts in the list of seven that stood before this deletion, not in the
    // first list of ten.
    EXPECT_EQ(deletedPositions(1), Array({6, 5}));
}

// The planner holds cities 1, 2 and 5, and a clock uses 5. The wording depends on how many
// selected cities are both deletable and in the planner: {1, 2} is two of two, so "all"; {1, 5} is
// one of two, so "some"; {3, 5} is none.
TEST_F(Pane, QuestionsNameTheMeetingPlannersCities) {
    numberedCities(6);
    clocksUsing({5});
    prefs.setArray(key::MeetingPlanners, {Dict{{"CityIndexes", Array{1, 2, 5}}}});
    CitiesAndTimeZones& p = make();
    struct Case {
        QList<qint64> selected;
        const char* title;
    } cases[] = {
        {{1}, "Do you want to delete City 1, Country? The meeting planner uses this city."},
        {{3}, "Do you want to delete City 3, Country?"},
        {{1, 2},
         "Do you want to delete the selected cities? The meeting planner uses all of them."},
        {{1, 3},
         "Do you want to delete the selected cities? The meeting planner uses some of them."},
        {{3, 4}, "Do you want to delete the selected cities?"},
        // City 5 is used by a clock: it counts neither way.
        {{3, 5}, "Do you want to delete the selected cities?"},
        {{1, 5},
         "Do you want to delete the selected cities? The meeting planner uses some of them."},
    };
    for (const Case& c : cases) {
        alerts.sheets.clear();
        // An answer is the index of a button, here in {"Delete", "Cancel"}.
        alerts.sheetAnswers = {1}; // Cancel
        select(p.citiesTable(), c.selected);
        p.onDeleteCity();
        // Just the question, even with City 5 selected: the report about a kept city does not
        // follow a Cancel.
        ASSERT_EQ(alerts.sheets.size(), 1);
        EXPECT_EQ(alerts.sheets[0].title, c.title);
        EXPECT_EQ(alerts.sheets[0].message, "You cannot undo this action.");
    }
    EXPECT_EQ(prefs.locationsForKey(key::Cities).size(), 6) << "Cancel deletes nothing";
    EXPECT_TRUE(posted.isEmpty());

    alerts.sheets.clear();
    select(p.citiesTable(), {5});
    // Nothing in this selection can be deleted, so no question comes first, only a report with a
    // single button.
    p.onDeleteCity();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title, "City 5, Country cannot be deleted because a clock uses it.");
    EXPECT_EQ(alerts.sheets[0].buttons, QStringList({"OK"}));
}

// The zones are UTC at 0, Internet Time at 1, Zone 0 at 2 and Zone 1 at 3, with a clock on Zone 1.
// Only Zone 0 can be deleted.
TEST_F(Pane, BuiltInZonesStay) {
    zones(2);
    clocksUsing({}, {3});
    CitiesAndTimeZones& p = make();
    LocationsTableView& table = p.timeZonesTable();

    select(table, {0});
    EXPECT_FALSE(p.deleteTimeZone().isEnabled());
    EXPECT_FALSE(p.deleteLocationInTableView(table)) << "left to the table";
    // The slot is called directly although its button is disabled, and it answers with an
    // explanation instead of doing nothing.
    p.onDeleteTimeZone();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title,
              "Coordinated Universal Time is built in and cannot be deleted.\n"
              "No other selected time zone can be deleted.");
    EXPECT_TRUE(posted.isEmpty());

    alerts.sheets.clear();
    select(table, {0, 2});
    EXPECT_TRUE(p.deleteTimeZone().isEnabled());
    // True means the pane dealt with the key itself. One deletable zone in the selection is enough
    // for that.
    EXPECT_TRUE(p.deleteLocationInTableView(table));
    ASSERT_EQ(alerts.sheets.size(), 2);
    // The plural follows the two selected zones, although only one of them will go.
    EXPECT_EQ(alerts.sheets[0].title, "Do you want to delete the selected time zones?");
    EXPECT_EQ(alerts.sheets[1].title,
              "Coordinated Universal Time is built in and was not deleted.");
    // Z0 is gone and Z1 has moved from position 3 to 2.
    EXPECT_EQ(storedNames(key::TimeZones, field::Abbreviation), QStringList({"UTC", "BMT", "Z1"}));
    EXPECT_EQ(deletedPositions(0), Array({2}));
    EXPECT_EQ(selectedPositions(table), QList<qint64>({0}));

    // One zone used by a clock (now at 2) and the built-ins.
    alerts.sheets.clear();
    select(table, {0, 1, 2});
    p.onDeleteTimeZone();
    // No zone here is deletable, so there is one report and no question. It still names Zone 1 as
    // used by a clock after its move.
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title,
              "Coordinated Universal Time and Internet Time are built in and cannot be "
              "deleted.\nZone 1 (Z1) cannot be deleted because a clock uses it.");
}

TEST_F(Pane, DeleteButtonsAndMenusFollowTheSelection) {
    numberedCities(3);
    zones(1);
    clocksUsing({});
    CitiesAndTimeZones& p = make();
    EXPECT_FALSE(p.deleteCity().isEnabled());
    EXPECT_FALSE(p.deleteLocationInTableView(p.citiesTable()));
    // Finds a menu item by the action name kept in its data, which does not depend on the title
    // shown.
    auto item = [](QMenu& menu, const char* action) {
        for (QAction* a : menu.actions())
            if (a->data().toString() == QLatin1String(action))
                return a;
        // The cast gives both returns the type QAction*; a bare nullptr would have another type,
        // and the lambda's return type could not be deduced.
        return static_cast<QAction*>(nullptr);
    };
    QAction* weather = item(p.cityActions(), "onShowWeather");
    QAction* edit = item(p.timeZoneActions(), "onEditTimeZone");
    QAction* duplicate = item(p.timeZoneActions(), "onDuplicateTimeZone");
    ASSERT_TRUE(weather && edit && duplicate);
    EXPECT_FALSE(p.validateMenuItem(weather));
    select(p.citiesTable(), {0, 2});
    EXPECT_TRUE(p.deleteCity().isEnabled());
    EXPECT_TRUE(p.validateMenuItem(weather));
    p.onShowWeather();
    // A single call carrying both selected positions.
    EXPECT_EQ(shell.weather, QList<QList<qint64>>({{0, 2}}));

    select(p.timeZonesTable(), {0}); // UTC
    EXPECT_FALSE(p.validateMenuItem(edit));
    // UTC may be duplicated but not edited, whereas Internet Time below allows neither.
    EXPECT_TRUE(p.validateMenuItem(duplicate));
    select(p.timeZonesTable(), {1}); // Internet Time
    EXPECT_FALSE(p.validateMenuItem(duplicate));
    select(p.timeZonesTable(), {2});
    EXPECT_TRUE(p.validateMenuItem(edit));
    // A user zone next to a built-in one: Edit stays off although zone 2 alone allows it.
    select(p.timeZonesTable(), {1, 2});
    EXPECT_FALSE(p.validateMenuItem(edit));
}

TEST_F(Pane, TypedNamesKeepTheirStoredKeyOnlyWhenUnchanged) {
    Bundle german(Bundle::mainBundle().bundlePath());
    // German comes first, so the sheet can show a name that differs from the stored English one.
    german.setPreferredLanguages({"de", "en"});
    gLocationsBundle = &german;
    prefs.setArray(key::TimeZones, {zoneRecord("Central European Time", "CET", 0, 3600)});
    CitiesAndTimeZones& p = make();
    select(p.timeZonesTable(), {0});
    p.onEditTimeZone();
    QLineEdit& name = *p.timeZoneSheet().timeZone;
    // Taken before any typing, as the exact text that stands for the stored key.
    const QString shown = name.text();
    auto typeInto = [](QLineEdit& field, const QString& text) {
        field.setText(text);
        // QLineEdit::setText does not emit textEdited, so the signal of a user's edit is sent by
        // hand.
        Q_EMIT field.textEdited(text);
    };
    typeInto(name, shown + "x");
    EXPECT_EQ((*p.editedRecord())["Time Zone"].string(), shown + "x");
    typeInto(name, shown);
    // Typing the shown text again brings back the stored English name, not the translation, even
    // after an edit in between.
    EXPECT_EQ((*p.editedRecord())["Time Zone"].string(), "Central European Time");
    typeInto(name, shown.toUpper());
    EXPECT_EQ((*p.editedRecord())["Time Zone"].string(), shown.toUpper()) << "only its exact text";
    typeInto(*p.timeZoneSheet().offsetHours, "5");
    EXPECT_EQ((*p.coordinates())["UTCOffsetHours"].integerValue(), 5);
    // Blanks alone count as no abbreviation.
    typeInto(*p.timeZoneSheet().abbreviation, "  ");
    EXPECT_FALSE(p.timeZoneSheet().ok->isEnabled());
    p.onTimeZoneCancel();
}

TEST_F(Pane, ImportedCitiesAreSelected) {
    numberedCities(3);
    clocksUsing({});
    CitiesAndTimeZones& p = make();
    Array cities = prefs.locationsForKey(key::Cities);
    // Both are stored last, at 3 and 4, but by name they fall before and after the numbered
    // cities. The check therefore uses positions and not rows.
    cities << Value(cityRecord("Aaa", "", 3)) << Value(cityRecord("Zzz", "", 4));
    prefs.setArray(key::Cities, cities);
    // The notice names no positions, so the pane has to find the new cities itself. They must be
    // stored before it is posted.
    NotificationCenter::defaultCenter().post(msg::CitiesImported, QString(msg::Object));
    EXPECT_EQ(selectedPositions(p.citiesTable()), QList<qint64>({3, 4}));
}

} // namespace
} // namespace hrl
