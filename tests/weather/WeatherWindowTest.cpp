// The weather window: the sentence of each record string in each unit, headers, dates and
// counts, the recent-only recompute, expansion records and the keyboard selection.
#include "WeatherFixture.h"

#include "controls/ModifierFlags.h"
#include "controls/tables/VLOutlineView.h"
#include "model/MessageNames.h"
#include "platform/process/NotificationCenter.h"
#include "weather/WeatherReportsModel.h"

#include <QLabel>

namespace hrl::test {
namespace {

class WeatherWindow : public WeatherFixture {
protected:
    // The preferences are written before the notification is posted, so that a handler reading
    // them finds the new units.
    void setUnits(int temperature, int visibility, int pressure, int wind) {
        prefs.setDict(key::Units, Dict{{field::Temperature, temperature},
                                       {field::Visibility, visibility},
                                       {field::Pressure, pressure},
                                       {field::WindSpeed, wind}});
        NotificationCenter::defaultCenter().post(msg::UnitsChanged, QString(msg::Object));
    }
};

TEST_F(WeatherWindow, RecordStringsInEachUnit) {
    make();
    const QString oneKnot = "w|from the %@ at %@|S|180|1|1|2|0.5|knot|||||||";
    const QString gusts = "w|from the %@ at %@|W|270|20|23|37|10|knots| gusting to "
                          "%@|30|35|56|15|knots| (direction variable)";
    // The four numbers choose the units. For wind 0 is knots, 1 mph, 2 km/h and 3 m/s; for the
    // other three 0 is °F, miles or inHg and 1 is °C, metric or hPa.
    struct Row {
        int temperature, visibility, pressure, wind;
        QString record, shown;
        bool error = false;
    };
    // A record is turned into a sentence only if its letter, form and number of fields are known.
    // Otherwise the stored string is shown as it is, as with the unknown letter "q" or "t|1",
    // which lacks its second value.
    const Row rows[] = {
        {0, 0, 0, 0, "w|calm", "wind: calm"},
        {0, 0, 0, 0, oneKnot, "wind: from the S (180°) at 1 knot"},
        {0, 0, 0, 1, oneKnot, "wind: from the S (180°) at 1 mph"},
        {0, 0, 0, 2, oneKnot, "wind: from the S (180°) at 2 km/h"},
        {0, 0, 0, 3, oneKnot, "wind: from the S (180°) at 0.5 m/s"},
        {0, 0, 0, 0, gusts,
         "wind: from the W (270°) at 20 knots gusting to 30 knots (direction variable)"},
        {0, 0, 0, 2, gusts,
         "wind: from the W (270°) at 37 km/h gusting to 56 km/h (direction variable)"},
        {0, 0, 0, 2, "w|variable at %@|5|6|9|3|knots", "wind: variable at 9 km/h"},
        {0, 1, 0, 0, "v|less than %@|1/4|mile|400|m", "visibility: less than 400 m"},
        {0, 0, 0, 0, "v|less than %@|1/4|mile|400|m", "visibility: less than 1/4 mile"},
        {0, 1, 0, 0, "v|%@|1 1/2|miles|2.4|km", "visibility: 2.4 km"},
        {0, 0, 0, 0, "y|partly cloudy", "sky conditions: partly cloudy"},
        {0, 0, 0, 0, "r|light rain|, |mist| in the vicinity",
         "weather: light rain, mist in the vicinity"},
        {0, 0, 0, 0, "t|59|15", "temperature: 59°F"},
        {1, 0, 0, 0, "t|59|15", "temperature: 15°C"},
        {1, 0, 0, 0, "l|-10|-23", "windchill: -23°C"},
        {0, 0, 0, 0, "d|50|10", "dew point: 50°F"},
        {0, 0, 0, 0, "i|80|27", "heat index: 80°F"},
        {0, 0, 0, 0, "h|72%", "relative humidity: 72%"},
        {0, 0, 0, 0, "p|30.01|1016", "pressure: 30.01 inHg"},
        {0, 0, 1, 0, "p|30.01|1016", "pressure: 1016 hPa"},
        {0, 0, 0, 0, "s|Chicago O'Hare", "weather station: Chicago O'Hare"},
        {0, 0, 0, 0, "s|name not available", "weather station: name not available"},
        {0, 0, 0, 0, "a", "weather station indicator not available", true},
        {0, 0, 0, 0, "o", "weather report not available", true},
        {0, 0, 0, 0, "q|unknown letter", "q|unknown letter"},
        // Stored strings are data: only the fixed forms are formats.
        {0, 0, 0, 0, "w|%@%@%@|1|2|3|4|knots", "w|%@%@%@|1|2|3|4|knots"},
        {0, 0, 0, 0, "v|%@ %@|1|mile|2|km", "v|%@ %@|1|mile|2|km"},
        {0, 0, 0, 0, "w|from the %@ at %@|N|0|1|1|2|0.5|knot|%@%@|x|x|x|x|x|",
         "w|from the %@ at %@|N|0|1|1|2|0.5|knot|%@%@|x|x|x|x|x|"},
        {0, 0, 0, 0, "t|1", "t|1"},
    };
    for (const Row& r : rows) {
        setUnits(r.temperature, r.visibility, r.pressure, r.wind);
        // Starts as the opposite of what is expected, so the call has to write the flag in both
        // directions and cannot pass by leaving it alone.
        bool error = !r.error;
        EXPECT_EQ(controller->_displayStringForString(r.record, &error), r.shown)
            << r.record.toStdString();
        EXPECT_EQ(error, r.error) << r.record.toStdString();
    }
    bool error = false;
    const QString old = controller->_displayStringForString("c|2013-12-17 12:50:00 +0000", &error);
    EXPECT_TRUE(error);
    EXPECT_TRUE(
        old.startsWith("recent weather report not available - date and time of last report: "));
    // Only the clock time is compared. It is the one stored with the record, at the record's own
    // offset of +0000.
    EXPECT_TRUE(old.contains("12:50")) << old.toStdString();
    // A date too short for its offset, or with letters there, gives no zone and no crash.
    for (const char* stored : {"c|+05", "c|2013-12-17 12:50:00 +05x0", "c|"})
        EXPECT_FALSE(controller->_displayStringForString(stored).isEmpty());
}

TEST_F(WeatherWindow, HeadersCountsAndTheCitysOwnOffset) {
    // The zone is changed before `pacific` is created, so the loop below runs with two date
    // settings. The header has to show the city's +0530, which is 19800 s, with either of them.
    qputenv("TZ", "America/Los_Angeles");
    VLDateTimePreferences pacific{DateTimeSystem::host(), &prefs};
    setReports({storedReport("Mumbai", "2024-01-15 18:00:00 +0530", "2024-01-15 18:10:00 +0530",
                             {"t|77|25"}, 19800),
                errorReport("Nowhere", "a")});
    for (VLDateTimePreferences* s : {&service, &pacific}) {
        // A controller of its own for each setting; the one belonging to the fixture is not needed
        // until make() below.
        WeatherController c(prefs, s);
        const QString header = c._cityCountryDateStringForReport(c.reports()[0]);
        EXPECT_TRUE(header.startsWith("Mumbai, Testland - date and time of report: "))
            << header.toStdString();
        EXPECT_TRUE(header.contains("+0530")) << header.toStdString();
        EXPECT_EQ(c._cityCountryDateStringForReport(c.reports()[1]),
                  "Nowhere"); // no country, no date
        // Two records but one report: the one with an error is not counted.
        EXPECT_EQ(c.reportsNumber()->text(), "1 Report");
    }
    qunsetenv("TZ");
    setReports({errorReport("Nowhere", "a")});
    make();
    EXPECT_EQ(controller->reportsNumber()->text(), "0 Reports");
    // The button follows the rows and not the count, so a list holding nothing but an error can
    // still be deleted.
    EXPECT_TRUE(controller->deleteReportsButton()->isEnabled());
    const QModelIndex row = controller->model()->reportIndex(0);
    EXPECT_TRUE(controller->model()->data(row, Qt::ForegroundRole).isValid()); // gray
}

TEST_F(WeatherWindow, RecentOnlyIsRecomputedWhenItChanges) {
    // Seven days back from the clock is 10 December 13:00. "Old" was observed on the 1st and is
    // marked, while "New" is from the day before and is not.
    prefs.setInteger(key::MaxRecentDays, 7);
    setReports(
        {storedReport("Old", "2013-12-01 12:00:00 +0000", "2013-12-09 12:00:00 +0000", {"t|59|15"}),
         storedReport("New", "2013-12-16 12:00:00 +0000", "2013-12-16 13:00:00 +0000",
                      {"t|59|15"})});
    make();
    // The mark is set although the test has not touched ShowRecentOnly yet, so it is on by
    // default. The date inside is that of the observation, not of the download.
    EXPECT_EQ(controller->reports()[0].value(field::Error).string(), "c|2013-12-01 12:00:00 +0000");
    EXPECT_EQ(controller->reportsNum(), 1);
    EXPECT_EQ(controller->model()->rowCount(controller->model()->reportIndex(0)), 1);
    // Selected now to show that the recompute below keeps the selection.
    controller->selectReports({1});

    prefs.setBool(key::ShowRecentOnly, false);
    NotificationCenter::defaultCenter().post(msg::ShowRecentChanged, QString(msg::Object));
    // Turning the setting off takes the mark away again and brings the count to 2; the report's
    // own contents were kept all along.
    EXPECT_FALSE(controller->reports()[0].contains(field::Error));
    EXPECT_EQ(controller->reportsNum(), 2);
    EXPECT_EQ(controller->reportsNumber()->text(), "2 Reports");
    EXPECT_EQ(controller->selectedReports(), QList<int>{1});
    // storedReport() marks its records as expanded, and the row is still open after the rows were
    // recomputed.
    EXPECT_TRUE(controller->reportsTable()->isExpanded(controller->model()->reportIndex(0)));

    prefs.setBool(key::ShowRecentOnly, true);
    NotificationCenter::defaultCenter().post(msg::ShowRecentChanged, QString(msg::Object));
    EXPECT_EQ(controller->reportsNum(), 1);
}

TEST_F(WeatherWindow, ExpansionIsRecordedAndAltClickFollowsAll) {
    QList<Dict> reports;
    for (int i = 0; i < 4; ++i) {
        Dict r = storedReport(QStringLiteral("City %1").arg(i), "2013-12-16 12:00:00 +0000",
                              "2013-12-16 13:00:00 +0000", {"t|59|15"});
        // Only the first report starts open, so both directions can be tried.
        r.insert(field::Expanded, i == 0);
        reports << r;
    }
    setReports(reports);
    make();
    VLOutlineView& outline = *controller->reportsTable();
    const auto expanded = [&](int i) {
        return outline.isExpanded(controller->model()->reportIndex(i));
    };
    EXPECT_TRUE(expanded(0));
    EXPECT_FALSE(expanded(1));
    // Expanding through the view has to reach the record as well, because the record is what gets
    // saved.
    outline.expand(controller->model()->reportIndex(1));
    EXPECT_TRUE(controller->reports()[1].value(field::Expanded).boolValue());
    outline.collapse(controller->model()->reportIndex(0));
    EXPECT_FALSE(controller->reports()[0].value(field::Expanded).boolValue());

    // Alt-click on the collapsed report 2: every collapsed one opens, the open one stays.
    outline.setModifierFlags(modifier::kOption);
    outline.expand(controller->model()->reportIndex(2));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(expanded(i)) << i;
        EXPECT_TRUE(controller->reports()[i].value(field::Expanded).boolValue()) << i;
    }
    // The modifier is used up by one command; otherwise the next plain expansion would act on all
    // reports too.
    EXPECT_EQ(outline.modifierFlags(), 0u);

