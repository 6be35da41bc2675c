// The Meeting Planner pane: set-up over good and bad settings, the planned day, selections
// across interval changes, durations, the begun slots under a manual clock, wake and clock
// changes, the options sheet, city columns, favourites, the add-city menu and city notices.
#include "MeetingPlannerFixture.h"
#include "PrivateBus.h"

#include "controls/VLNDSegmentedControl.h"
#include "controls/services-bar/VLServiceButton.h"
#include "model/MessageNames.h"
#include "panes/cities/CitiesAndTimeZones.h"
#include "panes/locations-table/EmbeddedLocationsTableView.h"
#include "panes/meeting-planner/MeetingPlannerColumns.h"
#include "panes/meeting-planner/MeetingPlannerDates.h"
#include "platform/desktop/ShareService.h"
#include "platform/process/NotificationCenter.h"
#include "system/PowerManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <unicode/gregocal.h>

namespace hrl {
namespace {

using namespace test;

// The positions 0 to 3 in this list are the indexes the tests store and the column identifiers
// they expect.
const QStringList kZones{"Europe/Paris", "America/New_York", "Asia/Kathmandu", "Australia/Lord_Howe"};

class PlannerPane : public PlannerPaneTest {
protected:
    // Stores cities and record before opening the pane, since opening drops indexes that match no
    // stored city. The city indexes and the date override any that the caller put in more.
    MeetingPlanner& planned(const QList<qint64>& indexes, Dict more = {}) {
        cities(kZones);
        Array a;
        for (qint64 i : indexes)
            a << Value(i);
        more.insert(field::CityIndexes, a);
        more.insert(planner::Date, Value(Date::fromCivilUTC(2024, 10, 27, 12)));
        plannerWith(more);
        return make();
    }
    MeetingPlannerTableView& grid() { return pane->meetingPlannerTable(); }
};

TEST_F(PlannerPane, OpensOnItsSettingsWithOneColumnPerCity) {
    MeetingPlanner& p = planned({0, 1, 2}, {{field::ShowUTC, true}});
    EXPECT_EQ(columnIds(), (QStringList{"utc", "0", "1", "2"}));
    EXPECT_EQ(grid().gridModel().rowCount(), 24);
    // The base comes from the first city, not from the UTC column in front of it: midnight in
    // Paris, still at +2 hours, is 22:00 UTC the day before.
    EXPECT_EQ(*p.info().baseDate, Date::fromCivilUTC(2024, 10, 26, 22));
    EXPECT_TRUE(p.meetingDate().text().contains('\n'));
    EXPECT_EQ(p.datePicker().date(), QDate(2024, 10, 27));
    // Four even columns within the limits.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(grid().columnWidth(c), grid().columnWidth(0), 1);
    EXPECT_GE(grid().columnWidth(0), 100);
    // The clock stands at 09:30 UTC on the planned day, so some slots have yet to begin and need
    // the timer.
    EXPECT_TRUE(p.hasPastDatesTimer());
}

TEST_F(PlannerPane, BadSettingsOpenThePaneAndAreRepaired) {
    cities(kZones);
    prefs.setArray(key::MeetingPlanners, Array());
    // Of the four cities only position 1 exists here: 9 is past the end and -2 is negative, so
    // opening the pane removes both from the stored favourites.
    prefs.setArray(key::FavoriteCities, Array{Value(9), Value(1), Value(-2)});
    make();
    EXPECT_TRUE(columnIds().isEmpty());
    EXPECT_EQ(grid().gridModel().rowCount(), 0);
    EXPECT_EQ(storedFavorites(), QList<qint64>{1});

    // 17 matches no city and the second 1 is a repeat. The first 1 keeps its place, and the
    // repaired list is written back to the settings, not just used for the columns.
    plannerWith({{field::CityIndexes, Array{Value(1), Value(17), Value(1), Value(2)}},
                 {planner::Date, Value(Date::fromCivilUTC(2024, 3, 1, 12))}});
    make();
    EXPECT_EQ(columnIds(), (QStringList{"1", "2"}));
    EXPECT_EQ(storedIndexes(), (QList<qint64>{1, 2}));
}

TEST_F(PlannerPane, FirstShowingPlansTodayAtNoonUTC) {
    cities(kZones);
    MeetingPlanner& p = make();
    // Setting up the pane leaves the date unset; updatePane is what fills it in and stores it.
    EXPECT_FALSE(stored().contains(planner::Date));
    p.updatePane();
    EXPECT_EQ(stored().value(planner::Date).date(), Date::fromCivilUTC(2024, 10, 27, 12));
    // The grid needs both a date and a city, so its 24 rows appear only with this first city.
    p._addCityWithIndex(3);
    EXPECT_EQ(columnIds(), QStringList{"3"});
    EXPECT_EQ(grid().gridModel().rowCount(), 24);
}

TEST_F(PlannerPane, IntervalChangesKeepTheSelectedSpanOfTime) {
    MeetingPlanner& p = planned({0});
    grid().selectRows(9, 10);
    // Hourly rows 9 and 10 cover 09:00 to 11:00 from the grid's start. In quarter hours that is 36
    // up to, but not including, 44.
    p.onInterval(900);
    EXPECT_EQ(grid().selectedRowList(), (QList<int>{36, 37, 38, 39, 40, 41, 42, 43}));
    EXPECT_EQ(p.meetingDuration().text(), "2 hours");
    grid().selectRows(37, 38);
    // Quarter-hour rows 37 and 38 cover 09:15 to 09:45, which lies inside hourly row 9, so the
    // selection widens to that row. A single row shows no duration.
    p.onInterval(3600);
    EXPECT_EQ(grid().selectedRowList(), QList<int>{9});
    EXPECT_EQ(p.meetingDuration().text(), "");
    grid().clearRowSelection();
    // With nothing selected, the change of interval must not invent a selection.
    p.onInterval(1800);
    EXPECT_TRUE(grid().selectedRowList().isEmpty());
    EXPECT_EQ(stored().value(field::Interval).integerValue(), 1800);
    EXPECT_EQ(grid().gridModel().rowCount(), 48);
    // Three half-hour rows.
    grid().selectRows(4, 6);
    EXPECT_EQ(p.meetingDuration().text(), "1 hour 30 minutes");
}

// At the main window's least width (600) the bottom row keeps every control whole, the
// longest duration included, side by side inside the pane.
TEST_F(PlannerPane, TheBottomRowFitsTheWindowsLeastWidth) {
    MeetingPlanner& p = planned({0, 1}, {{field::Interval, 900}});
    // 95 quarter hours make 23 hours 45 minutes, a text with both parts at two digits.
    grid().selectRows(1, 95);
    ASSERT_EQ(p.meetingDuration().text(), "23 hours 45 minutes");
    window.setMinimumSize(600, 400); // as the main window's, whatever its content asks
    window.resize(600, 400);
    // The layout follows the resize only once events have run, so the widths can't be measured
    // straight away.
    ASSERT_TRUE(waitUntil([&] { return p.view()->width() == 600; }));
    EXPECT_LE(p.view()->minimumSizeHint().width(), 600);
    // Listed from left to right: the last loop relies on this order when it checks that each
    // control ends before the next one begins.
    QWidget* const row[] = {&p.mondayFriday(), &p.meetingDuration(), &p.segmentedControl1(),
                            &p.segmentedControl2()};
    for (QWidget* w : row) {
        SCOPED_TRACE(w->metaObject()->className());
        // The duration may wrap, so it needs only its minimum width here; its height is checked
        // further down against the height that width requires.
        EXPECT_GE(w->width(), w == &p.meetingDuration() ? w->minimumSizeHint().width() : w->sizeHint().width());
        EXPECT_LE(w->mapTo(p.view(), QPoint(w->width(), 0)).x(), p.view()->width());
    }
    EXPECT_GE(p.saturdaySunday().width(), p.saturdaySunday().sizeHint().width());
    EXPECT_GE(p.meetingDuration().height(), p.meetingDuration().heightForWidth(p.meetingDuration().width()));
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_LE(row[i]->mapTo(p.view(), QPoint(row[i]->width(), 0)).x(), row[i + 1]->mapTo(p.view(), QPoint()).x());
}

TEST_F(PlannerPane, SelectionsStayOneRunAndNeverTakeTheUTCColumn) {
    planned({0, 1}, {{field::ShowUTC, true}});
    grid().selectRows(3, 5);
    // A control-click two rows further would leave a gap: only the clicked row stays.
    grid().rowSelection().setCurrentIndex(grid().gridModel().index(8, 0), QItemSelectionModel::NoUpdate);
    // The current index was moved first without selecting, as a click does, so the grid can tell
    // which row was clicked. Adding row 8 to rows 3 to 5 would leave 6 and 7 out.
    grid().rowSelection().select(grid().gridModel().index(8, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    EXPECT_EQ(grid().selectedRowList(), QList<int>{8});
    // Next to the run it grows.
    grid().rowSelection().setCurrentIndex(grid().gridModel().index(9, 0), QItemSelectionModel::NoUpdate);
    grid().rowSelection().select(grid().gridModel().index(9, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid().selectedRowList(), (QList<int>{8, 9}));
    // Column 0 is UTC, which can't be selected; -1 means no column.
    grid().selectColumn(0);
    EXPECT_EQ(grid().selectedColumn(), -1);
    grid().selectColumn(2);
    EXPECT_EQ(grid().selectedColumn(), 2);
    // Rows and a column are not selected together: choosing the column has dropped rows 8 and 9.
    EXPECT_TRUE(grid().selectedRowList().isEmpty());
    EXPECT_TRUE(pane->removeCity().isEnabled());
    // The second argument is the clicked row. Rows without a gap come back sorted; with a gap only
    // the clicked row is kept.
    EXPECT_EQ(contiguousRows({4, 2, 3}, 2), (QList<int>{2, 3, 4}));
    EXPECT_EQ(contiguousRows({1, 5}, 5), QList<int>{5});
    EXPECT_TRUE(contiguousRows({}, 3).isEmpty());
}

TEST_F(PlannerPane, ASlotStartingNowIsStruckWhenItsTimerFires) {
    // The day starts at 22:00 UTC: at 09:30 UTC slots 0-11 have begun, slot 12 starts at
    // 10:00 UTC.
    MeetingPlanner& p = planned({0});
    EXPECT_EQ(p.info().slots.isPastDate.count(true), 12);
    // Slot 12 starts at this very instant. begunSlots doesn't count a slot starting at the time it
    // is given, yet the row must be struck once its timer has fired.
    time.source.advanceTo(Date::fromCivilUTC(2024, 10, 27, 10));
    EXPECT_EQ(p.info().slots.isPastDate.count(true), 13);
    EXPECT_TRUE(p.hasPastDatesTimer());
    // The clock set forward without timers: a clock change notice re-marks.
    time.source.setNow(Date::fromCivilUTC(2024, 10, 27, 15, 5));
    NotificationCenter::defaultCenter().post(QString(msg::DateTimeDidChange));
    EXPECT_EQ(p.info().slots.isPastDate.count(true), 18);
    time.source.setNow(Date::fromCivilUTC(2024, 10, 27, 20, 5));
    // Waking re-marks in the same way: 20:05 UTC is 22 hours 5 minutes in, which makes 23 slots.
    NotificationCenter::defaultCenter().post(QString(msg::PowerManagerDidWake));
    EXPECT_EQ(p.info().slots.isPastDate.count(true), 23);
    // A day in the past: every row struck, no timer.
    p.onDatePicker(QDate(2024, 10, 20));
    EXPECT_EQ(p.info().slots.isPastDate.count(false), 0);
    EXPECT_FALSE(p.hasPastDatesTimer());
}

TEST_F(PlannerPane, OptionsCancelKeepsEveryKeyAndOKStoresThemAtOnce) {
    MeetingPlanner& p = planned({0});
    const Dict before = stored();
    // The sheet's controls change nothing in the record until OK; Cancel also has to put the
    // controls themselves back, or the next opening would show the abandoned choices.
    p._onOptions();
    p.startHourMenus()[1]->setCurrentIndex(1);
    p.textFormat().setCurrentIndex(1);
    p.includeBoxes()[0]->setChecked(true);
    p.onOptionsCancel();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(p.startHourMenus()[1]->currentData().toLongLong(), 8);
    EXPECT_FALSE(p.includeBoxes()[0]->isChecked());
    // The same choices again, this time confirmed. Item 1 of the second menu is 9 o'clock, one
    // hour past the default of 8.
    p.startHourMenus()[1]->setCurrentIndex(1);
    p.textFormat().setCurrentIndex(1);
    p.onOptionsOK();
    EXPECT_EQ(stored().value(field::DayStartHour).integerValue(), 9);
    EXPECT_EQ(stored().value(key::CopyTextFormat).integerValue(), 1);
    // 08:00 in Paris is now morning.
    EXPECT_EQ(p.info().columns.value("0")[8].color, MorningEveningColor);
    // The menus show whole hours in the locale's own time format. Formatting 06:00 in GMT keeps a
    // local offset from shifting the hour.
    EXPECT_EQ(p.startHourMenus()[0]->itemText(0), service->stringForDateTimeFormat(Date::fromCivilUTC(2000, 1, 1, 6),
                                                                                    *icu::TimeZone::getGMT(), 0, false));
    EXPECT_TRUE(p.dateSample().text().startsWith("Example: "));
}

// The caller needs a reference, so after recording the failure this falls back to some button of
// the sheet and lets the test run on.
QPushButton& sheetButton(QDialog& sheet, const QString& title) {
    for (QPushButton* b : sheet.findChildren<QPushButton*>())
        if (b->text() == title)
            return *b;
    ADD_FAILURE() << "no button " << title.toStdString();
    return *sheet.findChild<QPushButton*>();
}

// The key goes straight to the focused widget, or to the sheet if nothing has the focus. Qt passes
// a key that a widget ignores on to its parent, so it can still reach the dialog.
void pressKey(QDialog& sheet, int key) {
    QWidget* target = sheet.focusWidget() ? sheet.focusWidget() : &sheet;
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Escape ? "\x1b" : "\r");
    QApplication::sendEvent(target, &e);
}

TEST_F(PlannerPane, OptionsSheetTakesReturnAsOKAndEscapeOrACloseAsCancel) {
    MeetingPlanner& p = planned({0});
    QDialog& sheet = p.optionsSheet();
    p._onOptions();
    ASSERT_TRUE(sheet.isVisible());
    // Showing the sheet sets the focus, so pending events are handled before the test moves it.
    QApplication::processEvents();
    // The focus resting on Cancel: Return is still OK.
    sheetButton(sheet, "Cancel").setFocus();
    p.startHourMenus()[1]->setCurrentIndex(1);
    pressKey(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(stored().value(field::DayStartHour).integerValue(), 9);
    // Both rounds start from the 9 stored by Return. The menu is set back to 8 o'clock, and the
    // cancel must leave 9 in the record and in the menu alike.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "closed");
        p._onOptions();
        QApplication::processEvents();
        p.startHourMenus()[1]->setCurrentIndex(0);
        if (escape)
            pressKey(sheet, Qt::Key_Escape);
        else
            sheet.close();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(stored().value(field::DayStartHour).integerValue(), 9);
        EXPECT_EQ(p.startHourMenus()[1]->currentData().toLongLong(), 9);
    }
}

TEST_F(PlannerPane, CitySheetTakesReturnAsOKWhereverTheFocusIs) {
    MeetingPlanner& p = planned({});
    QDialog& sheet = p.meetingLocationsSheet();
    p.onAddCity();
    ASSERT_TRUE(sheet.isVisible());
    QApplication::processEvents();
    p.meetingLocationsTable().selectRow(1);
    // Return in a dialog normally presses the focused button. The city being added while the
    // favourites stay empty shows that OK was taken instead.
    sheetButton(sheet, "Add to Favorites").setFocus();
    pressKey(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(storedIndexes().size(), 1);
    EXPECT_TRUE(storedFavorites().isEmpty());
    EXPECT_FALSE(p.currentCityIndex());
}

TEST_F(PlannerPane, ShowMenuTogglesStoreAndRecompute) {
    MeetingPlanner& p = planned({0, 1});
    // Each toggle flips the stored value and rebuilds the columns, so a second call brings back
    // the first state.
    p.onToggleUTC();
    EXPECT_EQ(columnIds(), (QStringList{"utc", "0", "1"}));
    EXPECT_TRUE(stored().value(field::ShowUTC).boolValue());
    p.onToggleUTC();
    EXPECT_EQ(columnIds(), (QStringList{"0", "1"}));
    p.onToggleWeekday();
    // The first row is 22:00 UTC on Saturday 26 October, 18:00 in New York. With the weekday
    // shown, its text would start with "Sat".
    EXPECT_FALSE(p.info().columns.value("1")[0].time.startsWith("Sat"));
    p.onToggleDaylightSavingTime();
    EXPECT_FALSE(stored().value(field::ShowDaylightSavingTime).boolValue());
    p.onApperance(1);
    EXPECT_EQ(stored().value(field::Appearance).integerValue(), 1);
}

TEST_F(PlannerPane, YearStepsAndPickedDaysUnderFarZones) {
    // Noon UTC on 10 March is already 02:00 on 11 March in Kiritimati, so a picker that read the
    // stored instant in local time would show the wrong day. Havana skips midnight on that date.
    for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago", "America/Havana"}) {
        SCOPED_TRACE(zone);
        // The zone has to be set before planned(), because the pane receives its service when it
        // is made.
        useLocalZone(zone);
        MeetingPlanner& p = planned({0});
        p.datePicker().setDate(QDate(2024, 3, 10));
        EXPECT_EQ(stored().value(planner::Date).date(), Date::fromCivilUTC(2024, 3, 10, 12));
        EXPECT_EQ(p.datePicker().date(), QDate(2024, 3, 10));
        p.onNextYear();
        EXPECT_EQ(p.datePicker().date(), QDate(2025, 3, 10));
        p.onPreviousYear();
        // Two steps back from 2025 pass the year first picked and end in 2023, with the stored
        // time still at noon UTC.
        p.onPreviousYear();
        EXPECT_EQ(stored().value(planner::Date).date(), Date::fromCivilUTC(2023, 3, 10, 12));
    }
    // Today follows the local calendar date: 04:30 UTC is still 9 March in Havana, 11 March
    // on Kiritimati.
    time.source.setNow(Date::fromCivilUTC(2024, 3, 10, 4, 30));
    // Havana is still at -5 hours here, so its clock reads 23:30 on the 9th. The result is noon
    // UTC of the local date, not the local time itself.
    EXPECT_EQ(todayPlannedDay(time.source.now(), *icuZone("America/Havana")), Date::fromCivilUTC(2024, 3, 9, 12));
    time.source.setNow(Date::fromCivilUTC(2024, 3, 10, 11, 0));
    // At +14 hours, 11:00 UTC is 01:00 on the next date.
    EXPECT_EQ(todayPlannedDay(time.source.now(), *icuZone("Pacific/Kiritimati")), Date::fromCivilUTC(2024, 3, 11, 12));
}

TEST(PlannerYearSteps, StopAtTheCalendarsLimits) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar gregorian(status);
    // 9999 BC: astronomical year -9998.
    const Date farPast = Date::fromCivilUTC(-9998, 6, 1, 12);
    // The limit applies per direction: from 9999 BC there is no step back but there is one
    // forward, and from 9999 AD the reverse holds for the forward step.
    EXPECT_FALSE(yearStep(farPast, gregorian, false));
    EXPECT_TRUE(yearStep(farPast, gregorian, true));
    EXPECT_FALSE(yearStep(Date::fromCivilUTC(9999, 6, 1, 12), gregorian, true));
    // Back from 1 AD is 1 BC, and back again 2 BC.
    const auto bc1 = yearStep(Date::fromCivilUTC(1, 6, 1, 12), gregorian, false);
    ASSERT_TRUE(bc1);
    gregorian.setTime(bc1->toUDate(), status);
    // ICU's era 0 is BC, where year numbers grow going back. A step back must therefore raise the
    // number from 1 to 2, not lower it.
    EXPECT_EQ(gregorian.get(UCAL_ERA, status), 0);
    EXPECT_EQ(gregorian.get(UCAL_YEAR, status), 1);
    gregorian.setTime(yearStep(*bc1, gregorian, false)->toUDate(), status);
    EXPECT_EQ(gregorian.get(UCAL_YEAR, status), 2);

    std::unique_ptr<icu::Calendar> buddhist(icu::Calendar::createInstance(icu::Locale("th_TH@calendar=buddhist"), status));
    ASSERT_TRUE(U_SUCCESS(status));
    // The step is taken in the calendar passed in: 2024 is 2567 in the Buddhist calendar, so the
    // result is 2566, or 2023. The starting date, 29 February, doesn't exist in that year.
    const auto back = yearStep(Date::fromCivilUTC(2024, 2, 29, 12), *buddhist, false);
    ASSERT_TRUE(back);
    buddhist->setTime(back->toUDate(), status);
    EXPECT_EQ(buddhist->get(UCAL_YEAR, status), 2566);
    EXPECT_EQ(back->civilUTC().year, 2023);
}

TEST(PlannerColumns, WidthsSpreadWithinTheLimits) {
    // A third of 1000 would be 333, so the upper limit of 300 applies and some width stays unused.
    EXPECT_EQ(spreadColumnWidths(1000, 3, false), QList<int>(3, 300));
    EXPECT_EQ(spreadColumnWidths(1000, 10, false), QList<int>(10, 100));
    // These widths add up to 787, which is five times 157 with 2 left over; the spare pixels go to
    // the first columns, one each. With the flag set the total is 788, so a third column gets one.
    EXPECT_EQ(spreadColumnWidths(802, 5, false), (QList<int>{158, 158, 157, 157, 157}));
    EXPECT_EQ(spreadColumnWidths(802, 5, true), (QList<int>{158, 158, 158, 157, 157}));
    EXPECT_TRUE(spreadColumnWidths(802, 0, false).isEmpty());
    // The span's start is rounded down and its end up: 9 × 3600 / 900 is 36, and the end, 11 ×
    // 3600 / 900, is 44, so the last row is 43.
    EXPECT_EQ(rowsAfterIntervalChange(3600, 900, 9, 10), (RowSpan{36, 43}));
    // Row 37 starts at 33300 s, or 9.25 hours, and row 38 ends at 9.75 hours; both fall in row 9.
    EXPECT_EQ(rowsAfterIntervalChange(900, 3600, 37, 38), (RowSpan{9, 9}));
    // A single row stays a single row: 05:00 becomes half-hour row 10 alone, although the hour
    // would fill rows 10 and 11.
    EXPECT_EQ(rowsAfterIntervalChange(3600, 1800, 5, 5), (RowSpan{10, 10}));
}

TEST(PlannerColumns, DeletedCitiesRenumberTheRest) {
    // Position 3 is deleted itself and drops out. 5 has one deleted position below it and becomes
    // 4; 8 has two and becomes 6; 2 has none and stays.
    EXPECT_EQ(positionsAfterDeletion({2, 3, 5, 8}, {7, 3}), (QList<qint64>{2, 4, 6}));
    // In any order and with repeats.
    EXPECT_EQ(positionsAfterDeletion({2, 3, 5, 8}, {3, 7, 3}), (QList<qint64>{2, 4, 6}));
    // The order of the columns is kept, not sorted, and a repeated position above counts only
    // once.
    EXPECT_EQ(positionsAfterDeletion({8, 0}, {0}), QList<qint64>{7});
}

TEST_F(PlannerPane, ColumnsAddChangeRemoveAndReorder) {
    MeetingPlanner& p = planned({}, {{field::ShowUTC, true}});
    // The UTC column is switched on but has no grid to belong to until there is a city.
    EXPECT_TRUE(columnIds().isEmpty());
    p.initPane(); // no column: nothing to spread
    p._addCityWithIndex(2);
    EXPECT_EQ(columnIds(), (QStringList{"utc", "2"}));
    p._addCityWithIndex(0);
    p._addCityWithIndex(2); // already there: only selected
    EXPECT_EQ(columnIds(), (QStringList{"utc", "2", "0"}));
    // UTC is column 0, so city 2, the first one added, is column 1. The replacement below acts on
    // this selected column.
    EXPECT_EQ(grid().selectedColumn(), 1);
    // Changing column 1 to the city of column 2 leaves one column, in column 1's place.
    p._replaceCityWithIndex(0);
    EXPECT_EQ(columnIds(), (QStringList{"utc", "0"}));
    EXPECT_EQ(storedIndexes(), QList<qint64>{0});
    p._addCityWithIndex(1);
    p._addCityWithIndex(3);
    // The UTC column stays first.
    grid().horizontalHeader()->moveSection(2, 0);
    EXPECT_EQ(columnIds(), (QStringList{"utc", "0", "1", "3"}));
    // Moving a column changes the stored city order as well, so the pane would open again with
    // city 3 first.
    grid().horizontalHeader()->moveSection(3, 1);
    EXPECT_EQ(columnIds(), (QStringList{"utc", "3", "0", "1"}));
    EXPECT_EQ(storedIndexes(), (QList<qint64>{3, 0, 1}));
    grid().selectColumn(3);
    EXPECT_TRUE(p._removeCity());
    // After the last column is removed the selection falls back to the new last one, so repeated
    // removal keeps working.
    EXPECT_EQ(grid().selectedColumn(), 2);
    grid().selectColumn(-1);
    EXPECT_FALSE(p._removeCity());
    // Two cities remain behind the UTC column; once the first is removed, the other takes its
    // place as column 1.
    for (int i = 0; i < 2; ++i) {
        grid().selectColumn(1);
        EXPECT_TRUE(p._removeCity());
    }
    // The last city took the UTC column along.
    EXPECT_TRUE(columnIds().isEmpty());
    EXPECT_EQ(grid().gridModel().rowCount(), 0);
}

TEST_F(PlannerPane, FavouritesStaySortedByName) {
    MeetingPlanner& p = planned({0, 1, 2, 3});
    // There is no UTC column, so column and city numbers are the same. The cities are added as
    // Lord Howe, Paris, New York and must still be stored by name.
    for (int c : {3, 0, 1}) {
        grid().selectColumn(c);
        p.onAddToFavorites(false);
    }
    // Lord Howe, New York, Paris.
    EXPECT_EQ(storedFavorites(), (QList<qint64>{3, 1, 0}));
    p.onRemoveFromFavorites(false);
    // No favourite begins with "O", so the first name after it is taken: Paris, row 2. "Zz" comes
    // after them all and ends on the last row.
    EXPECT_TRUE(p.selectString("O", p.favoritesTable()));
    EXPECT_EQ(p.favoritesTable().currentIndex().row(), 2);
    EXPECT_TRUE(p.selectString("Zz", p.favoritesTable()));
    EXPECT_EQ(p.favoritesTable().currentIndex().row(), 2);
    // The grid isn't a list of names, so typing in it selects nothing and is reported as not
    // handled.
    EXPECT_FALSE(p.selectString("A", p.meetingPlannerTable()));
    p.favoritesTable().selectRow(1);
    EXPECT_TRUE(p.deleteRowInTable(p.favoritesTable()));
    EXPECT_EQ(storedFavorites(), (QList<qint64>{3, 0}));
    // With New York gone Paris moves up to row 1, and that row is selected, so a further delete
    // has a target.
    EXPECT_EQ(p.favoritesTable().currentIndex().row(), 1);
    p.onDone();
}

TEST_F(PlannerPane, AddCityMenuListsFavouritesAndEachClockCityOnce) {
    cities(kZones);
    // The list holds New York twice, a clock for UTC that is no city, and a city clock with index
    // -1. Only New York, once, and Paris are to appear in the menu.
    ClocksList list(arrayOf({cityClock("New York", 1), cityClock("Paris", 0), cityClock("New York", 1),
                             zoneClock("UTC", 0, 0), cityClock("Nowhere", -1)}),
                    false, prefs, [] { return MachineLocation{}; });
    gClocksList = &list;
    prefs.setArray(key::FavoriteCities, Array{Value(2)});
    MeetingPlanner& p = make();
    // The menu is never opened here, so the call that fills it is made by hand.
    p.menuNeedsUpdate(p.addCityMenu());
    QStringList titles;
    for (QAction* a : p.addCityMenu().actions())
        titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(titles.mid(1), (QStringList{"-", "Favorites", "Kathmandu", "-", "Clocks", "New York", "Paris"}));
    // The last entry is Paris, and choosing it adds city 0 as a column.
    p.addCityMenu().actions().last()->trigger();
    EXPECT_EQ(storedIndexes(), QList<qint64>{0});
    // The list is local to this test, so the global must let go of it before the test returns.
    gClocksList = nullptr;
}

TEST_F(PlannerPane, CityNoticesRenumberColumnsAndFavourites) {
    cities({"Europe/Paris", "America/New_York", "Asia/Kathmandu", "Australia/Lord_Howe", "Asia/Kolkata",
            "Pacific/Chatham", "Europe/London", "Asia/Tokyo", "America/Havana"});
    plannerWith({{field::CityIndexes, Array{Value(2), Value(3), Value(5), Value(8)}},
                 {planner::Date, Value(Date::fromCivilUTC(2024, 10, 27, 12))}});
    prefs.setArray(key::FavoriteCities, Array{Value(8), Value(3), Value(7)});
    MeetingPlanner& p = make();
    grid().selectColumn(3); // city 8
    Array remaining = prefs.locationsForKey(key::Cities);
    // The higher position is removed first; removing 3 first would shift city 7 down to 6.
    remaining.removeAt(7);
    remaining.removeAt(3);
    prefs.setArray(key::Cities, remaining);
    // The notice carries the old positions and comes after the shortened list has been stored, so
    // the pane must renumber its indexes before it looks up cities again.
    NotificationCenter::defaultCenter().post(QString(msg::CitiesDeleted), QString(msg::Object),
                                             Dict{{msg::DeletedLocationsKey, Array{Value(7), Value(3)}}});
    EXPECT_EQ(storedIndexes(), (QList<qint64>{2, 4, 6}));
    EXPECT_EQ(columnIds(), (QStringList{"2", "4", "6"}));
    // The selection follows the city, not the column number: old city 8 is now city 6, in column
    // 2.
    EXPECT_EQ(grid().selectedColumn(), 2);
    // Of 8, 3 and 7 only the first survives, renumbered for the two deleted positions below it.
    EXPECT_EQ(storedFavorites(), QList<qint64>{6});
    EXPECT_EQ(p.info().columns.keys().size(), 3);
}

TEST_F(PlannerPane, ADeletionInTheCitiesPaneRenumbersClocksPlannerCitiesAndFavourites) {
    const QStringList zones{"Europe/Paris", "America/New_York", "Asia/Kathmandu", "Australia/Lord_Howe",
                            "Asia/Kolkata", "Pacific/Chatham", "Europe/London", "Asia/Tokyo", "America/Havana"};
    cities(zones);
    ClocksList list(arrayOf({cityClock("Havana", 8)}), false, prefs, [] { return MachineLocation{}; });
    gClocksList = &list;
    plannerWith({{field::CityIndexes, Array{Value(2), Value(3), Value(5), Value(8)}},
                 {planner::Date, Value(Date::fromCivilUTC(2024, 10, 27, 12))}});
    prefs.setArray(key::FavoriteCities, Array{Value(8), Value(3)});
    make();
    // From here on this pane hides the fixture's cities(), so the settings had to be filled before
    // it.
    CitiesAndTimeZones cities(shell);
    LocationsTableView& table = cities.citiesTable();
    // A table row need not equal the position in the settings, so both cities are looked up, and
    // the rows are then sorted for the selection.
    QList<int> rows{table.rowForLocationAtIndex(3), table.rowForLocationAtIndex(7)};
    std::sort(rows.begin(), rows.end());
    table.selectRows(rows);
    cities.onDeleteCity(); // "Delete"
    EXPECT_EQ(prefs.locationsForKey(key::Cities).size(), 7);
    // One deletion has to reach three users of the same positions: the clock on Havana moves from
    // 8 to 6, as do the planner's column and the favourite.
    EXPECT_EQ(list.clockAtIndex(0).value(field::Index).integerValue(), 6);
    EXPECT_EQ(storedIndexes(), (QList<qint64>{2, 4, 6}));
    EXPECT_EQ(columnIds(), (QStringList{"2", "4", "6"}));
    EXPECT_EQ(storedFavorites(), QList<qint64>{6});
    // The renumbered column must still show the same city; a stale index would give another name
    // or none.
    EXPECT_EQ(grid().gridModel().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Havana");
    gClocksList = nullptr;
}

TEST_F(PlannerPane, AnEditedCityIsRenamedAndTheFavouritesResorted) {
    MeetingPlanner& p = planned({0, 1});
    // Stored behind the pane's back in the right order for the old names. After the rename Avignon
    // comes before Lord Howe, so the notice has to cause a new sort.
    prefs.setArray(key::FavoriteCities, Array{Value(3), Value(0)}); // Lord Howe, Paris
    Array all = prefs.locationsForKey(key::Cities);
    Dict paris = all[0].dict();
    paris.insert(field::City, "Avignon");
    all[0] = paris;
    prefs.setArray(key::Cities, all);
    // Sent only after the new name is stored, because the notice names the edited position and not
    // the new text.
    NotificationCenter::defaultCenter().post(QString(msg::CityEdited), QString(msg::Object),
                                             Dict{{msg::EditedLocationKey, 0}});
    EXPECT_EQ(grid().gridModel().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Avignon");
    EXPECT_EQ(storedFavorites(), (QList<qint64>{0, 3}));
    // The action menu's commands that need a column are off without one.
    QAction change;
    // The item's data holds its command's name, and by that name the pane decides whether the item
    // is enabled.
    change.setData(QStringLiteral("onChangeCity"));
    EXPECT_FALSE(p.validateMenuItem(&change));
    grid().selectColumn(1);
    EXPECT_TRUE(p.validateMenuItem(&change));
}

TEST_F(PlannerPane, RowsDragOutAsTextAndNothingDropsOnTheGrid) {
    planned({0});
    EXPECT_EQ(grid().dragDropMode(), QAbstractItemView::DragOnly);
    EXPECT_FALSE(grid().acceptDrops());
    EXPECT_FALSE(grid().viewport()->acceptDrops());
    // The caller owns the returned data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(pane->mimeDataForRows({22, 23}));
    ASSERT_TRUE(data);
    // Qt's convention is to list the richest format first, so a target that takes both prefers the
    // rich text.
    EXPECT_EQ(data->formats(), (QStringList{"text/rtf", "text/plain"}));
    // Without rows there is nothing to drag, and null is returned rather than an empty object.
    EXPECT_EQ(pane->mimeDataForRows({}), nullptr);
}

// Offers one service the pane doesn't know and one it does, and keeps what it was asked to send
// instead of sending it.
struct RecordingShare final : ShareService {
    QList<SharingService> servicesForText(const QString&) override {
        return {{"com.example.Chat", "Chat", {}}, {emailSharingServiceName(), "Email", {}}};
    }
    bool perform(const QString& name, const QString& text) override {
        performed << std::pair{name, text};
        return true;
    }
    QList<std::pair<QString, QString>> performed;
};

TEST_F(PlannerPane, CopyDoubleClickAndShareHandOutTheMeeting) {
    RecordingShare share;
    // Installed before planned() builds the pane, whose share menu and third segment depend on it.
    setShareService(&share);
    MeetingPlanner& p = planned({0, 1});
    ASSERT_NE(p.shareMenu(), nullptr);
    EXPECT_EQ(p.segmentedControl1().segmentCount(), 3);
    // Copy and share need selected rows, so their segments are off until rows 9 and 10 are chosen
    // below.
    EXPECT_FALSE(p.segmentedControl1().isSegmentEnabled(1));
    QAction copyItem;
    EXPECT_FALSE(p.validateCopyMenuItem(&copyItem));
    EXPECT_EQ(copyItem.text(), "Copy");

    grid().selectRows(9, 10);
    EXPECT_TRUE(p.segmentedControl1().isSegmentEnabled(1));
    EXPECT_TRUE(p.segmentedControl1().isSegmentEnabled(2));
    window.activateWindow();
    std::unique_ptr<QMimeData> expected(p.mimeDataForRows({9, 10}));
    // Emptied first, so that the comparison can't pass on text left from before.
    QApplication::clipboard()->clear();
    p.copy(nullptr);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text(), expected->text());
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data("text/rtf"), expected->data("text/rtf"));
    EXPECT_TRUE(expected->text().startsWith("Paris\n"));

    // A double-click outside the selection does nothing; inside it copies.
    QApplication::clipboard()->clear();
    p._onMeetingPlannerTableDoubleClick(3);
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    p._onMeetingPlannerTableDoubleClick(10);
    EXPECT_EQ(QApplication::clipboard()->text(), expected->text());

    // Only the known services are listed, after the hidden item that holds the text.
    p.menuNeedsUpdate(*p.shareMenu());
    // The service with an unknown name is left out, which leaves the hidden item and Email.
    const QList<QAction*> items = p.shareMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0]->isVisible());
    EXPECT_EQ(items[1]->text(), "Email");
    items[1]->trigger();
    ASSERT_EQ(share.performed.size(), 1);
    EXPECT_EQ(share.performed[0], (std::pair{emailSharingServiceName(), expected->text()}));
    // The menu is emptied only when events run, after the triggered item has finished its work;
    // until then its items are still in place.
    QCoreApplication::processEvents();
    EXPECT_TRUE(p.shareMenu()->isEmpty());
    // The service lives on this test's stack, so it must be withdrawn before the test returns.
    setShareService(nullptr);
}

} // namespace
} // namespace hrl
