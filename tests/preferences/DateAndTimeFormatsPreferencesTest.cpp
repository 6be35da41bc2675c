/*
 * Exercises the pane that lists, adds, edits and deletes date and time formats, and the sheets in
 * which one format is edited. The tests set a control, call the pane's or sheet's handler
 * themselves, then read the result from the preferences, the selection, the alerts and the posted
 * notifications. A format has two numbers, its position in the preferences and its row in the
 * name-sorted table, and several tests check that the two are not confused. Tests that use the
 * pane call open first, as it loads the formats and creates the pane.
 */
#include "PaneFixture.h"

#include "controls/services-bar/VLServiceButton.h"
#include "controls/tables/EmbeddedVLTableView.h"
#include "controls/tables/VLFocusDrawer.h"
#include "model/MessageNames.h"
#include "platform/text/TextFormat.h"
#include "preferences/DateAndTimeFormatsPreferences.h"
#include "preferences/DateFormatSheet.h"
#include "preferences/TimeFormatSheet.h"

#include "platform/plist/PropertyList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace hrl;
using namespace hrl::test;

namespace {

using Pane = DateAndTimeFormatsPreferences;

// The helpers work on the Date table and speak in table rows, not in positions in the preferences.
// The pane stays null until open is called.
class DateAndTimeFormatsPreferencesTest : public PaneFixture {
protected:
    std::unique_ptr<Pane> pane;

    // The order matters. Validation comes first because first() needs at least one stored format,
    // whose record is passed along with the given names. The pane comes last because it is built
    // on the service. Without names the formats stay as validation left them.
    void open(const QStringList& dateNames = {}) {
        preferences._validateDateFormats();
        if (!dateNames.isEmpty())
            storeFormats(key::DateFormats, dateNames,
                         preferences.formatsForKey(key::DateFormats).first().dict());
        loadFormats();
        make("en_GB");
        pane = std::make_unique<Pane>(service.get());
    }
    // Replaces the selection. The Select flag adds a row to those already chosen, so {2, 5} ends
    // with both selected; an empty list just clears.
    void select(const QList<int>& rows) {
        auto* table = pane->table(Pane::Date);
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select |
                                                QItemSelectionModel::Rows);
    }
    // The rows come in the selection model's order, which is not promised to be ascending. The
    // tests here compare one row or none, so a test that expects several should sort them first.
    QList<int> selected() const {
        QList<int> rows;
        for (const QModelIndex& i : pane->table(Pane::Date)->selectionModel()->selectedRows())
            rows << i.row();
        return rows;
    }
    QString rowName(int row) const { return dateFormats->localizedNameAtSortedFormatsIndex(row); }
};

// The build's bundle with its own "Region" table, main while it lives: a built-in format's
// shown name then differs from its key.
class RegionTableBundle {
public:
    // Builds a bundle in a temporary directory out of links to the build's resources, with a
    // Region table of its own. en.lproj has to be a real directory filled link by link: were it a
    // link itself, writing the table would change the build's bundle.
    explicit RegionTableBundle(const Dict& region) {
        const QString built = buildBundlePath() + QStringLiteral("/Contents/Resources");
        const QString resources = dir.path() + QStringLiteral("/X.app/Contents/Resources");
        QDir().mkpath(resources + QStringLiteral("/en.lproj"));
        for (const QFileInfo& entry :
             QDir(built).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (entry.fileName() != QLatin1String("en.lproj"))
                QFile::link(entry.absoluteFilePath(), resources + u'/' + entry.fileName());
        for (const QFileInfo& entry :
             QDir(built + QStringLiteral("/en.lproj")).entryInfoList(QDir::Files))
            if (entry.fileName() != QLatin1String("Region.strings"))
                QFile::link(entry.absoluteFilePath(),
                            resources + QStringLiteral("/en.lproj/") + entry.fileName());
        // The loop above left this name out, so the write makes a new file and does not follow a
        // link into the build.
        plist::writeFile(resources + QStringLiteral("/en.lproj/Region.strings"), Value(region));
        // Done last, so the bundle is complete by the time it becomes the main one.
        Bundle::setMainBundlePath(dir.path() + QStringLiteral("/X.app"));
    }
    // The body runs before dir is destroyed, so the main bundle no longer points into the
    // temporary directory when that is removed. Removing it deletes the links and not the files
    // they lead to.
    ~RegionTableBundle() { Bundle::setMainBundlePath(buildBundlePath()); }

private:
    QTemporaryDir dir;
};

// Turns a property list array into plain integers, so that a whole list is compared at once, order
// included.
QList<qint64> integers(const Value& v) {
    QList<qint64> out;
    for (const Value& e : v.array())
        out << e.integerValue();
    return out;
}

} // namespace