    // Until this call the changes live in the controller's records only; it copies them to the
    // preferences, where the next line looks.
    controller->saveWeatherReportsPrefs();
    EXPECT_TRUE(prefs.arrayForKey(key::WeatherReports).at(0).value(field::Expanded).boolValue());
}

TEST_F(WeatherWindow, KeyboardSelectionMovesAmongReports) {
    QList<Dict> reports;
    for (int i = 0; i < 4; ++i)
        reports << storedReport(QStringLiteral("City %1").arg(i), "2013-12-16 12:00:00 +0000",
                                "2013-12-16 13:00:00 +0000", {"t|59|15"});
    setReports(reports);
    make();
    // The selection before, the three arguments of the call and the selection after it.
    struct Row {
        QList<int> before;
        bool up, firstLast, extend;
        QList<int> after;
    };
    // With nothing selected, down starts at the first report and up at the last, while first/last
    // goes to the end named by the direction. Extending keeps the old selection and adds the way
    // to the target: from 1 down to the last gives 1, 2 and 3. At either end a plain step stays
    // where it is.
    const Row rows[] = {
        {{}, false, false, false, {0}},      {{}, true, false, false, {3}},
        {{}, true, true, false, {0}},        {{}, false, true, false, {3}},
        {{3}, false, false, false, {3}},     {{3}, false, true, false, {3}},
        {{1}, false, false, false, {2}},     {{1}, true, false, false, {0}},
        {{0}, true, false, false, {0}},      {{1}, false, false, true, {1, 2}},
        {{1}, false, true, true, {1, 2, 3}}, {{2}, true, false, true, {1, 2}},
        {{2}, true, true, false, {0}},
    };
    VLOutlineView& outline = *controller->reportsTable();
    for (const Row& r : rows) {
        controller->selectReports(r.before);
        // The result is true even when the selection cannot move, as for {3} going down.
        EXPECT_TRUE(controller->changeSelectionInOutlineView(outline, r.up, r.firstLast, r.extend));
        EXPECT_EQ(controller->selectedReports(), r.after)
            << "from " << r.before.size() << " up " << r.up << " first/last " << r.firstLast
            << " extend " << r.extend;
    }
    // The controller takes its reports when it is created, so the empty list needs a new one. With
    // no rows the call reports that it did nothing.
    setReports({});
    make();
    EXPECT_FALSE(
        controller->changeSelectionInOutlineView(*controller->reportsTable(), false, false, false));
}

} // namespace
} // namespace hrl::test
