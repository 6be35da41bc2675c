// The Time Converter pane over private settings: its sides, the edit through its fields,
// invert, deletions, the copied texts, Copy, the share menu and the options sheet.
#include "ConverterPlaces.h"
#include "RecordingOpener.h"

#include "controls/VLNDSegmentedControl.h"
#include "controls/date-time/VLDateTime.h"
#include "panes/locations-table/EmbeddedLocationsTableView.h"
#include "panes/time-converter/TimeConverter.h"
#include "panes/time-converter/TimeConverterMath.h"
#include "panes/time-converter/TimeConverterText.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/ShareService.h"
#include "platform/text/TextFormat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QTextDocument>

namespace hrl {
namespace {

using namespace test;

// Expected texts are looked up by key in the main bundle, so an expectation built on L() follows
// the wording of the strings file instead of holding a copy of it.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Registers itself as the share service for as long as it lives and leaves null behind. Two must
// not overlap: the first to go would unregister the other as well.
struct RecordingShare final : ShareService {
    RecordingShare() { setShareService(this); }
    ~RecordingShare() override { setShareService(nullptr); }
    QList<SharingService> servicesForText(const QString& text) override {
        asked << text;
        // Two services are offered, e-mail and one other, so that the share test can tell a
        // filtered menu from an unfiltered one.
        return {{QStringLiteral("com.example.Printer"), QStringLiteral("Print"), {}},
                {emailSharingServiceName(), QStringLiteral("Email"), {}}};
    }
    bool perform(const QString& name, const QString& text) override {
        performed << qMakePair(name, text);
        return true;
    }
    QStringList asked;
    QList<QPair<QString, QString>> performed;
};

// Tests write the settings first, through the helpers below, and then call make(), which builds
// the pane over a service made from the same prefs. What the pane stores can therefore be read
// back from prefs, and what it shows from its left() and right() sides.
class Converter : public LocationsTest {
protected:
    Converter() { service = usEnglishService(prefs); }
    // The pane works through a bare pointer to the service, so it is dropped here, before the
    // members and the base class are torn down.
    ~Converter() override { pane.reset(); }

    TimeConverter& make() {
        // The assignment builds the new pane before it destroys the old one. A test that wants a
        // second pane resets the first beforehand, or both would live on the same settings for a
        // moment.
        pane = std::make_unique<TimeConverter>(service.get());
        return *pane;
    }
    void at(Date instant) { prefs.setObject(key::NewTimeConverterDate, Value(instant)); }
    void cities(const QList<Dict>& records) { prefs.setArray(key::Cities, arrayOf(records)); }
    void zones(const QList<Dict>& records) { prefs.setArray(key::TimeZones, arrayOf(records)); }
    // Replaces the table's whole stored state with its contents alone, so any sort key or column
    // width stored before is gone.
    void showZones(QLatin1String tableKey) {
        prefs.setDict(tableKey, {{field::Contents, QString(key::TimeZones)}});
    }
    // Text format 0 puts rich text beside the plain text and 1 gives plain text alone. Layout 0
    // writes title and date on lines of their own, layout 1 one tab-separated line for each side.
    // The one flag `all` drives the three optional fields together: zone, daylight saving time and
    // difference.
    void copyOptions(qint64 layout, bool all, qint64 textFormat = 1) {
        prefs.setInteger(key::CopyTextFormat, textFormat);
        prefs.setInteger(key::CopyLayout, layout);
        prefs.setInteger(key::CopyDateFormat, 1);
        prefs.setBool(key::CopyTimeZone, all);
        prefs.setBool(key::CopyDaylightSavingTime, all);
        prefs.setBool(key::CopyDifference, all);
    }
    // A person types a time into a field: the focus, the hour's digits, Tab, the minute's,
    // Tab, A or P; then leaves the field. Each digit sends the field's action.
    static void typeTime(VLDateTime& field, int hour, int minute) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&field, &in);
        // Hours are typed on a twelve-hour clock, always with two digits: 0:30 becomes 12, Tab,
        // 30, Tab, a, and 23:00 becomes 11, Tab, 00, Tab, p.
        const QString keys = QString::asprintf("%02d\t%02d\t", hour % 12 == 0 ? 12 : hour % 12, minute) +
                             QChar(hour < 12 ? u'a' : u'p');
        for (const QChar c : keys) {
            // Digits and letters carry only their text, with key code 0, while Tab carries only
            // its key code. The field has to read characters from the event's text.
            QKeyEvent press(QEvent::KeyPress, c == u'\t' ? Qt::Key_Tab : 0, Qt::NoModifier,
                            c == u'\t' ? QString() : QString(c));
            QApplication::sendEvent(&field, &press);
        }
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&field, &out);
    }
    // Builds the expected text from what the side's own date and time fields hold, each in its own
    // zone. A side that shows beats gets beats here too, since its time would not be written in
    // hours.
    QString dateTime(TimeConverter::Side& side) {
        const QString time = side.time->useBeats()
                                 ? service->beatsForDate(side.time->date(), side.time->timeZone())
                                 : service->stringForDateTimeFormat(side.time->date(), side.time->timeZone(), 0, false);
        return service->stringForDateDateFormat(side.date->date(), side.date->timeZone(), 0, 1) + u' ' + time;
    }

    std::unique_ptr<VLDateTimePreferences> service;
    std::unique_ptr<TimeConverter> pane;
};