TEST_F(DateAndTimeFormatsPreferencesTest, TablesShowTheShippedFormatsInNameOrder) {
    open();
    // An empty list would let the row count match at 0 and leave no row 0 to read below.
    ASSERT_GT(dateFormats->numFormats(), 0);
    auto* model = pane->table(Pane::Date)->model();
    EXPECT_EQ(model->rowCount(), dateFormats->numFormats());
    EXPECT_EQ(model->index(0, 0).data().toString(), rowName(0));
    // Time samples are the morning and afternoon instants in UTC.
    const QString time = pane->table(Pane::Time)->model()->index(0, 1).data().toString();
    EXPECT_TRUE(time.contains(QLatin1String(" - "))) << time.toStdString();
    EXPECT_FALSE(pane->deleteButton(Pane::Date)->isEnabled());
    select({0});
    EXPECT_TRUE(pane->deleteButton(Pane::Date)->isEnabled());
}

TEST_F(DateAndTimeFormatsPreferencesTest, DeletingSelectsTheFollowingRowAndAnnouncesBothLists) {
    // The names are already in order, so row and position are the same number throughout this
    // test.
    open({"A", "B", "C", "D", "E", "F", "G", "H"});
    PostedNotifications posted;
    // hasFocus() is true only in the active window, so the view must be shown and activated for
    // the focus check after the deletion to mean anything.
    pane->view()->show();
    QApplication::setActiveWindow(pane->view());
    select({2, 5});
    pane->deleteButton(Pane::Date)->setFocus();
    pane->onDeleteFormat(Pane::Date);
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets.front().title, localized("WantToDeleteDateFormats"));
    EXPECT_EQ(alerts.sheets.front().buttons,
              (QStringList{localized("Delete"), localized("Cancel")}));
    // Rows 2 and 5 are C and F. A, B, D, E, G and H remain, and G, which followed the last deleted
    // row, has moved from row 6 to row 4.
    EXPECT_EQ(selected(), QList<int>{4});
    EXPECT_EQ(rowName(4), QStringLiteral("G"));
    EXPECT_TRUE(pane->deleteButton(Pane::Date)->hasFocus());
    ASSERT_EQ(posted.named(msg::DateFormatsDeleted).size(), 1);
    const Dict info = posted.all.back().userInfo;
    // The numbers are those from before the deletion, highest first. Removing 5 and then 2 keeps
    // both valid; after removing 2 first, the old 5 would be at 4.
    EXPECT_EQ(integers(info.value(msg::DeletedFormatsKey)), (QList<qint64>{5, 2}));
    EXPECT_EQ(integers(info.value(msg::OldSortedFormatsIndicesKey)), (QList<qint64>{5, 2}));
    EXPECT_EQ(preferences.formatsForKey(key::DateFormats).size(), 6);

    // Six formats are left and row 5 is the last, so no row follows it and the selection moves up
    // to row 4.
    select({5});
    pane->onDeleteFormat(Pane::Date);
    EXPECT_EQ(selected(), QList<int>{4}); // the new last row

    // These are the five that remain. With an empty table there is nothing to select, and the
    // button goes off again.
    select({0, 1, 2, 3, 4});
    pane->onDeleteFormat(Pane::Date);
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_FALSE(pane->deleteButton(Pane::Date)->isEnabled());
}

TEST_F(DateAndTimeFormatsPreferencesTest, DeletingTheDefaultClocksFormatSaysSo) {
    open({"A", "B", "C"});
    // The field counts formats from 1, so 2 means the second one, B, which is row 1 in the table.
    preferences.setDict(
        key::DefaultClockFormat,
        withValue(preferences.dictForKey(key::DefaultClockFormat), field::DateFormat, 2));
    select({1});
    alerts.answers.clear();
    pane->onDeleteFormat(Pane::Date);
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets.front().title,
              formatText(localized("WantToDeleteDateFormatAnyway1"), {"B"}));
    EXPECT_EQ(alerts.sheets.front().message, localized("CantUndo"));
}

