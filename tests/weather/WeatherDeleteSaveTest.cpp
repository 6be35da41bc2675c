// Deleting, saving and dragging reports: the day of a report in each date display style,
// the four delete choices, the saved file read back by an independent RTF reader, the
// dragged texts and reordering by drop.
#include "WeatherFixture.h"

#include "controls/date-time/VLDateTime.h"
#include "controls/tables/VLOutlineView.h"
#include "platform/desktop/UserFolders.h"
#include "weather/WeatherReportsModel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <unicode/timezone.h>

namespace hrl::test {
namespace {

// The text an independent reader finds in RTF.
QString readRtf(const QByteArray& rtf) {
    // Pipes the RTF through a Python script, so the writer is checked by code that shares nothing
    // with it. The tests that use this need python3 on the search path.
    QProcess reader;
    reader.start(QStringLiteral("python3"), {fixturePath(QStringLiteral("rtf_to_text.py"))});
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(reader.waitForStarted(5000));
    reader.write(rtf);
    // Signals the end of input. A script that reads until then would otherwise wait on, and the
    // wait below would run into its limit.
    reader.closeWriteChannel();
    EXPECT_TRUE(reader.waitForFinished(10000));
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Passes one time for both dates, so a report made here counts as valid. Tests that want one
// observed too long before its download overwrite the download date. The zone is one hour ahead of
// UTC with European summer time.
Dict report(const QString& city, const QString& observed, const QStringList& lines = {"t|59|15"}) {
    return storedReport(city, observed, observed, lines, 3600, euDaylightRule());
}

class WeatherDeleteSave : public WeatherFixture {
protected:
    // The date control set to a day.
    static void setDay(VLDateTime& control, int year, int month, int day) {
        // Both the date and the zone are GMT, so the day shown does not depend on the zone of the
        // machine running the test.
        control.setDate(Date::fromCivilUTC(year, month, day), *icu::TimeZone::getGMT());
    }
    // Keeps the order of the list, so comparing the result checks which reports remain and also
    // how they are arranged.
    QStringList cities() const {
        QStringList names;
        for (const Dict& r : controller->reports())
            names << r.value(field::City).string();
        return names;
    }
};

// The comparison is with the moment the day starts, not with the day as a whole: -1 before it, 0
// exactly at it, 1 after it. Hence 01:30 on the 15th itself gives 1.
TEST_F(WeatherDeleteSave, TheDayStartsInTheZoneOfTheDateStyle) {
    make();
    const WeatherController::Day day{1, 2024, 7, 15};
    struct Row {
        // With style 1 the day starts at midnight in the city, with style 0 at midnight UTC. So
        // 01:30 +0200 falls after the start in the first case and, being 23:30 UTC on the 14th,
        // before it in the second.
        qint64 style;
        const char* observed;
        int expected;
    };
    const Row rows[] = {
        {1, "2024-07-14 23:30:00 +0200", -1}, // the evening before, in the city's summer time
        {1, "2024-07-15 00:00:00 +0200", 0},  {1, "2024-07-15 01:30:00 +0200", 1},
        {0, "2024-07-15 01:30:00 +0200", -1}, // 23:30 UTC the day before
        {0, "2024-07-15 02:00:00 +0200", 0},
    };
    for (const Row& r : rows) {
        prefs.setInteger(key::ReportDateAndTimeStyle, r.style);
        // Built anew for each row, after the style is stored, so no row depends on a controller
        // that started with another style.
        controller = std::make_unique<WeatherController>(prefs, &service);
        EXPECT_EQ(controller->_compareReportDate(report("C", r.observed), day), r.expected)
            << r.style << " " << r.observed;
    }
}

TEST_F(WeatherDeleteSave, DeletingBeforeADayLeavesErrorReports) {
    // Observed on 1 January and downloaded on the 30th. The gap makes it an error report although
    // it has ordinary contents.
    Dict tooOld = report("TooOld", "2013-01-01 12:00:00 +0100");
    tooOld.insert(field::DownloadDate, QStringLiteral("2013-01-30 12:00:00 +0100"));
    setReports({tooOld, errorReport("NoStation", "a"), report("Old", "2013-12-01 12:00:00 +0100"),
                report("New", "2013-12-17 12:00:00 +0100")});
    make();
    // Four reports are stored, but the count leaves out the two that are errors.
    ASSERT_EQ(controller->reportsNum(), 2);
    controller->onDeleteReports();
    EXPECT_EQ(controller->deleteOptions()->checkedId(), WeatherController::DeleteAll);
    // No report is selected, so that choice is unavailable, and the date control stays disabled
    // until the choice that uses it is made.
    EXPECT_FALSE(
        controller->deleteOptions()->button(WeatherController::DeleteSelected)->isEnabled());
    EXPECT_FALSE(controller->deleteReportsDate()->isEnabled());
    controller->deleteOptions()->button(WeatherController::DeleteBeforeDay)->click();
    EXPECT_TRUE(controller->deleteReportsDate()->isEnabled());
    setDay(*controller->deleteReportsDate(), 2013, 12, 10);
    controller->onDeleteReportsSheetOK();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_TRUE(alerts.sheets[0].title.startsWith(
        "Do you want to delete the weather reports observed before"));
    EXPECT_EQ(alerts.sheets[0].buttons, (QStringList{"Delete", "Cancel"}));
    // Old, observed on 1 December, goes. TooOld was observed even earlier but stays, because this
    // choice passes over error reports.
    EXPECT_EQ(cities(), (QStringList{"TooOld", "NoStation", "New"}));
    EXPECT_EQ(controller->reportsNum(), 1);

    // Nothing older than the oldest report's day: named, nothing deleted.
    controller->onDeleteReports();
    // The before-day choice is not clicked again, as it carries over from the last use. New was
    // observed at noon on the 17th, after that day starts, so nothing qualifies.
    setDay(*controller->deleteReportsDate(), 2013, 12, 17);
    controller->onDeleteReportsSheetOK();
    ASSERT_EQ(alerts.sheets.size(), 2);
    EXPECT_TRUE(alerts.sheets[1].title.startsWith("There are no weather reports observed before"));
    EXPECT_EQ(cities().size(), 3);

    // The errors at once, then there are none left.
    controller->onDeleteReports();
    controller->deleteOptions()->button(WeatherController::DeleteErrors)->click();
    controller->onDeleteReportsSheetOK();
    EXPECT_EQ(cities(), QStringList{"New"});
    // Still two sheets: removing error reports asks no question.
    EXPECT_EQ(alerts.sheets.size(), 2);
    controller->onDeleteReports();
    // The errors choice has carried over as well, and with none left it is answered by a sheet
    // that names the reason.
    controller->onDeleteReportsSheetOK();
    EXPECT_EQ(alerts.sheets.last().title, "There are no weather reports with errors.");
}

TEST_F(WeatherDeleteSave, DeletingErrorsOnlyAsksNothingAndAnEmptyListBeeps) {
    setReports({errorReport("A", "a"), errorReport("B", "o")});
    make();
    VLOutlineView& outline = *controller->reportsTable();
    EXPECT_FALSE(controller->deleteRowInOutlineView(outline)); // nothing selected
    controller->selectReports({1});
    // Deletes the selected row 1, which is B. As it is an error report, no sheet appears.
    EXPECT_TRUE(controller->deleteRowInOutlineView(outline));
    EXPECT_EQ(cities(), QStringList{"A"});
    controller->onDeleteReports();
    EXPECT_EQ(controller->deleteOptions()->checkedId(), WeatherController::DeleteAll);
    controller->onDeleteReportsSheetOK();
    // Even the choice of all reports asks nothing when every report left is an error.
    EXPECT_TRUE(alerts.sheets.isEmpty());
    EXPECT_TRUE(controller->reports().isEmpty());
    EXPECT_FALSE(controller->deleteReportsButton()->isEnabled());
    controller->onDeleteReports();
    controller->onSaveReports();
    // With an empty list, deleting and saving each beep once.
    EXPECT_EQ(alerts.beeps, 2);
}

TEST_F(WeatherDeleteSave, SavedFileReadsBackAndEndsInOneLineBreak) {
    // Braces and backslash have a meaning of their own in RTF and the accented letter is outside
    // ASCII. All of them must be escaped in the file to come back unchanged.
    setReports({report("Braces", "2013-12-17 12:00:00 +0100", {"s|{x}\\ \u00e9", "t|59|15"}),
                errorReport("NoStation", "a")});
    make();
    controller->onSaveReports();
    ASSERT_TRUE(controller->savePanel());
    EXPECT_EQ(controller->savePanel()->directory().path(), documentsFolder())
        << "never the folder the program was started from";
    EXPECT_EQ(controller->saveOptions()->checkedId(), WeatherController::SaveAll);
    EXPECT_FALSE(controller->saveOptions()->button(WeatherController::SaveSelected)->isEnabled());
    controller->skipErrors()->setChecked(true);
    const QString path = dir.filePath("reports.rtf");
    // Stands in for the user confirming the panel with this path.
    controller->saveCompletion(true, path);
    EXPECT_TRUE(prefs.boolForKey(key::SkipErrors));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = readRtf(file.readAll());
    EXPECT_TRUE(text.startsWith("Braces, Testland - date and time of report: "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nweather station: {x}\\ \u00e9\ntemperature: 59\u00b0F\n"))
        << text.toStdString();
    // A second line break at the end would fail here, since the text would then end in two breaks
    // and not in the degree line and one.
    EXPECT_TRUE(text.endsWith("59\u00b0F\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("NoStation"));
    // The folder of the saved file is remembered in the preferences.
    EXPECT_EQ(prefs.stringForKey(key::WeatherReportsDirectory), dir.path());
    controller->savePanel()->reject();

    // Cancelled: the check box is stored all the same.
    controller->onSaveReports();
    controller->skipErrors()->setChecked(false);
    controller->savePanel()->reject();
    EXPECT_FALSE(prefs.boolForKey(key::SkipErrors));
    // Cancelling the second panel leaves the file of the first save in place.
    EXPECT_EQ(QFileInfo(path).exists(), true);
}

TEST_F(WeatherDeleteSave, ErrorReportsAreNeverSavedFromADay) {
    // Observed on the 7th and downloaded ten days later. The 7th lies after the chosen 1 December,
    // so the date alone would let it through, and only its being an error keeps it out.
    Dict tooOld = report("TooOld", "2013-12-07 12:00:00 +0100");
    tooOld.insert(field::DownloadDate, QStringLiteral("2013-12-17 12:00:00 +0100"));
    setReports({tooOld, errorReport("NoStation", "a")});
    make();
    controller->selectReports({1});
    controller->onSaveReports();
    controller->saveOptions()->button(WeatherController::SaveFromDay)->click();
    setDay(*controller->saveReportsDate(), 2013, 12, 1);
    EXPECT_TRUE(controller->_saveReportsFromDate().isEmpty());
    controller->saveCompletion(true, dir.filePath("none.rtf"));
    EXPECT_EQ(alerts.sheets.last().title, "No weather report matches the save options.");
    // The selected row 1 is NoStation, an error. Skipping errors leaves nothing to save, which
    // brings up a second sheet.
    controller->saveOptions()->button(WeatherController::SaveSelected)->click();
    controller->skipErrors()->setChecked(true);
    controller->saveCompletion(true, dir.filePath("none.rtf"));
    EXPECT_EQ(alerts.sheets.size(), 2);
    // The check for an empty result has to come before the file is opened, or an empty file would
    // be left behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.rtf")));
    controller->savePanel()->reject();
}

TEST_F(WeatherDeleteSave, DraggingGivesBothTextsAndADropReorders) {
    setReports({report("A", "2013-12-17 12:00:00 +0100"), report("B", "2013-12-17 12:00:00 +0100"),
                report("C", "2013-12-17 12:00:00 +0100"),
                report("D", "2013-12-17 12:00:00 +0100")});
    make();
    WeatherReportsModel& model = *controller->model();
    // B is selected while C is dragged, which shows that the drag takes the rows it is given and
    // not the selection.
    controller->selectReports({1});
    EXPECT_EQ(model.mimeData({model.index(0, 0, model.reportIndex(2))}), nullptr); // a line
    // mimeData() hands its result to the caller, who has to delete it.
    std::unique_ptr<QMimeData> data(model.mimeData({model.reportIndex(2)}));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(kWeatherReportsType));
    EXPECT_TRUE(data->text().startsWith("C, Testland"));
    // Dragged text ends in a blank line, in plain text and RTF alike, whereas the saved file ends
    // in a single line break.
    EXPECT_TRUE(data->text().endsWith("temperature: 59\u00b0F\n\n"));
    EXPECT_TRUE(readRtf(data->data("text/rtf")).endsWith("temperature: 59\u00b0F\n\n"));
    // A report takes no drop onto itself; reports can only be dropped between others or on the
    // outline as a whole.
    EXPECT_FALSE(model.canDropMimeData(data.get(), Qt::CopyAction, 0, 0, model.reportIndex(0)));
    ASSERT_TRUE(model.dropMimeData(data.get(), Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_EQ(cities(), (QStringList{"C", "A", "B", "D"}));
    // C moves from row 2 to the front and pushes B from row 1 to row 2. The selection follows the
    // report and not the row number.
    EXPECT_EQ(controller->selectedReports(), QList<int>{2}); // B, still selected

    // Dropped on the whole outline: to the end.
    controller->selectReports({});
    std::unique_ptr<QMimeData> again(model.mimeData({model.reportIndex(3)}));
    ASSERT_TRUE(again);
    // Row -1 with no parent is how Qt reports a drop on the view itself. D is already last, so
    // moving it to the end leaves the order as it was, with no copy added and none lost.
    ASSERT_TRUE(model.dropMimeData(again.get(), Qt::CopyAction, -1, 0, QModelIndex()));
    EXPECT_EQ(cities(), (QStringList{"C", "A", "B", "D"}));
}

} // namespace
} // namespace hrl::test