TEST_F(Converter, BothSidesStartOnRowZeroAndAStaleIndexSelectsNothing) {
    cities({paris(0), newYork(1)});
    // An index of -1 means that nothing was chosen yet and lets the side take row 0. What gets
    // stored is the location's position in the settings' list, not its row, which is why row 0
    // ends up as 1.
    prefs.setInteger(key::LeftTimeConverterIndex, -1);
    prefs.setInteger(key::RightTimeConverterIndex, -1);
    at(Date::fromCivilUTC(2024, 7, 1, 10));
    TimeConverter& p = make();
    EXPECT_EQ(p.left().table->selectedRowList(), QList<int>{0});
    EXPECT_EQ(p.right().table->selectedRowList(), QList<int>{0});
    EXPECT_EQ(prefs.integerForKey(key::LeftTimeConverterIndex), 1); // "New York" sorts first
    EXPECT_EQ(prefs.integerForKey(key::RightTimeConverterIndex), 1);
    EXPECT_EQ(p.left().tabs->currentIndex(), 2);
    // Both sides hold New York, so there is no difference to write and a dash stands in its place.
    EXPECT_EQ(p.left().difference->text(), "-");
    EXPECT_TRUE(p.copyEnabled());

    pane.reset();
    // Position 7 lies beyond the two cities. Unlike -1 it is not replaced by row 0: the side stays
    // empty.
    prefs.setInteger(key::LeftTimeConverterIndex, 7);
    TimeConverter& again = make();
    EXPECT_TRUE(again.left().table->selectedRowList().isEmpty());
    EXPECT_EQ(again.left().tabs->currentIndex(), 0); // the "Cities" tab
    // The right index is still the 1 stored by the first pane, so one empty side is enough to turn
    // copying off. The plain text is then nullopt, not the text of the other side alone.
    EXPECT_FALSE(again.copyEnabled());
    EXPECT_FALSE(again.segmentedControl1().isSegmentEnabled(1));
    EXPECT_TRUE(again.segmentedControl2().isSegmentEnabled(0));
    // isVisibleTo() asks whether the label would show if its box did, so the check works although
    // this pane is never put on screen.
    EXPECT_FALSE(again.left().difference->isVisibleTo(again.left().box));
    EXPECT_EQ(again._copyPlainText(), std::nullopt);
}

// The sides are restored when the pane is first shown, from what was stored when it was made,
// even when a location notice came in between.
TEST_F(Converter, TheFirstShowRestoresTheSelectionsStoredWhenThePaneWasMade) {
    cities({paris(0), newYork(1)});
    prefs.setInteger(key::LeftTimeConverterIndex, 0);
    prefs.setInteger(key::RightTimeConverterIndex, -1);
    at(Date::fromCivilUTC(2024, 7, 1, 10));
    for (const bool cityAddedBeforeShow : {false, true}) {
        SCOPED_TRACE(cityAddedBeforeShow);
        // The first round stores 1 here, so the index goes back to -1 before each pane is made.
        prefs.setInteger(key::RightTimeConverterIndex, -1);
        make();
        // Until the show the tables are reached by object name and not through left() and right(),
        // so that show() is the first thing asked of the pane itself.
        const auto* left = pane->view()->findChild<EmbeddedLocationsTableView*>(QStringLiteral("leftTable"));
        const auto* right = pane->view()->findChild<EmbeddedLocationsTableView*>(QStringLiteral("rightTable"));
        ASSERT_TRUE(left && right);
        // Sorted by name the rows are New York, Paris. With Kathmandu added they are Kathmandu,
        // New York, Paris, which moves New York from row 0 to 1 and Paris from 1 to 2.
        const int newYorkRow = cityAddedBeforeShow ? 1 : 0;
        if (cityAddedBeforeShow) {
            cities({paris(0), newYork(1), kathmandu(2)}); // sorts first
            // The notice does not carry the new city, so the list has to be stored before it is
            // posted.
            NotificationCenter::defaultCenter().post(msg::CityAdded, QString(msg::Object));
        }
        pane->view()->show();
        EXPECT_EQ(left->selectedRowList(), QList<int>{newYorkRow + 1}); // Paris
        // The right side had no choice stored and takes the row that was first when the pane was
        // made. In the second round that is row 1, not Kathmandu, which has become row 0 since.
        EXPECT_EQ(right->selectedRowList(), QList<int>{newYorkRow});
        EXPECT_EQ(prefs.integerForKey(key::LeftTimeConverterIndex), 0);
        EXPECT_EQ(prefs.integerForKey(key::RightTimeConverterIndex), 1); // New York, the first row then
        EXPECT_EQ(pane->left().timeZone->text(), "UTC+0200 (CEST)");
        EXPECT_TRUE(pane->copyEnabled());
        pane.reset();
        cities({paris(0), newYork(1)});
    }
}