TEST_F(DateAndTimeFormatsPreferencesTest, ANameThatDiffersOnlyInCaseWarnsAndAddStoresIt) {
    open({"Alpha", "Beta"});
    PostedNotifications posted;
    pane->onNewFormat(Pane::Date);
    FormatSheet* sheet = pane->sheet(Pane::Date);
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    // A name of spaces counts as no name, so OK stays off just as it does for the empty field of a
    // new format.
    sheet->nameField()->setText(QStringLiteral("   "));
    sheet->onNameChanged();
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    sheet->nameField()->setText(QStringLiteral("BETA"));
    sheet->onNameChanged();
    EXPECT_TRUE(sheet->okButton()->isEnabled());

    // The one answer queued is for the first OK. The second finds none and goes on with the first
    // button, Add.
    alerts.answers = {1}; // Cancel: back to the name
    pane->onFormatOK(Pane::Date);
    ASSERT_EQ(alerts.alerts.size(), 1);
    // The alert names the format that exists, Beta, and not the BETA that was typed.
    EXPECT_EQ(alerts.alerts.front().title,
              formatText(localized("DateFormatExistsAlready1"), {"Beta"}));
    EXPECT_EQ(alerts.alerts.front().buttons, (QStringList{localized("Add"), localized("Cancel")}));
    // Cancel stores nothing and leaves the sheet open with its text, which is why onFormatOK can
    // simply be called again.
    EXPECT_EQ(dateFormats->numFormats(), 2);
    EXPECT_TRUE(sheet->isVisible());

    pane->onFormatOK(Pane::Date); // Add
    EXPECT_EQ(dateFormats->numFormats(), 3);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(posted.named(msg::DateFormatAdded).size(), 1);
    // The new format goes to the end of the stored list, position 2, wherever its name sorts in
    // the table.
    EXPECT_EQ(preferences.formatsForKey(key::DateFormats).at(2).value(field::Name).string(),
              QStringLiteral("BETA"));
    // The row selected is the new format's row, not its stored position.
    EXPECT_EQ(selected(), QList<int>{int(dateFormats->sortedFormatsIndexForPrefsIndex(2))});
    EXPECT_EQ(rowName(selected().front()), QStringLiteral("BETA"));
}

TEST_F(DateAndTimeFormatsPreferencesTest, EditKeepingABuiltInsShownNameStoresItsKey) {
    // Read while the build's bundle is still the main one. The first shipped name then becomes the
    // key that the Region table translates.
    const Array shipped =
        Bundle::mainBundle().propertyListResource(QStringLiteral("DateFormats")).array();
    ASSERT_FALSE(shipped.isEmpty());
    // Has to be in place before open, which loads the formats, and live to the end of the test,
    // since the shown names are looked up again further down.
    RegionTableBundle bundle(
        {{shipped.front().value(field::Name).string(), QStringLiteral("Shown Name")}});
    open();
    // A built-in format whose shown name differs from its key.
    qsizetype position = -1;
    // Stops at the first format whose shown name differs from its stored one; position stays -1 if
    // there is none, which the assertion below catches.
    for (qsizetype i = 0; i < dateFormats->numFormats() && position < 0; ++i)
        if (dateFormats->nameAtPrefsIndex(i) != dateFormats->localizedNameAtPrefsIndex(i))
            position = i;
    ASSERT_GE(position, 0);
    const QString key = dateFormats->nameAtPrefsIndex(position);
    const int row = int(dateFormats->sortedFormatsIndexForPrefsIndex(position));
    PostedNotifications posted;
    select({row});
    pane->onEditFormat(Pane::Date);
    auto* sheet = pane->dateSheet();
    EXPECT_EQ(sheet->nameField()->text(), dateFormats->localizedNameAtPrefsIndex(position));
    // The name is changed and then put back, so the field has been edited but holds the shown name
    // again. The stored name must still be the key: saving the shown text would cut the format off
    // from its translation.
    sheet->nameField()->setText(sheet->nameField()->text() + QLatin1Char('x'));
    sheet->onNameChanged();
    sheet->nameField()->setText(dateFormats->localizedNameAtPrefsIndex(position));
    sheet->onNameChanged();
    // A real change beside the name, so the check of ShowYear below proves that the edited record
    // was stored.
    sheet->showYear()->setChecked(false);
    sheet->onShowYear();
    pane->onFormatOK(Pane::Date);
    // The format's own name is not taken for a duplicate of itself.
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(preferences.formatsForKey(key::DateFormats).at(position).value(field::Name).string(),
              key);
    EXPECT_FALSE(preferences.formatsForKey(key::DateFormats)
                     .at(position)
                     .value(field::ShowYear)
                     .boolValue());
    ASSERT_EQ(posted.named(msg::DateFormatEdited).size(), 1);
    // Both numbers are sent: the position in the preferences, and the row the format had before
    // the edit, which a new name could have changed.
    EXPECT_EQ(posted.all.back().userInfo.value(msg::EditedFormatKey).integerValue(), position);
    EXPECT_EQ(posted.all.back().userInfo.value(msg::OldSortedFormatsIndexKey).integerValue(), row);
}

