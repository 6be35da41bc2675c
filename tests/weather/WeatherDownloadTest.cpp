// The batch download against a loopback server started by the test: which cities are asked
// for and in what order, what each answer is recorded as, and how failures end the batch.
#include "WeatherFixture.h"

#include "platform/network/Network.h"
#include "weather/WeatherReportsModel.h"

#include <QDialog>
#include <QProcess>
#include <QProgressBar>

namespace hrl::test {
namespace {

// Stands in for the platform's network check. SetUp registers its address, so it has to stay alive
// until TearDown passes nullptr; tests flip the flag between requests.
class Reachable final : public Reachability {
public:
    bool reachable = true;
    bool isNetworkReachable() override { return reachable; }
};

class WeatherDownload : public WeatherFixture {
protected:
    QProcess server;
    // Request lines in the order the server printed them. A signal handler fills the list, so a
    // test that waits for a request has to run the event loop.
    QStringList requests;
    Reachable reach;

    void SetUp() override {
        setReachability(&reach);
        server.start(QStringLiteral("python3"), {fixturePath(QStringLiteral("weather_server.py"))});
        ASSERT_TRUE(server.waitForStarted(5000));
        // The first line of output is the port the server listens on. It is taken out before the
        // handler below is connected, so it cannot end up recorded as a request.
        ASSERT_TRUE(server.waitForReadyRead(5000));
        const int port = server.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        QObject::connect(&server, &QProcess::readyReadStandardOutput, [this] {
            // One signal can bring several lines or only part of one. The loop takes the whole
            // lines, and a partial line stays buffered until its end arrives.
            while (server.canReadLine())
                requests << QString::fromLatin1(server.readLine().trimmed());
        });
        Network::setTestBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    }
    void TearDown() override {
        // The controller goes first, while the base URL and the reachability object it worked with
        // are still in place.
        controller.reset();
        Network::setTestBaseUrl(QUrl());
        setReachability(nullptr);
        // End of file on its input gives the server three seconds to leave by itself before it is
        // killed. The second wait collects a killed process and returns at once for one that has
        // already ended.
        server.closeWriteChannel();
        if (!server.waitForFinished(3000))
            server.kill();
        server.waitForFinished(3000);
    }