TEST_F(Converter, TypingInTheSkippedHourMovesBothSides) {
    cities({paris(0)});
    // This record has a fixed offset of -18000 seconds and no daylight time, so the right side
    // stays at UTC-5 on a date when New York itself is at UTC-4.
    zones({zoneRecord("Eastern Standard Time", "EST", 0, -18000)});
    showZones(key::RightTimeConverterTable);
    prefs.setInteger(key::LeftTimeConverterIndex, 0);
    prefs.setInteger(key::RightTimeConverterIndex, 0);
    // Paris goes from 02:00 to 03:00 at 01:00 UTC on this day, so the pane starts half an hour
    // before the change.
    at(Date::fromCivilUTC(2024, 3, 31, 0, 30)); // 01:30 CET
    TimeConverter& p = make();
    EXPECT_EQ(p.left().timeZone->text(), "UTC+0100 (CET)");
    EXPECT_EQ(p.left().dst->text(), L("DSTNotInEffect1"));
    EXPECT_FALSE(p.left().dst->toolTip().isEmpty());
    EXPECT_EQ(p.right().dstLabel->text(), L("DaylightTimeZoneLabel"));

    p.left().time->setHour(2); // 02:30 in the skipped hour
    // setHour() only changes the field; the pane takes the edit over when the action is sent.
    // 02:30 is read with the offset from before the change, giving 01:30 UTC, and that instant
    // shows as 03:30 CEST.
    ASSERT_TRUE(p.left().time->sendAction());
    EXPECT_EQ(p.instant(), Date::fromCivilUTC(2024, 3, 31, 1, 30));
    EXPECT_EQ(prefs.objectForKey(key::NewTimeConverterDate).date(), p.instant());
    EXPECT_EQ(p.left().time->hour(), 3);
    EXPECT_EQ(p.left().timeZone->text(), "UTC+0200 (CEST)");
    EXPECT_EQ(p.left().dst->text(), L("DSTInEffect1"));
    // 01:30 UTC less five hours is 20:30 on the evening before.
    EXPECT_EQ(p.right().time->hour(), 20);
    EXPECT_EQ(p.right().timeZone->text(), "UTC-0500 (EST)");
    // The left difference is the right side's offset minus the left's: -5 - 2 = -7, so seven hours
    // are subtracted.
    EXPECT_EQ(p.left().difference->text(),
              formatText(L("SubtractHoursMinutes"), {formatText(L("Difference2"), {7})}));

    // The picker moves the instant by whole days; the zone side by exactly the edit.
    p.right().datePicker->setDate(p.right().datePicker->date().addDays(1));
    // Unlike the time field, the picker moves the instant as soon as its date is set, without
    // sendAction().
    EXPECT_EQ(p.instant(), Date::fromCivilUTC(2024, 4, 1, 1, 30));
    p.right().time->setHour(21);
    p.right().time->sendAction();
    EXPECT_EQ(p.instant(), Date::fromCivilUTC(2024, 4, 1, 2, 30));
}