TEST_F(DateAndTimeFormatsPreferencesTest, SamplesAreOnTheFifthOfJanuaryOfTheLocalYear) {
    // 23:30 UTC on 31 December 2024 is 13:30 on 1 January 2025 at UTC+14, so the local year is
    // 2025 while the UTC year is still 2024.
    const Date late = Date::fromCivilUTC(2024, 12, 31, 23, 30);
    DateTimeSystem system;
    auto l = std::make_unique<FixedLocale>();
    l->id = QStringLiteral("en_GB");
    system.locale = std::move(l);
    system.timeZone = std::make_unique<FixedZone>("Pacific/Kiritimati"); // UTC+14
    system.clock = std::make_unique<ClockSetter>();
    VLDateTimePreferences kiritimati(std::move(system), &preferences);
    const FormatSamples samples = FormatSamples::forNow(kiritimati, late);
    EXPECT_EQ(samples.date, Date::fromCivilUTC(2025, 1, 5));
    // The zone decides the year and nothing else: 00:34 and 16:56 are instants in UTC, not shifted
    // by the 14 hours.
    EXPECT_EQ(samples.beforeNoon, Date::fromCivilUTC(2025, 1, 5, 0, 34));
    EXPECT_EQ(samples.afterNoon, Date::fromCivilUTC(2025, 1, 5, 16, 56));
    make("en_GB"); // UTC
    EXPECT_EQ(FormatSamples::forNow(*service, late).date, Date::fromCivilUTC(2024, 1, 5));
}

TEST_F(DateAndTimeFormatsPreferencesTest, DateSheetSwitchesRebuildTheOrderMenuAndSample) {
    open();
    pane->onNewFormat(Pane::Date);
    auto* sheet = pane->dateSheet();
    // Day and month with the year, order DMY.
    sheet->order()->setCurrentIndex(sheet->order()->findData(1));
    sheet->onOrder();
    EXPECT_EQ(sheet->record().value(field::Order).integerValue(), 1);
    sheet->showDayOfYearRow(1)->setChecked(true);
    sheet->onShowDayOfYear();
    // Day and month have become one number, so just two orders with the year remain. The chosen
    // order, 1, is one of them and stays selected.
    ASSERT_EQ(sheet->order()->count(), 2);
    EXPECT_EQ(sheet->order()->itemData(0).toInt(), 1);
    EXPECT_EQ(sheet->order()->itemData(1).toInt(), 2);
    EXPECT_EQ(sheet->order()->currentIndex(), 0);
    // isHidden() tells whether the control itself was hidden, whereas isVisible() would also be
    // false when a parent is not shown.
    EXPECT_TRUE(sheet->leadingZeroForDay()->isHidden());
    EXPECT_FALSE(sheet->leadingZerosForDayOfYear()->isHidden());
    // The expected text is formatted in GMT because the sample dates are UTC instants; a local
    // zone could shift the day.
    EXPECT_EQ(sheet->sample()->text(),
              service->stringForDateCustomDateFormat(pane->samples().date, *icu::TimeZone::getGMT(),
                                                     sheet->record()));

    // Back to day and month, order YDM, then the year off.
    sheet->showDayOfYearRow(0)->setChecked(true);
    sheet->onShowDayOfYear();
    sheet->order()->setCurrentIndex(sheet->order()->findData(5));
    sheet->onOrder();
    sheet->showYear()->setChecked(false);
    sheet->onShowYear();
    // Without the year, what is left to choose is which of day and month comes first. The menu now
    // offers 2 and 5, and the chosen 5 is kept at index 1.
    EXPECT_EQ(sheet->order()->itemData(0).toInt(), 2);
    EXPECT_EQ(sheet->order()->itemData(1).toInt(), 5);
    EXPECT_EQ(sheet->order()->currentIndex(), 1);
    EXPECT_FALSE(sheet->showCentury()->isEnabled());

    // A second typed character goes, with a beep; the menu titles take the separator.
    sheet->separator()->setText(QStringLiteral("-x"));
    sheet->onSeparatorChanged(sheet->separator());
    EXPECT_EQ(sheet->separator()->text(), QStringLiteral("-"));
    EXPECT_EQ(alerts.beeps, 1);
    EXPECT_EQ(sheet->record().value(field::Separator).string(), QStringLiteral("-"));
    EXPECT_TRUE(sheet->order()->itemText(0).contains(QLatin1Char('-')));
}