    // "KORD" gives "GET /data/observations/metar/decoded/KORD.TXT", the text the server prints for
    // that request.
    static QString path(const char* code) {
        return QStringLiteral("GET /data/observations/metar/decoded/%1.TXT")
            .arg(QLatin1String(code));
    }
    // Downloads every city in order and waits until the batch has ended.
    void download(const QList<Dict>& cities) {
        // Positions are indexes into the stored city list, so the list is written first and three
        // cities are then asked for as {0, 1, 2}.
        setCities(cities);
        QList<qint64> positions;
        for (qsizetype i = 0; i < cities.size(); ++i)
            positions << i;
        controller->downloadWeatherReportForCities(positions);
        finish();
    }
    // Waits for the end of the batch and lets the progress bar go.
    void finish() {
        // A batch ends in one of two visible ways: the bar reaches its maximum, or a failure puts
        // up a sheet. Testing for both lets failing batches use the same helper.
        ASSERT_TRUE(spin([this] {
            return controller->progressIndicator()->value() ==
                       controller->progressIndicator()->maximum() ||
                   !alerts.sheets.isEmpty();
        }));
        // The controller still counts as downloading until kHideProgressDelay has passed on the
        // manual clock, which real waiting does not move.
        time.source.advance(WeatherController::kHideProgressDelay);
        EXPECT_FALSE(controller->downloading());
    }
    // The codes met here are "a" for a city without a station, "o" for an answer that could not be
    // used and "c|" plus a date for a report that is too old.
    QString error(int report) const {
        return controller->reports()[report].value(field::Error).string();
    }
};

TEST_F(WeatherDownload, AsksForEachStationInTurnAndRecordsStationlessCitiesBetween) {
    make();
    setCities({cityRecord("Chicago", "KORD", -21600, usDaylightRule()), cityRecord("Nowhere", ""),
               cityRecord("Denver", "KDEN", -25200, usDaylightRule())});
    controller->downloadWeatherReportForCities({0, 1, 2});
    // The call returns with the batch still under way; the answers are handled in the event loop
    // that finish() runs.
    EXPECT_TRUE(controller->downloading());
    EXPECT_EQ(controller->progressIndicator()->maximum(), 6);
    EXPECT_FALSE(controller->deleteReportsButton()->isEnabled());
    finish();
    // Two requests for three cities: the one without a station is recorded in its turn but not
    // asked for.
    EXPECT_EQ(requests, (QStringList{path("KORD"), path("KDEN")}));
    ASSERT_EQ(controller->reports().size(), 3);
    EXPECT_EQ(controller->progressIndicator()->maximum(), 100); // hidden again
    const Dict& chicago = controller->reports()[0];
    EXPECT_FALSE(chicago.contains(field::Error));
    EXPECT_FALSE(chicago.contains(field::Station));
    EXPECT_TRUE(chicago.contains(field::Loc));
    // The clock stands at 13:00 UTC and the report was made at 12:50 UTC. December is outside the
    // daylight rule, so only the -21600 seconds apply, and the two times become 07:00 and 06:50 at
    // -0600.
    EXPECT_EQ(chicago.value(field::ReportDate).string(), "2013-12-17 06:50:00 -0600");
    EXPECT_EQ(chicago.value(field::DownloadDate).string(), "2013-12-17 07:00:00 -0600");
    EXPECT_EQ(chicago.value(field::Report).at(0).string(),
              "s|Chicago O'Hare International Airport, IL, United States");
    EXPECT_EQ(chicago.value(field::Report).count(), 9);
    EXPECT_EQ(error(1), "a");
    EXPECT_FALSE(controller->reports()[1].contains(field::Loc));
    // cityRecord() gives every city the index 40. After a batch with stations the records carry
    // their places 1 and 2 instead, while the batch without any station in the next test leaves
    // the 40 alone.
    EXPECT_EQ(controller->reports()[1].value(field::Index).integerValue(), 1);
    EXPECT_EQ(controller->reports()[2].value(field::Index).integerValue(), 2);
    // The record with an error stays in the list of three but is left out of this count.
    EXPECT_EQ(controller->reportsNum(), 2);
    EXPECT_TRUE(alerts.sheets.isEmpty());
    EXPECT_TRUE(controller->deleteReportsButton()->isEnabled());
}

TEST_F(WeatherDownload, StationlessCitiesNeverTouchTheNetwork) {
    make();
    download({cityRecord("Nowhere", ""), cityRecord("Elsewhere", "")});
    EXPECT_TRUE(requests.isEmpty());
    ASSERT_EQ(controller->reports().size(), 2);
    EXPECT_EQ(error(0), "a");
    EXPECT_EQ(controller->reports()[1].value(field::Index).integerValue(), 40); // the city's own
}

TEST_F(WeatherDownload, UnusableAnswersAreRecordedAndTheBatchGoesOn) {
    make();
    // 404, a too long answer, an empty station line match, a code that is not one.
    download({cityRecord("Missing", "KXXX"), cityRecord("Huge", "HUGE"),
              cityRecord("Quiet", "BIRK"), cityRecord("Odd", "../x"),
              cityRecord("Chicago", "KORD")});
    // Four requests for five cities: "../x" is refused before it can become part of a path, yet it
    // gets the same "o" as the answers that failed.
    EXPECT_EQ(requests, (QStringList{path("KXXX"), path("HUGE"), path("BIRK"), path("KORD")}));
    ASSERT_EQ(controller->reports().size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(error(i), "o") << i;
    EXPECT_FALSE(controller->reports()[0].contains(field::Loc));
    EXPECT_FALSE(controller->reports()[4].contains(field::Error));
    EXPECT_TRUE(alerts.sheets.isEmpty());
}

TEST_F(WeatherDownload, ASilentServerEndsTheBatchAfterTheWait) {
    make();
    setCities({cityRecord("Silent", "SLNT"), cityRecord("Chicago", "KORD")});
    controller->downloadWeatherReportForCities({0, 1});
    // The clock may only be moved once the request is out, because the wait being measured is the
    // one for its answer.
    ASSERT_TRUE(spin([this] { return !requests.isEmpty(); }));
    // A condition that never holds turns spin() into a plain 200 ms run of the event loop. The
    // manual clock stands still meanwhile.
    spin([] { return false; }, 200);
    time.source.advance(59);
    EXPECT_TRUE(alerts.sheets.isEmpty());
    // 59 s bring no alert and 60.5 s bring one, which places the limit between the two.
    time.source.advance(1.5);
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_TRUE(alerts.sheets[0].title.contains(weatherHost()))
        << alerts.sheets[0].title.toStdString();
    EXPECT_TRUE(alerts.sheets[0].title.contains("cannot be reached"));
    time.source.advance(1);
    EXPECT_FALSE(controller->downloading());
    EXPECT_TRUE(controller->reports().isEmpty());
    // A connection failure ends the whole batch, so the second city is not asked for.
    EXPECT_EQ(requests, QStringList{path("SLNT")});
}

TEST_F(WeatherDownload, AnAnswerCutOffLosesTheConnection) {
    make();
    download({cityRecord("Cut", "CUTS"), cityRecord("Chicago", "KORD")});
    ASSERT_EQ(alerts.sheets.size(), 1);
    // A connection that breaks in the middle of an answer has its own title, distinct from the
    // "cannot be reached" of a server that stays silent.
    EXPECT_TRUE(alerts.sheets[0].title.contains("was lost"))
        << alerts.sheets[0].title.toStdString();
    EXPECT_TRUE(controller->reports().isEmpty());
    EXPECT_EQ(requests, QStringList{path("CUTS")});
}

TEST_F(WeatherDownload, ATrickleThatStallsEndsLikeASilentServer) {
    make();
    setCities({cityRecord("Trickle", "TRKL")});
    controller->downloadWeatherReportForCities({0});
    ASSERT_TRUE(spin([this] { return !requests.isEmpty(); }));
    spin([] { return false; }, 300); // the first piece arrives
    time.source.advance(30);
    EXPECT_TRUE(controller->downloading());
    // 61 s without a further byte since the first piece. The 30 s step before it shows that the
    // wait had not run out earlier.
    time.source.advance(31);
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_TRUE(alerts.sheets[0].title.contains("cannot be reached"));
    time.source.advance(1);
    EXPECT_FALSE(controller->downloading());
}

TEST_F(WeatherDownload, RequestsDuringABatchOrASheetOnlyBeep) {
    // The stored report gives the model a row whose flags and drag data can be examined during the
    // batch.
    setReports({errorReport("x", "a")});
    make();
    setCities({cityRecord("Silent", "SLNT")});
    controller->downloadWeatherReportForCities({0});
    controller->downloadWeatherReportForCities({0});
    EXPECT_EQ(alerts.beeps, 1);
    // Nor are reports dragged or selected meanwhile.
    WeatherReportsModel& model = *controller->model();
    EXPECT_EQ(model.mimeData({model.reportIndex(0)}), nullptr);
    EXPECT_FALSE(model.flags(model.reportIndex(0)) & Qt::ItemIsSelectable);
    controller->onStopDownloading();
    // Only the manual clock brings the stopped batch to its end here. 61 s are more than the 60.5
    // s after which a silent server has been given up.
    time.source.advance(61);
    time.source.advance(1);
    ASSERT_FALSE(controller->downloading());
    EXPECT_TRUE(model.flags(model.reportIndex(0)) & Qt::ItemIsSelectable);

    // An open sheet refuses a request just as a running batch does, so the beep count goes from 1
    // to 2. The sheet is cancelled at the end to leave nothing open.
    controller->onDeleteReports();
    ASSERT_TRUE(controller->hasSheet());
    controller->downloadWeatherReportForCities({0});
    EXPECT_EQ(alerts.beeps, 2);
    controller->onDeleteReportsSheetCancel();
}

TEST_F(WeatherDownload, AFailureAlertRefusesRequestsUntilItIsDismissed) {
    const struct {
        const char* what;
        bool reachable;
        const char* station;
        const char* title;
    } cases[] = {
        {"no network", false, "KORD", "cannot be reached"},
        {"answer cut off", true, "CUTS", "was lost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        alerts.sheets.clear();
        alerts.beeps = 0;
        // The alert stays open until answerSheet() is called, which makes the time in between
        // testable.
        alerts.holdSheets = true;
        requests.clear();
        // A new controller for each case, so that no sheet or batch state is carried over from the
        // one before.
        make();
        reach.reachable = c.reachable;
        setCities({cityRecord("Failing", QString::fromLatin1(c.station)),
                   cityRecord("Chicago", "KORD")});
        controller->downloadWeatherReportForCities({0});
        finish();
        ASSERT_EQ(alerts.sheets.size(), 1);
        EXPECT_TRUE(alerts.sheets[0].title.contains(QLatin1String(c.title)));
        EXPECT_TRUE(controller->hasSheet());
        // Empty in the case without a network, where nothing could be sent, and the one CUTS
        // request in the other.
        const QStringList asked = requests;

        // With the network back, the open sheet is the only reason left for the refusal.
        reach.reachable = true;
        controller->downloadWeatherReportForCities({1});
        EXPECT_EQ(alerts.beeps, 1);
        EXPECT_FALSE(controller->downloading());
        EXPECT_EQ(alerts.sheets.size(), 1);
        // Gives a request sent by mistake the time to reach the server and be listed.
        spin([] { return false; }, 200);
        EXPECT_EQ(requests, asked);

        alerts.answerSheet();
        alerts.sheets.clear();
        EXPECT_FALSE(controller->hasSheet());
        controller->downloadWeatherReportForCities({1});
        finish();
        // Still the one beep from the refused request: after the dismissal the same call is
        // accepted.
        EXPECT_EQ(alerts.beeps, 1);
        EXPECT_TRUE(alerts.sheets.isEmpty());
        EXPECT_EQ(requests, asked + QStringList{path("KORD")});
        EXPECT_EQ(controller->reports().size(), 1);
    }
}

TEST_F(WeatherDownload, StopCutsTheCityUnderWayAndEnds) {
    make();
    setCities({cityRecord("Chicago", "KORD"), cityRecord("Silent", "SLNT"),
               cityRecord("Denver", "KDEN")});
    controller->downloadWeatherReportForCities({0, 1, 2});
    // The second request shows that Chicago is finished and that the silent station is the one
    // being cut.
    ASSERT_TRUE(spin([this] { return requests.size() == 2; }));
    controller->onStopDownloading();
    EXPECT_EQ(controller->stopButtonImageName(), "DownloadStop");
    EXPECT_EQ(controller->progressIndicator()->maximum(), 0); // indeterminate
    time.source.advance(WeatherController::kHideProgressDelay);
    EXPECT_FALSE(controller->downloading());
    spin([] { return false; }, 200);
    EXPECT_EQ(requests.size(), 2);
    // Stopping keeps what was already downloaded, here Chicago's report, and is not treated as a
    // failure, so no alert appears.
    EXPECT_EQ(controller->reports().size(), 1);
    EXPECT_TRUE(alerts.sheets.isEmpty());
}

TEST_F(WeatherDownload, AServerThatDripsIsCutOffAtTheDeadline) {
    make();
    setCities({cityRecord("Drip", "DRIP"), cityRecord("Chicago", "KORD")});
    controller->downloadWeatherReportForCities({0, 1});
    ASSERT_TRUE(spin([this] { return !requests.isEmpty(); }));
    // Every step stays inside the quiet wait, and bytes come between the steps.
    double waited = 0;
    // The loop leaves `waited` below the deadline but no more than 30 s short of it, so the final
    // 31 s pass it for any value of the constant. A deadline of 300 would stop the loop at 270 and
    // end the wait at 301.
    while (waited + 30 < WeatherController::kTransferDeadline) {
        // Real time for the next bytes to arrive, which restart the quiet wait before the clock
        // takes its 30 s step.
        spin([] { return false; }, 150);
        time.source.advance(30);
        waited += 30;
        ASSERT_TRUE(alerts.sheets.isEmpty()) << "cut off after " << waited << " s";
    }
    spin([] { return false; }, 150);
    time.source.advance(31);
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_TRUE(alerts.sheets[0].title.contains("cannot be reached"));
    time.source.advance(1);
    EXPECT_FALSE(controller->downloading());
    EXPECT_EQ(requests, QStringList{path("DRIP")});
}

TEST_F(WeatherDownload, StationNamesReadAsUtf8OrElseMacRoman) {
    make();
    download({cityRecord("Zurich", "LSZH"), cityRecord("Geneva", "LSGG")});
    ASSERT_EQ(controller->reports().size(), 2);
    EXPECT_EQ(controller->reports()[0].value(field::Report).at(0).string(),
              QString::fromUtf8("s|Zürich-Kloten, Switzerland"));
    // In Mac Roman the letter è is the single byte 0x8F, which cannot begin a UTF-8 sequence. Such
    // a text fails as UTF-8 and is then read the second way.
    EXPECT_EQ(controller->reports()[1].value(field::Report).at(0).string(),
              QString::fromUtf8("s|Genève-Cointrin, Switzerland"));
}

TEST_F(WeatherDownload, DatesCarryTheCitysOffsetAtTheReport) {
    // July lies inside the US rule: -25200 s plus 3600 s of daylight time make -0600, so 13:00 UTC
    // is 07:00 in Denver.
    time.source.setNow(Date::fromCivilUTC(2024, 7, 1, 13, 0));
    make();
    download({cityRecord("Denver", "KDEN", -25200, usDaylightRule())});
    ASSERT_EQ(controller->reports().size(), 1);
    EXPECT_EQ(controller->reports()[0].value(field::ReportDate).string(),
              "2024-07-01 06:53:00 -0600");
    EXPECT_EQ(controller->reports()[0].value(field::DownloadDate).string(),
              "2024-07-01 07:00:00 -0600");
}

TEST_F(WeatherDownload, TooOldReportsAreMarkedAndNotCounted) {
    prefs.setInteger(key::MaxRecentDays, 1);
    // The report dates from 17 December 12:50, two days and ten minutes before this time, against
    // a limit of one day.
    time.source.setNow(Date::fromCivilUTC(2013, 12, 19, 13, 0));
    make();
    download({cityRecord("Chicago", "KORD")});
    ASSERT_EQ(controller->reports().size(), 1);
    // The code carries the observation time at the city's offset, which is zero here because
    // cityRecord() was given none.
    EXPECT_EQ(error(0), "c|2013-12-17 12:50:00 +0000");
    EXPECT_TRUE(controller->reports()[0].contains(field::Report));
    EXPECT_EQ(controller->reportsNum(), 0);
}

TEST_F(WeatherDownload, AnUnreachableNetworkChangesNothing) {
    setReports({errorReport("Kept", "a")});
    make();
    reach.reachable = false;
    // Even a city that needs no request is not recorded, so reachability is checked before the
    // batch touches the stored list.
    setCities({cityRecord("Nowhere", "")});
    controller->downloadWeatherReportForCities({0});
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_TRUE(alerts.sheets[0].title.contains("cannot be reached"));
    EXPECT_FALSE(controller->downloading());
    ASSERT_EQ(controller->reports().size(), 1);
    EXPECT_EQ(controller->reports()[0].value(field::City).string(), "Kept");
    EXPECT_TRUE(requests.isEmpty());
}

} // namespace
} // namespace hrl::test