// Times typed digit by digit on the days DST starts and ends, over a time shown before the
// change and one after it: the instant is the wall time typed, as ICU reads it (a time in
// a repeated hour in the offset it was typed in), and Tokyo follows.
TEST_F(Converter, TimesTypedDigitByDigitOnDSTChangeDaysAgreeWithIcu) {
    // One day on which a zone changes its offset. `standard` and `daylight` are the two offsets
    // from UTC in seconds; ICU's helper needs both to try each reading of a wall time.
    struct Day {
        const char* zone;
        Dict city;
        int month, day;
        int32_t standard, daylight;
    };
    // Each zone comes with the day its daylight time starts in 2027 and the day it ends. Lord Howe
    // moves by only half an hour, from 37800 to 39600 seconds, so a fixed one-hour shift would
    // fail there.
    const Day days[] = {
        {"Europe/Paris", paris(0), 3, 28, 3600, 7200},
        {"Europe/Paris", paris(0), 10, 31, 3600, 7200},
        {"America/New_York", newYork(0), 3, 14, -18000, -14400},
        {"America/New_York", newYork(0), 11, 7, -18000, -14400},
        {"Australia/Lord_Howe", lordHowe(0), 10, 3, 37800, 39600},
        {"Australia/Lord_Howe", lordHowe(0), 4, 4, 37800, 39600},
    };
    // The times fall before, inside and after the changes. 2:30 is skipped or repeated in Paris,
    // 1:30 is repeated in New York, and 1:45 and 2:15 hit Lord Howe's repeated and skipped half
    // hours.
    const QList<QPair<int, int>> typedTimes{{0, 30}, {1, 30}, {1, 45}, {2, 0},  {2, 15},
                                            {2, 30}, {2, 45}, {3, 30}, {10, 0}, {23, 0}};
    zones({zoneRecord("Japan Standard Time", "JST", 0, 32400)});
    showZones(key::RightTimeConverterTable);
    prefs.setInteger(key::LeftTimeConverterIndex, 0);
    prefs.setInteger(key::RightTimeConverterIndex, 0);
    for (const Day& d : days) {
        cities({d.city});
        const Date midnight = Date::fromCivilUTC(2027, unsigned(d.month), unsigned(d.day));
        at(midnight.addingSeconds(900 - d.standard)); // 00:15, before the change
        TimeConverter& p = make();
        TimeConverter::Side& side = p.left();
        // The same times are typed over an early and a late time of the day, because the offset in
        // force before the edit decides how a repeated time is read.
        for (const QPair<int, int>& start : {qMakePair(0, 15), qMakePair(23, 0)}) {
            for (const auto& [hour, minute] : typedTimes) {
                typeTime(*side.time, start.first, start.second);
                // Has to be read after the start time is typed and before the tested one, while
                // the old offset is still shown.
                const int32_t shownOffset = icuOffset(d.zone, p.instant());
                const Date wall = midnight.addingSeconds(hour * 3600 + minute * 60);
                const QList<Date> icu = icuInstantsFor(d.zone, wall, d.standard, d.daylight);
                // ICU's own reading stands unless the wall time occurs twice; then the candidate
                // with the shown offset wins. On 31 October in Paris, 2:30 typed over 0:15 (7200
                // seconds) means 00:30 UTC, but typed over 23:00 (3600 seconds) it means 01:30
                // UTC.
                Date expected = icuWallTime(d.zone, wall);
                for (const Date candidate : icu)
                    if (icu.size() == 2 && wall.secondsSince(candidate) == shownOffset)
                        expected = candidate;
                typeTime(*side.time, hour, minute);
                const QString where = QStringLiteral("%1 %2-%3, %4:%5 typed over %6 shown")
                                          .arg(d.zone).arg(d.month).arg(d.day).arg(hour).arg(minute).arg(shownOffset);
                // Stops at the first wrong instant, since the entries that follow are typed over
                // the state this one leaves.
                ASSERT_EQ(p.instant(), expected) << where.toStdString();
                const int32_t offset = icuOffset(d.zone, expected);
                // Adding the offset and reading the result as UTC gives the wall clock. For a
                // skipped time this differs from what was typed: 2:30 in Paris on 28 March comes
                // back as 3:30.
                const Date::Civil shown = expected.addingSeconds(offset).civilUTC();
                EXPECT_EQ(side.time->hour(), shown.hour) << where.toStdString();
                EXPECT_EQ(side.time->minute(), shown.minute) << where.toStdString();
                // The field's zone carries the whole offset in force as its raw offset, daylight
                // saving included, in milliseconds as ICU counts them.
                EXPECT_EQ(side.time->timeZone().getRawOffset(), offset * 1000) << where.toStdString();
                EXPECT_EQ(p.right().time->hour(), expected.addingSeconds(32400).civilUTC().hour) << where.toStdString();
            }
        }
        // The next round needs a pane that reads the new city and the new start instant as it is
        // made.
        pane.reset();
    }
}