TEST_F(DateAndTimeFormatsPreferencesTest, TimeSheetMidnightChoices) {
    open();
    pane->onNewFormat(Pane::Time);
    auto* sheet = pane->timeSheet();
    sheet->cycleRow(0)->setChecked(true);
    sheet->onCycle();
    sheet->useLeadingZero()->setChecked(true);
    sheet->onUseLeadingZero();
    sheet->separator()->setText(QStringLiteral(":"));
    sheet->onSeparatorChanged(sheet->separator());
    EXPECT_EQ(sheet->noonAndMidnightLabel()->text(), localized("Midnight"));
    // The choices are written with the sheet's own settings, here a leading zero and a colon, so
    // they show how midnight will really look.
    EXPECT_EQ(sheet->noonAndMidnightRow(0)->text(), QStringLiteral("00:00"));
    EXPECT_EQ(sheet->noonAndMidnightRow(1)->text(), QStringLiteral("24:00"));

    // This cycle offers 0:00 or 12:00, a choice that concerns noon too, so the label changes along
    // with the rows.
    sheet->cycleRow(1)->setChecked(true);
    sheet->onCycle();
    sheet->useLeadingZero()->setChecked(false);
    sheet->onUseLeadingZero();
    EXPECT_EQ(sheet->noonAndMidnightLabel()->text(), localized("NoonAndMidnight"));
    EXPECT_EQ(sheet->noonAndMidnightRow(0)->text(), QStringLiteral("0:00"));
    EXPECT_EQ(sheet->noonAndMidnightRow(1)->text(), QStringLiteral("12:00"));
    // The checked row is compared with the record, so the test holds whichever choice the sheet
    // makes for the new cycle.
    EXPECT_EQ(
        sheet->noonAndMidnightRow(int(sheet->record().value(field::NoonAndMidnight).integerValue()))
            ->isChecked(),
        true);

    sheet->separator()->setText(QStringLiteral("h"));
    sheet->onSeparatorChanged(sheet->separator());
    EXPECT_EQ(sheet->noonAndMidnightRow(0)->text(), QStringLiteral("0h00"));
    // In an ICU pattern a bare h is an hour field, so as a separator it must be quoted. One match
    // also shows that the old colon was replaced and the letter not added twice.
    EXPECT_EQ(
        sheet->record().value(field::FormatPattern).at(0).string().count(QLatin1String("'h'")), 1);

    sheet->beforeNoon()->setText(QStringLiteral("morning"));
    // The argument false goes with the before-noon field, whose text then appears in the morning
    // sample.
    sheet->onDesignatorChanged(false);
    EXPECT_TRUE(sheet->sampleBeforeNoon()->text().contains(QLatin1String("morning")))
        << sheet->sampleBeforeNoon()->text().toStdString();
}

TEST_F(DateAndTimeFormatsPreferencesTest, DeleteKeyAndTypeSelect) {
    open({"Alpha", "beta", "Gamma"});
    auto& table = *pane->table(Pane::Date);
    // A false result means that the key was not used, and no question is asked.
    EXPECT_FALSE(pane->deleteRowInTable(table)); // nothing selected
    EXPECT_TRUE(alerts.sheets.isEmpty());
    // Typing B finds beta in row 1, so neither the search nor the sort order depends on case.
    EXPECT_TRUE(pane->selectString(QStringLiteral("B"), table));
    EXPECT_EQ(selected(), QList<int>{1});
    EXPECT_TRUE(pane->selectString(QStringLiteral("zz"), table)); // past every name: the last
    EXPECT_EQ(selected(), QList<int>{2});
    EXPECT_TRUE(pane->deleteRowInTable(table));
    EXPECT_EQ(alerts.sheets.size(), 1);
}
