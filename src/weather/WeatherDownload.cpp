// The batch download: one GET per city in turn, a 60 s wait for each answer (and for each
// further piece of it) within a bound on the whole answer, the records built from the
// answers, the progress bar and Stop.
#include "weather/WeatherController.h"

#include "model/DSTRules.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/network/Network.h"
#include "platform/text/IcuText.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"
#include "weather/WeatherKeys.h"
#include "weather/WeatherReportParser.h"
#include "weather/WeatherReportsModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QStringDecoder>
#include <QToolButton>
#include <QWidget>
#include <unicode/simpletz.h>

#include "controls/tables/VLOutlineView.h"

namespace hrl {

namespace {

Q_LOGGING_CATEGORY(lcWeather, "hrl.weather")

const QString kRequestPath = QStringLiteral("/data/observations/metar/decoded/%1.TXT");

// A station code goes into the request path: four letters or digits only.
bool isStationCode(const QString& s) {
    // Lower-case letters fail as well. A city with such a code is recorded as "report not
    // available" and causes no request.
    if (s.size() != 4)
        return false;
    for (const QChar c : s)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// What a record that failed keeps of its city.
void dropLocation(Dict& r) {
    // City and Country are not in this list, so the header of the failed record can still be
    // built.
    for (const QLatin1String k :
         {field::DSTInfo, field::DSTInfo2, field::DSTAllYearRound, field::Loc, field::Station})
        r.remove(k);
}

// The service answers in UTF-8 today; older answers were Mac Roman, which any byte string is.
QString decodeAnswer(const QByteArray& bytes) {
    // Stateless makes an incomplete sequence at the end of the bytes count as an error instead of
    // being kept for a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding takes place when the result is converted to QString. Holding it in an auto
    // variable would make the hasError test below run too early.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromIcu(icu::UnicodeString(bytes.constData(), int32_t(bytes.size()), "macintosh"));
}

} // namespace

// Seconds east of UTC in the city at the given moment: the standard offset, plus the rule's own
// offset while daylight saving is in force. With 3600 for both, a summer date gives 7200. It reads
// Loc and the DST fields, so it must run before dropLocation removes them.
int32_t WeatherController::_secondsFromUTCForCity(const Dict& city, Date date) {
    const int32_t standard = machineLoc(city.value(field::Loc).data()).gmtDelta;
    const Value rule = city.value(field::DSTInfo);
    if (HRLIsDaylightSavingTime(rule, city.value(field::DSTInfo2),
                                city.value(field::DSTAllYearRound), date, standard))
        return standard + (rule.isData() ? dstInfo(rule.data()).offset : 0);
    return standard;
}

// Collects what the parser read from its current text; setString must have been called for this
// station's answer. The report is written only on success.
bool WeatherController::_setReportArrayForReport(Dict& report, const QString& station) const {
    const WeatherReportParser& p = *m_reportParser;
    Array lines;
    // This is the order in which the lines appear in the window; readings the answer lacks are
    // left out.
    for (const auto& line :
         {p.wind(), p.visibility(), p.skyConditions(), p.weather(), p.temperature(), p.heatIndex(),
          p.windchill(), p.dewPoint(), p.relativeHumidity(), p.pressure()})
        if (line)
            lines.append(*line);
    // A station name alone does not make a report, so the emptiness test comes before the station
    // is put in front.
    if (lines.isEmpty())
        return false;
    lines.prepend(station);
    report.insert(field::Report, lines);
    return true;
}

// Starts a batch for the given positions in the stored city list. While another batch runs, its
// bar is still shown or a sheet is open, it beeps. Cities that cannot be requested are marked with
// an Error here and recorded in their turn, so the order of the selection is kept.
void WeatherController::downloadWeatherReportForCities(const QList<qint64>& cityPositions) {
    if (m_downloading || hasSheet()) {
        alertPresenter().beep();
        return;
    }
    m_stopped = false;
    if (!reachability().isNetworkReachable()) {
        _serverNotFound();
        return;
    }
    if (cityPositions.isEmpty())
        return;
    const Array cities = m_preferences.locationsForKey(key::Cities);
    m_selectedCities.clear();
    bool anyStation = false;
    for (const qint64 position : cityPositions) {
        // Positions that no longer point to a city record are skipped, so the batch may be shorter
        // than the selection.
        if (position < 0 || position >= cities.size() || !cities[position].isDict())
            continue;
        Dict city = cities[position].dict();
        city.insert(field::Expanded, true);
        const QString station = city.value(field::Station).string();
        if (station.isEmpty()) {
            city.insert(field::Error, QStringLiteral("a"));
            dropLocation(city);
        } else if (!isStationCode(station)) {
            city.insert(field::Error, QStringLiteral("o"));
            dropLocation(city);
            // A code that cannot be requested still sends the batch down the normal path, where
            // _reportError gives the record its index.
            anyStation = true;
        } else {
            anyStation = true;
        }
        m_selectedCities.append(city);
    }
    // Leaving here, before the bar is shown, keeps m_downloading false; nothing else would end a
    // batch without cities.
    if (m_selectedCities.isEmpty())
        return;
    // Two steps for each city, one before its record is added and one after: three cities give a
    // range of 6.
    m_progressIndicator->setRange(0, int(2 * m_selectedCities.size()));
    m_progressIndicator->setValue(0);
    _showProgressBar();
    if (!anyStation) {
        // Nothing to ask the network: each city is recorded at once with its own "Index".
        while (!m_selectedCities.isEmpty()) {
            advanceProgress();
            appendAndShow(m_selectedCities.takeFirst());
            advanceProgress();
        }
        _stopDownloading();
        return;
    }
    // The parser lives for one batch: _stopDownloading destroys it.
    m_reportParser = std::make_unique<WeatherReportParser>();
    _downloadNextReport();
}

// Handles the city at the head of m_selectedCities. It stays there until its record has been
// added, so the handlers of the answer find it with first(). Cities marked beforehand go to
// _reportError, which calls back here for the next one.
void WeatherController::_downloadNextReport() {
    if (m_selectedCities.isEmpty()) {
        _stopDownloading();
        return;
    }
    if (m_selectedCities.first().contains(field::Error)) {
        _reportError();
        return;
    }
    const QString station = m_selectedCities.first().value(field::Station).string();
    const QUrl url =
        Network::serviceUrl(QStringLiteral("http"), weatherHost(), kRequestPath.arg(station));
    // Bytes of the previous city must not be joined to the new answer.
    m_answer.clear();
    NetworkTransfer* reply = Network::get(url);
    m_reply = reply;
    QObject::connect(reply, &NetworkTransfer::readyRead, this, &WeatherController::onReplyReadyRead);
    QObject::connect(reply, &NetworkTransfer::finished, this, &WeatherController::onReplyFinished);
    // Two limits run side by side. This one is started again by each piece that arrives; the
    // deadline below is set once per request. Both end in _connectionTimedOut.
    _scheduleConnectionTimeoutTimer(kConnectionTimeout);
    // A server that sends a byte now and then would re-arm the quiet wait for ever.
    if (!m_transferDeadlineTimer)
        m_transferDeadlineTimer = makeTimer();
    m_transferDeadlineTimer->startAt(now().addingSeconds(kTransferDeadline),
                                     [this] { _connectionTimedOut(); });
}

// Gathers the answer piece by piece. It can end the transfer itself, so a caller has to look at
// m_reply again afterwards.
void WeatherController::onReplyReadyRead() {
    if (!m_reply)
        return;
    // Every piece re-arms the wait, so a transfer that stalls ends like one that never began.
    _scheduleConnectionTimeoutTimer(kConnectionTimeout);
    // Reads at most one byte more than there is room for, which is enough to tell a full answer
    // from one too long, while m_answer stays within the limit plus one.
    m_answer += m_reply->read(kMaxAnswerBytes + 1 - m_answer.size());
    if (m_answer.size() > kMaxAnswerBytes) {
        qCWarning(lcWeather) << "Weather answer longer than" << kMaxAnswerBytes
                             << "bytes: not used";
        endTransfer();
        // The status -1 is not 200, so the city gets an "o" record and the batch goes on with the
        // next one.
        _reportDownloaded(-1, {});
        continueBatch();
    }
}

void WeatherController::onReplyFinished() {
    if (!m_reply)
        return;
    NetworkTransfer* reply = m_reply;
    // Bytes may still be waiting when the transfer ends; they have to be taken before the answer
    // is judged.
    if (reply->bytesAvailable() > 0)
        onReplyReadyRead();
    if (!m_reply)
        return; // the answer was too long and has been dealt with
    // Status, error, reason and bytes are copied first, because endTransfer aborts the reply and
    // gives it up.
    const std::optional<int> status = reply->httpStatus();
    const NetworkTransfer::Error error = reply->error();
    const QString reason = reply->errorString();
    const QByteArray bytes = m_answer;
    endTransfer();
    // Transport and proxy failures end the batch even when a status line had arrived (a
    // body cut off); any other answer with a status is recorded, whatever the status.
    using Error = NetworkTransfer::Error;
    // A content error is an answer from the server, such as a missing page. With its status it
    // becomes an "o" record for that city and does not stop the others.
    const bool transportFailure = error != Error::None && error != Error::Content;
    if (!transportFailure && status) {
        _reportDownloaded(*status, bytes);
        continueBatch();
        return;
    }
    qCInfo(lcWeather).noquote() << "Weather download failed:" << reason;
    // Cities still waiting get no record after such a failure. An end without an error and without
    // a status also arrives here and is reported as a lost connection.
    m_stopped = true;
    switch (error) {
    case Error::ConnectionRefused:
    case Error::HostNotFound:
    case Error::Timeout:
    case Error::SslHandshakeFailed:
    case Error::TooManyRedirects:
    case Error::InsecureRedirect:
    case Error::Proxy:
        _serverNotFound();
        break;
    default:
        _lostConnection();
        break;
    }
    _stopDownloading();
}

// Gives up the current transfer and both of its timers. It does nothing harmful when no transfer
// is running, so the end, the time limits and Stop can share it.
void WeatherController::endTransfer() {
    _unscheduleConnectionTimeoutTimer();
    if (m_transferDeadlineTimer)
        m_transferDeadlineTimer->stop();
    if (NetworkTransfer* reply = m_reply) {
        // Cleared and disconnected before the abort, since aborting can signal the end of the
        // reply and would otherwise lead back into the handlers.
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        // This can run inside a signal of the reply, so the object may be deleted only once
        // control is back in the event loop.
        reply->deleteLater();
    }
}

void WeatherController::continueBatch() {
    if (m_stopped || m_selectedCities.isEmpty())
        _stopDownloading();
    else
        _downloadNextReport();
}

// Turns one answer into a record and moves the batch past its city. Whatever the outcome, the city
// gets exactly one record and two steps of progress.
void WeatherController::_reportDownloaded(int status, const QByteArray& bytes) {
    if (m_selectedCities.isEmpty())
        return;
    Dict record = m_selectedCities.first();
    advanceProgress();
    Array list;
    for (const Dict& r : m_reports)
        list.append(r);
    // Worked out from the reports already listed, so it has to be set before this record joins
    // them.
    record.insert(field::Index, HRLFirstFreeIndex(list));
    const QString station = record.value(field::Station).string();
    bool accepted = false;
    std::optional<Date> reportDate;
    if (status == 200 && !bytes.isEmpty() && m_reportParser) {
        m_reportParser->setString(decodeAnswer(bytes));
        // The parser must hold the new text before it is queried. Looking for the requested code
        // also refuses an answer about some other station.
        const auto stationRecord = m_reportParser->stationForICAOIndicator(station);
        reportDate = m_reportParser->reportDate();
        // The order of the tests matters: the lines are stored only when the station and the date
        // are known, so a refused record gets no Report from this answer.
        accepted = stationRecord && reportDate && _setReportArrayForReport(record, *stationRecord);
    }
    if (accepted) {
        // The offset is that of the report's moment, not of now. The download date uses the same
        // zone, so both stored dates end in the same offset.
        const int32_t offset = _secondsFromUTCForCity(record, *reportDate);
        const icu::SimpleTimeZone zone(offset * 1000, icu::UnicodeString(u"City"));
        const Date current = now();
        record.insert(field::DownloadDate, m_service.standardStringForDate(current, zone));
        record.insert(field::ReportDate, m_service.standardStringForDate(*reportDate, zone));
        // The age limit in seconds: 2 days give 2 * 1440 * 60 = 172800. A report exactly that old
        // still counts. An older one keeps its lines but gets a "c" error with its date, and is
        // not added to m_reportsNum.
        if (m_showRecentOnly && current.secondsSince(*reportDate) > double(m_maxDays) * 1440 * 60)
            record.insert(field::Error,
                          QStringLiteral("c|") + record.value(field::ReportDate).string());
        else
            ++m_reportsNum;
        // The position and daylight saving fields stay in an accepted record, including one that
        // is too old; the station code is dropped.
        record.remove(field::Station);
    } else {
        record.insert(field::Error, QStringLiteral("o"));
        dropLocation(record);
    }
    appendAndShow(record);
    advanceProgress();
    m_selectedCities.removeFirst();
}

// Records a city that was marked before any request. The Error set by
// downloadWeatherReportForCities stays as it is; only the index is added. It then continues the
// batch as continueBatch does.
void WeatherController::_reportError() {
    Dict record = m_selectedCities.first();
    advanceProgress();
    Array list;
    for (const Dict& r : m_reports)
        list.append(r);
    record.insert(field::Index, HRLFirstFreeIndex(list));
    appendAndShow(record);
    advanceProgress();
    m_selectedCities.removeFirst();
    if (!m_stopped && !m_selectedCities.isEmpty())
        _downloadNextReport();
    else
        _stopDownloading();
}

// Adds a record and brings it into view. The table must be reloaded before the new row can be
// expanded, and expanded before the column is fitted to its lines.
void WeatherController::appendAndShow(const Dict& report) {
    m_reports.append(report);
    reloadOutline();
    // Raised just around the expansion made by the program, so it can be told from one made by the
    // user.
    m_suspendItemExpandedOrCollapsed = true;
    expandReport(int(m_reports.size() - 1), true);
    m_suspendItemExpandedOrCollapsed = false;
    m_reportsTable->clearSelection();
    scrollToLastRow();
    m_reportsTable->resizeColumnToContents(0);
    redrawOutline();
}

void WeatherController::advanceProgress() {
    m_progressIndicator->setValue(m_progressIndicator->value() + 1);
    // Painted at once: the loop for cities without a station does not return to the event loop
    // between steps.
    m_progressIndicator->repaint();
}

// Stops the batch at once when a request is under way. Otherwise m_stopped is enough, as
// continueBatch and _reportError test it before going on. Records already added stay.
void WeatherController::onStopDownloading() {
    if (m_stopped)
        return;
    m_stopped = true;
    m_tracking = false;
    setStopImage(QStringLiteral("DownloadStop"));
    m_stopPressedImageName = QStringLiteral("DownloadStop");
    // An empty range turns a Qt progress bar into a busy indicator; _hideProgressBar sets a normal
    // range again.
    m_progressIndicator->setRange(0, 0);
    // The city under way is given up: waiting for its answer would leave the batch, and
    // Quit, to a server that takes its time.
    if (m_reply) {
        endTransfer();
        _stopDownloading();
    }
}

// Common end of a batch, whether it is finished, stopped or failed. m_downloading stays true until
// the timer hides the bar, so a new request in that interval still beeps.
void WeatherController::_stopDownloading() {
    m_reportParser.reset();
    m_selectedCities.clear();
    m_hideProgressIndicatorTimer = makeTimer();
    m_hideProgressIndicatorTimer->startAt(now().addingSeconds(kHideProgressDelay),
                                          [this] { _hideProgressBar(); });
}

// Counterpart of _hideProgressBar. Delete and Save are switched off from here until the bar is
// hidden, so the list is not changed or saved by those commands while records are being added.
void WeatherController::_showProgressBar() {
    m_downloading = true;
    if (m_hideProgressIndicatorTimer)
        m_hideProgressIndicatorTimer->stop();
    m_reportsNumber->clear();
    m_progressIndicator->show();
    m_stopButton->show();
    m_tracking = true;
    enableDeleteAndSave(false);
}

void WeatherController::_hideProgressBar() {
    if (m_hideProgressIndicatorTimer)
        m_hideProgressIndicatorTimer->stop();
    m_progressIndicator->hide();
    m_progressIndicator->setRange(0, 100);
    m_progressIndicator->setValue(0);
    m_stopButton->hide();
    m_stopPressedImageName = QStringLiteral("DownloadStopPressed");
    setStopImage(QStringLiteral("DownloadStop"));
    setCountText();
    // Judged by the list, not by m_reportsNum: a list of nothing but failed reports can still be
    // saved or deleted.
    enableDeleteAndSave(!m_reports.isEmpty());
    m_downloading = false;
    m_tracking = false;
}

void WeatherController::_scheduleConnectionTimeoutTimer(double interval) {
    if (!m_connectionTimer)
        m_connectionTimer = makeTimer();
    m_connectionTimer->startAt(now().addingSeconds(interval), [this] { _connectionTimedOut(); });
}

void WeatherController::_unscheduleConnectionTimeoutTimer() {
    if (m_connectionTimer)
        m_connectionTimer->stop();
}

// The transfer is ended first, so an answer that comes late finds no m_reply and adds no record.
// The whole batch stops here, not just the current city, since the next request would go to the
// same host.
void WeatherController::_connectionTimedOut() {
    endTransfer();
    m_stopped = true;
    _serverNotFound();
    _stopDownloading();
}

void WeatherController::_serverNotFound() {
    showAlert(QStringLiteral("ServerNotFound"));
}

void WeatherController::_lostConnection() {
    showAlert(QStringLiteral("LostConnection"));
}

void WeatherController::showAlert(const QString& key) {
    // The alert is a sheet and needs a visible window to hang on.
    if (!m_window->isVisible())
        orderFront(false);
    // Counted as the window's sheet: requests beep until it is dismissed.
    showSheetAlert(
        formatText(Bundle::mainBundle().localizedString(key, kWeatherTable), {weatherHost()}),
        QString(), {Bundle::mainBundle().localizedString(QStringLiteral("OK"))}, nullptr);
}

} // namespace hrl