// Before year 1 the picker shows the proleptic year as QDate counts it (no year 0), and a
// day picked moves the instant by whole days.
TEST_F(Converter, ThePickerShowsAndMovesDaysBeforeYearOne) {
    cities({paris(0)});
    prefs.setInteger(key::LeftTimeConverterIndex, 0);
    at(Date::fromCivilUTC(-43, 3, 15, 11)); // 15 March 44 BC, 12:00 at Paris' offset
    TimeConverter& p = make();
    QDateEdit& picker = *p.left().datePicker;
    // Date counts a year 0 and QDate does not, so civil year -43 is QDate's -44, and year 0
    // further down is QDate's -1.
    EXPECT_EQ(picker.date(), QDate(-44, 3, 15));
    picker.setDate(QDate(-44, 3, 16));
    EXPECT_EQ(p.instant(), Date::fromCivilUTC(-43, 3, 16, 11));
    picker.setDate(QDate(1, 1, 1).addDays(-1)); // 31 December 1 BC
    EXPECT_EQ(p.instant(), Date::fromCivilUTC(0, 12, 31, 11));
    EXPECT_EQ(picker.date(), QDate(-1, 12, 31));
}

TEST_F(Converter, InvertSwapsContentsColumnsWidthsSortSelectionAndFocus) {
    cities({paris(0), newYork(1), kathmandu(2)});
    zones({zoneRecord("Coordinated Universal Time", "UTC", 0, 0), zoneRecord("Internet Time", "BMT", 1, 3600, 0, false, true)});
    // The two table states differ in every value, so each expectation after the swap can tell a
    // value that moved from one that stayed.
    prefs.setDict(key::LeftTimeConverterTable, {{field::Contents, QString(key::Cities)},
                                                {field::PrimarySortKey, QStringLiteral("Country")},
                                                {field::Ascending, false},
                                                {field::Switched, true},
                                                {field::FirstColumnWidth, 120.0}});
    prefs.setDict(key::RightTimeConverterTable, {{field::Contents, QString(key::TimeZones)},
                                                 {field::PrimarySortKey, QStringLiteral("Time Zone")},
                                                 {field::Ascending, true},
                                                 {field::Switched, false},
                                                 {field::FirstColumnWidth, 90.0}});
    prefs.setInteger(key::LeftTimeConverterIndex, 2);
    prefs.setInteger(key::RightTimeConverterIndex, 1);
    at(Date::fromCivilUTC(2024, 1, 10, 12));
    TimeConverter& p = make();
    p.view()->show();
    // A widget gets the keyboard focus only in an active window. The view is therefore shown and
    // activated and the events are run before the swap, or the focus check at the end would have
    // nothing to follow.
    QApplication::setActiveWindow(p.view());
    p.left().time->setFocus();
    QApplication::processEvents();
    // Position 1 of the zones is the record made with the beats flag, so the right time field
    // counts beats.
    EXPECT_TRUE(p.right().time->useBeats());
    const QString leftTitle = converterTitle(p.left().table->locations().at(p.left().table->selectedRowList()[0]).dict(), true);
    EXPECT_EQ(leftTitle, "Kathmandu, Nepal");

    p._onInvert();
    EXPECT_EQ(p.left().table->contents(), key::TimeZones);
    EXPECT_EQ(p.right().table->contents(), key::Cities);
    EXPECT_FALSE(p.left().table->isSwitched());
    EXPECT_TRUE(p.right().table->isSwitched());
    EXPECT_EQ(p.left().table->primarySortKey(), "Time Zone");
    EXPECT_EQ(p.right().table->primarySortKey(), "Country");
    EXPECT_FALSE(p.right().table->isAscending());
    // Columns can be switched, so the width is looked up through the column that now stands first,
    // not through a fixed column number.
    EXPECT_EQ(p.left().table->horizontalHeader()->sectionSize(p.left().table->columnAtPosition(0)), 90);
    EXPECT_EQ(p.right().table->horizontalHeader()->sectionSize(p.right().table->columnAtPosition(0)), 120);
    EXPECT_EQ(prefs.integerForKey(key::LeftTimeConverterIndex), 1);
    EXPECT_EQ(prefs.integerForKey(key::RightTimeConverterIndex), 2);
    EXPECT_EQ(prefs.dictForKey(key::LeftTimeConverterTable).value(field::Contents).string(), key::TimeZones);
    // Rows depend on the sort order, so the selection is compared by stored position. The default
    // of -1 turns an empty selection into a failed expectation instead of an access out of range.
    EXPECT_EQ(p.left().table->indexForLocationInRow(p.left().table->selectedRowList().value(0, -1)), 1);
    EXPECT_EQ(p.right().table->indexForLocationInRow(p.right().table->selectedRowList().value(0, -1)), 2);
    EXPECT_TRUE(p.left().time->useBeats());
    // The daylight label goes with the kind of contents, not with the side, so the two labels
    // change places.
    EXPECT_EQ(p.left().dstLabel->text(), L("DaylightTimeZoneLabel"));
    EXPECT_EQ(p.right().dstLabel->text(), L("DaylightSavingTimeLabel"));
    EXPECT_TRUE(p.left().contentsMenu->actions().at(2)->isChecked()); // zONe
    EXPECT_TRUE(p.right().contentsMenu->actions().at(1)->isChecked()); // cITy
    // The focus follows the contents: it was in the left time field and is now in the right one.
    EXPECT_EQ(QApplication::focusWidget(), p.right().time);
    // Beats on the left: its difference is in beats.
    EXPECT_EQ(p.left().difference->text(), formatText(L("AddBeats"), {differenceBeats(20700 - 3600)}));
}

TEST_F(Converter, DeletingTheSelectedCityMovesToRowZeroOrNothing) {
    cities({paris(0), newYork(1), kathmandu(2)});
    prefs.setInteger(key::LeftTimeConverterIndex, 0);
    prefs.setInteger(key::RightTimeConverterIndex, 2);
    at(Date::fromCivilUTC(2024, 1, 10, 12));
    TimeConverter& p = make();
    // Paris goes; the stored positions shift down.
    cities({newYork(0), kathmandu(1)});
    // Once the list is written, the left index 0 already stands for New York. Going by that index
    // alone would select New York in row 1, instead of noticing that Paris is gone and taking row
    // 0.
    NotificationCenter::defaultCenter().post(msg::CitiesDeleted, QString(msg::Object));
    EXPECT_EQ(p.left().table->selectedRowList(), QList<int>{0});
    EXPECT_EQ(prefs.integerForKey(key::LeftTimeConverterIndex), 1); // "Kathmandu", row 0
    // The right side's city still exists, so it keeps its selection: Kathmandu's position shifts
    // from 2 to 1 and its row stays 0.
    EXPECT_EQ(p.right().table->selectedRowList(), QList<int>{0});
    EXPECT_EQ(prefs.integerForKey(key::RightTimeConverterIndex), 1);

    cities({});
    NotificationCenter::defaultCenter().post(msg::CitiesDeleted, QString(msg::Object));
    // With no city left there is no row 0 to fall back on, so the index returns to -1, the side to
    // its first tab, and copying is off.
    EXPECT_EQ(prefs.integerForKey(key::LeftTimeConverterIndex), -1);
    EXPECT_EQ(p.left().tabs->currentIndex(), 0);
    EXPECT_FALSE(p.copyEnabled());
}

TEST_F(Converter, PlainTextInBothLayouts) {
    // Honolulu is made without a daylight offset, which gives the "not used" text further down, as
    // opposed to "not in effect".
    cities({paris(0), ruledCity("Honolulu", "", 1, -36000, std::nullopt, "HST")});
    zones({zoneRecord("", "UTC", 0, 0), zoneRecord("Internet Time", "BMT", 1, 3600, 0, false, true)});
    prefs.setInteger(key::LeftTimeConverterIndex, 1);
    prefs.setInteger(key::RightTimeConverterIndex, 0);
    at(Date::fromCivilUTC(2024, 7, 1, 10, 15));

    copyOptions(0, false);
    TimeConverter& p = make();
    const QString left = dateTime(p.left()), right = dateTime(p.right());
    // 10:15 UTC less ten hours is 00:15 on the same day. The literal, with the narrow no-break
    // space U+202F before AM, pins down the helper that the next expectations rely on.
    EXPECT_EQ(left, "7/1/24 12:15\u202fAM");
    EXPECT_EQ(*p._copyPlainText(), "Honolulu\n" + left + "\n\nParis, France\n" + right + "\n");

    // Layout 1, everything: two lines of five fields.
    copyOptions(1, true);
    // Paris at +2 minus Honolulu at -10 makes twelve hours, added because the other side is ahead.
    const QString ahead = formatText(L("AddHoursMinutes"), {formatText(L("Difference2"), {12})});
    const QString text = *p._copyPlainText();
    const QStringList lines = text.split(u'\n');
    // Each of the two lines ends in a newline, so the split yields a third, empty piece.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], "");
    for (const QString& line : lines.mid(0, 2)) {
        EXPECT_EQ(line.split(u'\t').size(), 5) << line.toStdString();
        EXPECT_FALSE(line.endsWith(u'\t'));
    }
    EXPECT_EQ(lines[0], QStringList({"Honolulu", left, "UTC-1000 (HST)", L("DSTNotUsed2"), ahead}).join(u'\t'));

    // A zone without a name, and a beats zone showing beats.
    p.right().table->selectRows({p.right().table->rowForLocationAtIndex(0)});
    pane->toggleContents(p.right().contentsMenu->actions().at(2));
    EXPECT_EQ(p.right().table->contents(), key::TimeZones);
    p.right().table->selectRows({p.right().table->rowForLocationAtIndex(0)});
    // Without a name the title is the abbreviation alone, with no brackets; the named zone below
    // gets both.
    EXPECT_EQ(p._infoForSide(p.right())->title, "UTC");
    EXPECT_EQ(p._infoForSide(p.right())->dstInfo, L("StandardTimeZone2"));
    p.right().table->selectRows({p.right().table->rowForLocationAtIndex(1)});
    EXPECT_EQ(p._infoForSide(p.right())->title, "Internet Time (BMT)");
    // 10:15 UTC is 11:15 at UTC+1, or 40500 seconds into the day. A beat lasts 86.4 seconds, which
    // makes 468.75, and the fraction is cut off, not rounded.
    EXPECT_EQ(p._infoForSide(p.right())->dateTime, "7/1/24 @468");
    EXPECT_EQ(p._infoForSide(p.right())->timeZone, "UTC+0100 (BMT)");
}

TEST_F(Converter, CopyPutsPlainAndRichTextAndRetitlesTheMenuItem) {
    cities({paris(0), newYork(1)});
    at(Date::fromCivilUTC(2024, 7, 1, 10, 15));
    copyOptions(0, true, 0);
    TimeConverter& p = make();
    p._onCopy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("text/rtf"));
    EXPECT_EQ(data->text(), *p._copyPlainText());
    EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf1"));
    // The rich text is the plain text with attributes, in both layouts.
    EXPECT_EQ(p._copyRichText()->toPlainText(), *p._copyPlainText());
    // The options are read from the settings at each call, so a new layout takes effect without
    // making the pane again.
    prefs.setInteger(key::CopyLayout, 1);
    EXPECT_EQ(p._copyRichText()->toPlainText(), *p._copyPlainText());

    prefs.setInteger(key::CopyTextFormat, 1);
    // The clipboard is emptied so that what is found afterwards comes from copy() and not from
    // _onCopy() above.
    QApplication::clipboard()->clear();
    p.copy(nullptr);
    // The clipboard owns its data and replaces it with each change, so the earlier pointer must
    // not be used again.
    data = QApplication::clipboard()->mimeData();
    EXPECT_FALSE(data->hasFormat("text/rtf"));
    EXPECT_EQ(data->text(), *p._copyPlainText());

    QAction item(L("Copy"));
    EXPECT_FALSE(p.validateCopyMenuItem(&item)); // the pane's window is not the active one
    EXPECT_EQ(item.text(), L("Copy"));
}

TEST_F(Converter, TheShareMenuHandsTheTextToTheChosenService) {
    // Registered before the pane is made, so that the service is there when the pane is asked
    // whether it can share.
    RecordingShare share;
    cities({paris(0), newYork(1)});
    at(Date::fromCivilUTC(2024, 7, 1, 10, 15));
    copyOptions(0, true, 1);
    TimeConverter& p = make();
    ASSERT_TRUE(p.supportsSharing());
    QMenu* menu = p.sharingMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), L("TimeConverterSharingMenu"));
    // The menu is never opened here, so the call that fills it before display is made by hand.
    p.menuNeedsUpdate(menu);
    ASSERT_EQ(menu->actions().size(), 2); // the hidden text, then e-mail only
    EXPECT_EQ(menu->actions()[0]->text(), "hidden");
    EXPECT_FALSE(menu->actions()[0]->isVisible());
    EXPECT_EQ(menu->actions()[1]->text(), "Email");
    menu->actions()[1]->trigger();
    ASSERT_EQ(share.performed.size(), 1);
    EXPECT_EQ(share.performed[0].first, emailSharingServiceName());
    EXPECT_EQ(share.performed[0].second, *p._copyPlainText());
    // The menu is expected to be empty once the pending events have run, so it has to be filled
    // again before each use, as happens below.
    QApplication::processEvents();
    EXPECT_TRUE(menu->actions().isEmpty());

    // Rich text shares its characters.
    prefs.setInteger(key::CopyTextFormat, 0);
    p.menuNeedsUpdate(menu);
    EXPECT_EQ(share.asked.last(), *p._copyPlainText());
}

TEST_F(Converter, CancelKeepsTheStoredOptionsAndResetsTheControls) {
    cities({paris(0)});
    prefs.setBool(key::AutomaticallySetCurrentDateTime, false);
    copyOptions(0, true, 0);
    // Overrides the 1 that copyOptions() just stored, so that the value to be restored is not the
    // one the helper always writes.
    prefs.setInteger(key::CopyDateFormat, 4);
    TimeConverter& p = make();
    const TimeConverter::Options& o = p.options();
    p._onOptions();
    EXPECT_TRUE(o.sheet->isVisible());
    // The stored date format is the data of the chosen entry, not its row: at the end of this test
    // row 1 stores 2.
    EXPECT_EQ(o.dateFormat->currentData().toInt(), 4);
    // Formatting the pattern with an empty argument leaves its fixed words, which must open the
    // sample whatever date follows them.
    EXPECT_TRUE(o.dateSample->text().startsWith(formatText(L("Example"), {""})));
    // Every control is moved away from its stored value, so a setting written by mistake or a
    // control left as it was shows up after Cancel.
    o.automaticallySetDateTime->setChecked(true);
    o.textFormat->setCurrentIndex(1);
    o.layout->setCurrentIndex(1);
    o.dateFormat->setCurrentIndex(0);
    o.includeTimeZone->setChecked(false);
    o.includeDST->setChecked(false);
    o.includeDifference->setChecked(false);
    p.onCancel();
    EXPECT_FALSE(o.sheet->isVisible());
    EXPECT_FALSE(prefs.boolForKey(key::AutomaticallySetCurrentDateTime));
    EXPECT_EQ(prefs.integerForKey(key::CopyTextFormat), 0);
    EXPECT_EQ(prefs.integerForKey(key::CopyLayout), 0);
    EXPECT_EQ(prefs.integerForKey(key::CopyDateFormat), 4);
    EXPECT_TRUE(prefs.boolForKey(key::CopyTimeZone) && prefs.boolForKey(key::CopyDaylightSavingTime) &&
                prefs.boolForKey(key::CopyDifference));
    // The same controls serve the next opening, so Cancel has to fill them from the settings
    // again.
    EXPECT_FALSE(o.automaticallySetDateTime->isChecked());
    EXPECT_EQ(o.textFormat->currentIndex(), 0);
    EXPECT_EQ(o.layout->currentIndex(), 0);
    EXPECT_EQ(o.dateFormat->currentData().toInt(), 4);
    EXPECT_TRUE(o.includeTimeZone->isChecked() && o.includeDST->isChecked() && o.includeDifference->isChecked());

    p._onOptions();
    o.layout->setCurrentIndex(1);
    o.dateFormat->setCurrentIndex(1);
    p.onOK();
    EXPECT_EQ(prefs.integerForKey(key::CopyLayout), 1);
    EXPECT_EQ(prefs.integerForKey(key::CopyDateFormat), 2);
}


TEST_F(Converter, TheOptionsSheetCanOpenAgainAfterItsWindowWent) {
    cities({paris(0)});
    TimeConverter& p = make();
    auto window = std::make_unique<QWidget>();
    // The sheet is created as a child of the window that holds the view, so the view must be in
    // its window before the options are opened.
    p.view()->setParent(window.get());
    p._onOptions();
    ASSERT_EQ(p.options().sheet->parentWidget(), window.get());
    p.onCancel();
    // The view is taken out first, because a QWidget deletes its children and the pane still needs
    // its view.
    p.view()->setParent(nullptr);
    window.reset(); // takes the sheet with it
    EXPECT_TRUE(p.options().sheet.isNull());
    // The notice arrives while no sheet exists; the pane must get through it without touching the
    // deleted controls.
    NotificationCenter::defaultCenter().post(msg::DateTimePreferencesDidChange);
    p._onOptions();
    ASSERT_FALSE(p.options().sheet.isNull());
    // The new sheet starts from the settings, just like the first one.
    EXPECT_EQ(p.options().dateFormat->currentData().toInt(), prefs.integerForKey(key::CopyDateFormat));
    p.onOK();
}

} // namespace
} // namespace hrl
