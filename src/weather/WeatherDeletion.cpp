// Deleting reports: the delete sheet and its four choices, the Delete key, and comparing a
// report's observation with the start of a day in the zone of the date display style.
#include "weather/WeatherController.h"

#include "controls/DefaultButton.h"
#include "controls/date-time/VLDateTime.h"
#include "controls/tables/VLOutlineView.h"
#include "model/DSTRules.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"
#include "weather/WeatherKeys.h"
#include "weather/WeatherReportsModel.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <unicode/simpletz.h>

namespace hrl {

namespace {

// Lets the user delete weather reports by a choice on a sheet or from the outline's selection. A
// sheet choice runs from onDeleteReports, which prepares the options, to onDeleteReportsSheetOK,
// which asks for confirmation unless only error reports would go. Deletions of less than the whole
// list collect positions in descending order and pass them to removeReportsAt, which keeps
// m_reports, m_reportsNum and the scroll anchor in step. The day in the date control is held as
// midnight GMT and must be read back through dayOfControl before reports are compared with it.
QString loc(const char* key, const QString& table = kWeatherTable) {
    return Bundle::mainBundle().localizedString(QString::fromUtf8(key), table);
}
const QString kDefaultTable = QStringLiteral("Localizable");

// The instant the day's components start at in `zone`, with the user's calendar.
Date dayStart(const icu::Calendar& prototype, const WeatherController::Day& day,
              const icu::TimeZone& zone) {
    std::unique_ptr<icu::Calendar> calendar(prototype.clone());
    calendar->setTimeZone(zone);
    // Clearing also drops the milliseconds, which the set call below does not touch; a leftover
    // would move the start past 00:00:00.000.
    calendar->clear();
    calendar->set(UCAL_ERA, day.era);
    // ICU counts months from 0 while Day counts from 1, so March (3) is passed as 2.
    calendar->set(day.year, day.month - 1, day.day, 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate start = calendar->getTime(status);
    // If ICU cannot compute the instant, the start of 1970 in UTC is used.
    return Date::fromUDate(U_SUCCESS(status) ? start : 0);
}

// Button ids count up from 0 in the order of the keys, so the keys must follow the values of the
// option enum that the caller compares with checkedId.
QButtonGroup* radioRows(QWidget* parent, QVBoxLayout* layout,
                        std::initializer_list<const char*> keys) {
    auto* group = new QButtonGroup(parent);
    int id = 0;
    for (const char* k : keys) {
        auto* b = new QRadioButton(loc(k), parent);
        group->addButton(b, id++);
        layout->addWidget(b);
    }
    return group;
}

} // namespace

void WeatherController::buildDeleteSheet() {
    m_deleteReportsSheet = new QDialog(m_window, Qt::Sheet);
    m_deleteReportsSheet->setWindowModality(Qt::WindowModal);
    m_deleteReportsSheet->setWindowTitle(loc("DeleteReportsTitle"));
    auto* layout = new QVBoxLayout(m_deleteReportsSheet);
    layout->addWidget(new QLabel(loc("DeleteReportsTitle"), m_deleteReportsSheet));
    // Same order as DeleteOption: All 0, Selected 1, BeforeDay 2, Errors 3.
    m_deleteOptions = radioRows(
        m_deleteReportsSheet, layout,
        {"DeleteAllReports", "DeleteSelectedReports", "DeleteReportsBefore", "DeleteErrorReports"});
    m_deleteReportsDate = new VLDateTime(m_deleteReportsSheet, &m_service);
    m_deleteReportsDate->setHasStepper(true);
    m_deleteReportsDate->setFixedWidth(140);
    // The title is item 0 and the radio buttons are items 1 to 4, so inserting at 4 puts the date
    // control right below "DeleteReportsBefore" and moves "DeleteErrorReports" to 5. Adding a row
    // above means changing this index and the one below.
    layout->insertWidget(4, m_deleteReportsDate, 0, Qt::AlignLeft);
    layout->itemAt(4)->widget()->setContentsMargins(24, 0, 0, 0);
    auto* buttons = new QDialogButtonBox(m_deleteReportsSheet);
    buttons->addButton(Bundle::mainBundle().localizedString(QStringLiteral("Cancel")),
                       QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(
        Bundle::mainBundle().localizedString(QStringLiteral("OK")), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    makeDefaultButton(*m_deleteReportsSheet, *ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this,
                     [this] { onDeleteReportsSheetOK(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this,
                     [this] { onDeleteReportsSheetCancel(); });
    // Reached when the dialog itself is rejected, for example with Escape; the Cancel button goes
    // through the button box instead.
    QObject::connect(m_deleteReportsSheet, &QDialog::rejected, this,
                     [this] { _endDeleteReportsSheet(); });
    // idClicked is sent for the user's clicks but not for setChecked, so code that checks a button
    // itself must also put the date control in the right state.
    QObject::connect(m_deleteOptions, &QButtonGroup::idClicked, this,
                     [this](int) { onDeleteOptions(); });
}

// The alerts are counted rather than flagged because a second one may be opened before the first
// is answered.
bool WeatherController::hasSheet() const {
    return (m_deleteReportsSheet && m_deleteReportsSheet->isVisible()) ||
           (m_savePanel && m_savePanel->isVisible()) || m_alertSheetOpen > 0;
}

// Around midnight the local day and the UTC day differ: at 23:30 on 4 March in a zone five hours
// west, UTC is already at 5 March, yet the control must show 4 March. So the day is read in the
// local zone first and only its components are carried over to GMT.
void WeatherController::prepareDayControl(VLDateTime& control) {
    // Today's calendar day in the local zone, held as that day's 00:00 in UTC.
    std::unique_ptr<icu::Calendar> calendar = m_service.currentCalendar();
    calendar->setTimeZone(m_service.localTimeZone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(now().toUDate(), status);
    Day day;
    day.era = calendar->get(UCAL_ERA, status);
    day.year = calendar->get(UCAL_YEAR, status);
    day.month = calendar->get(UCAL_MONTH, status) + 1;
    day.day = calendar->get(UCAL_DATE, status);
    control.setDate(dayStart(*calendar, day, *icu::TimeZone::getGMT()), *icu::TimeZone::getGMT());
    // onDeleteOptions enables the control once the user picks the choice that needs a day.
    control.setEnabled(false);
}

// The inverse of prepareDayControl: the components are read in the control's own zone, since
// another zone could give the neighbouring day. The result names a calendar day without a zone;
// _compareReportDate decides where that day starts.
WeatherController::Day WeatherController::dayOfControl(const VLDateTime& control) const {
    std::unique_ptr<icu::Calendar> calendar = m_service.currentCalendar();
    calendar->setTimeZone(control.timeZone());
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(control.date().toUDate(), status);
    Day day;
    day.era = calendar->get(UCAL_ERA, status);
    day.year = calendar->get(UCAL_YEAR, status);
    day.month = calendar->get(UCAL_MONTH, status) + 1;
    day.day = calendar->get(UCAL_DATE, status);
    return day;
}

void WeatherController::onDeleteReports() {
    if (m_reports.isEmpty()) {
        alertPresenter().beep();
        enableDeleteAndSave(false);
        return;
    }
    const bool anySelected = !selectedReports().isEmpty();
    QAbstractButton* selectedOption = m_deleteOptions->button(DeleteSelected);
    // The first opening picks the option from the selection and sets the control to today. Later
    // openings keep the user's last option and day, except that a selection brings back
    // DeleteSelected, and DeleteSelected without a selection falls back to DeleteAll.
    if (m_deleteReportsNeverShown) {
        m_deleteOptions->button(anySelected ? DeleteSelected : DeleteAll)->setChecked(true);
        selectedOption->setEnabled(anySelected);
        prepareDayControl(*m_deleteReportsDate);
        m_deleteReportsNeverShown = false;
    } else {
        if (anySelected) {
            selectedOption->setChecked(true);
            // Checking the button from code does not run onDeleteOptions, so the control is
            // disabled here in case DeleteBeforeDay was the last choice.
            m_deleteReportsDate->setEnabled(false);
        } else if (m_deleteOptions->checkedId() == DeleteSelected) {
            m_deleteOptions->button(DeleteAll)->setChecked(true);
        }
        selectedOption->setEnabled(anySelected);
    }
    // open() returns at once; the user's answer arrives through the connections made in
    // buildDeleteSheet.
    m_deleteReportsSheet->open();
    if (QAbstractButton* b = m_deleteOptions->checkedButton())
        b->setFocus();
}

void WeatherController::onDeleteOptions() {
    m_deleteReportsDate->setEnabled(m_deleteOptions->checkedId() == DeleteBeforeDay);
}

// The sheet is hidden, not destroyed, so its option and day are still there for
// onDeleteReportsSheetOK to read and for the next opening.
void WeatherController::_endDeleteReportsSheet() {
    m_deleteReportsSheet->hide();
    m_window->activateWindow();
    m_window->raise();
}

void WeatherController::onDeleteReportsSheetCancel() {
    _endDeleteReportsSheet();
}

// onDefault runs only for button 0, so the action must come first in the list, as in Delete,
// Cancel. It may be null for an alert that just informs.
void WeatherController::showSheetAlert(const QString& title, const QString& message,
                                       const QStringList& buttons,
                                       std::function<void()> onDefault) {
    Alert alert{title, message, buttons};
    ++m_alertSheetOpen;
    QPointer<WeatherController> self(this);
    alertPresenter().beginSheet(m_window, alert,
                                [self, onDefault = std::move(onDefault)](int chosen) {
                                    // The answer may come after the controller is gone. This test
                                    // must stay ahead of onDefault, because the callbacks passed
                                    // in capture a plain this.
                                    if (!self)
                                        return;
                                    --self->m_alertSheetOpen;
                                    if (chosen == 0 && onDefault)
                                        onDefault();
                                });
}

void WeatherController::onDeleteReportsSheetOK() {
    // Closed first, so that the confirmation does not open on the window while this sheet is still
    // up.
    _endDeleteReportsSheet();
    const QStringList deleteCancel{loc("Delete", kDefaultTable), loc("Cancel", kDefaultTable)};
    const QString cantUndo = loc("CantUndo", kDefaultTable);
    const QStringList ok{loc("OK", kDefaultTable)};
    switch (m_deleteOptions->checkedId()) {
    case DeleteAll:
        if (_allErrors(false))
            _deleteAllReports();
        else
            showSheetAlert(loc("WantToDeleteAll"), cantUndo, deleteCancel,
                           [this] { _deleteAllReports(); });
        break;
    case DeleteSelected:
        // Also true with nothing selected; _deleteSelectedReports then returns without a change.
        if (_allErrors(true))
            _deleteSelectedReports();
        else
            showSheetAlert(loc("WantToDeleteSelected"), cantUndo, deleteCancel,
                           [this] { _deleteSelectedReports(); });
        break;
    case DeleteBeforeDay: {
        // The text uses the control's own zone, so it names the same day that dayOfControl
        // returns.
        const QString dayText = m_service.stringForDateDateFormat(
            m_deleteReportsDate->date(), m_deleteReportsDate->timeZone(), 0, 1);
        if (_reportsBeforeDate())
            showSheetAlert(formatText(loc("WantToDeleteBeforeDate"), {dayText}), cantUndo,
                           deleteCancel, [this] { _deleteReportsBeforeDate(); });
        else
            showSheetAlert(formatText(loc("NoReportsBeforeDate"), {dayText}), QString(), ok,
                           nullptr);
        break;
    }
    case DeleteErrors:
        _deleteErrors();
        break;
    default:
        break;
    }
}

// Returns true as soon as the reports are deleted or the question is shown, without waiting for
// the answer; false means that nothing was selected.
bool WeatherController::deleteRowInOutlineView(VLOutlineView&) {
    if (selectedReports().isEmpty())
        return false;
    if (_allErrors(true))
        _deleteSelectedReports();
    else
        showSheetAlert(loc("WantToDeleteSelected"), loc("CantUndo", kDefaultTable),
                       {loc("Delete", kDefaultTable), loc("Cancel", kDefaultTable)},
                       [this] { _deleteSelectedReports(); });
    return true;
}

bool WeatherController::_allErrors(bool selectedOnly) const {
    if (selectedOnly) {
        for (int p : selectedReports())
            if (!m_reports[p].contains(field::Error))
                return false;
        return true;
    }
    for (const Dict& r : m_reports)
        if (!r.contains(field::Error))
            return false;
    return true;
}

// An unreadable observation date compares as 0, so the report never counts as before the day and
// the date deletion keeps it.
int WeatherController::_compareReportDate(const Dict& report, const Day& day) const {
    const auto observed = parseStoredDate(report.value(field::ReportDate).string());
    if (!observed)
        return 0;
    std::unique_ptr<icu::Calendar> calendar = m_service.currentCalendar();
    Date start;
    if (m_dateAndTimeStyle == 0) {
        start = dayStart(*calendar, day, *icu::TimeZone::getGMT());
    } else if (m_dateAndTimeStyle == 1) {
        // Offsets are in seconds east of UTC, while ICU zones take milliseconds.
        const int32_t standard = machineLoc(report.value(field::Loc).data()).gmtDelta;
        start = dayStart(*calendar, day,
                         icu::SimpleTimeZone(standard * 1000, icu::UnicodeString(u"Standard")));
        const Value rule = report.value(field::DSTInfo);
        Date begin, end;
        // The day's start is first taken in standard time, then moved if daylight time holds at
        // that instant. With standard 3600 and a rule offset of 3600, 10 July starts at 23:00 UTC
        // on the 9th, then at 22:00 UTC. An observation at 22:30 UTC therefore belongs to 10 July
        // and gives 1, where standard time alone would give -1. When daylight time begins exactly
        // at this midnight, the day still starts in standard time and is not moved.
        if (HRLIsDaylightSavingTime(rule, report.value(field::DSTInfo2),
                                    report.value(field::DSTAllYearRound), start, standard, &begin,
                                    &end) &&
            !(begin != end && start == begin)) {
            const int32_t daylight = standard + (rule.isData() ? dstInfo(rule.data()).offset : 0);
            start = dayStart(*calendar, day,
                             icu::SimpleTimeZone(daylight * 1000, icu::UnicodeString(u"Daylight")));
        }
    } else {
        start = dayStart(*calendar, day, m_service.localTimeZone());
    }
    return *observed > start ? 1 : *observed == start ? 0 : -1;
}

// Applies the same test as _deleteReportsBeforeDate, so the question is asked only when there is
// something to delete. Error reports are left to the other choices.
bool WeatherController::_reportsBeforeDate() const {
    const Day day = dayOfControl(*m_deleteReportsDate);
    for (const Dict& r : m_reports)
        if (!r.contains(field::Error) && _compareReportDate(r, day) == -1)
            return true;
    return false;
}

void WeatherController::_deleteAllReports() {
    m_reports.clear();
    reloadOutline();
    m_reportsNum = 0;
    setCountText();
    enableDeleteAndSave(false);
}

// Positions must be descending, since each removal shifts the reports behind it. The anchor
// follows its report: removing 5, 2 and 1 with anchor 4 takes it to 3 and then 2, where the old
// report 4 now stands. The callers update the count text.
void WeatherController::removeReportsAt(const QList<int>& descending, int anchor) {
    for (int p : descending) {
        if (!m_reports[p].contains(field::Error))
            --m_reportsNum;
        m_reports.removeAt(p);
        if (p < anchor)
            --anchor;
    }
    reloadOutline();
    if (m_reports.isEmpty())
        enableDeleteAndSave(false);
    else
        scrollToReport(anchor);
}

void WeatherController::_deleteSelectedReports() {
    const QList<int> selected = selectedReports();
    if (selected.isEmpty())
        return;
    int anchor = anchorReport();
    // Moves up to the nearest report that stays. If there is none, the anchor ends at 0 and the
    // view goes to the new first report.
    while (anchor > 0 && selected.contains(anchor))
        --anchor;
    // Descending only as long as selectedReports lists positions in ascending order.
    QList<int> descending(selected.rbegin(), selected.rend());
    removeReportsAt(descending, anchor);
    m_reportsTable->clearSelection();
    setCountText();
}

void WeatherController::_deleteReportsBeforeDate() {
    // Read again from the control here, as the confirmation passes no day along.
    const Day day = dayOfControl(*m_deleteReportsDate);
    const auto before = [&](const Dict& r) {
        return !r.contains(field::Error) && _compareReportDate(r, day) == -1;
    };
    QList<int> selected = selectedReports();
    int anchor = anchorReport();
    while (anchor > 0 && before(m_reports[anchor]))
        --anchor;
    QList<int> descending;
    for (int p = int(m_reports.size()) - 1; p >= 0; --p)
        if (before(m_reports[p]))
            descending << p;
    if (descending.isEmpty())
        return;
    // Positions go stale once reports are removed, so the surviving selection is held as the
    // reports themselves and looked up again afterwards.
    QList<Dict> kept;
    for (int p : selected)
        if (!descending.contains(p))
            kept << m_reports[p];
    removeReportsAt(descending, anchor);
    QList<int> reselect;
    for (const Dict& k : kept)
        reselect << int(m_reports.indexOf(k));
    selectReports(reselect);
    setCountText();
}

void WeatherController::_deleteErrors() {
    const QList<int> selected = selectedReports();
    int anchor = anchorReport();
    while (anchor > 0 && m_reports[anchor].contains(field::Error))
        --anchor;
    QList<int> descending;
    for (int p = int(m_reports.size()) - 1; p >= 0; --p)
        if (m_reports[p].contains(field::Error))
            descending << p;
    // Nothing has been changed at this point, so list and selection stay as they were.
    if (descending.isEmpty()) {
        showSheetAlert(loc("NoErrors"), QString(), {loc("OK", kDefaultTable)}, nullptr);
        return;
    }
    QList<Dict> kept;
    for (int p : selected)
        if (!descending.contains(p))
            kept << m_reports[p];
    removeReportsAt(descending, anchor); // errors never count in the number of reports
    QList<int> reselect;
    for (const Dict& k : kept)
        reselect << int(m_reports.indexOf(k));
    selectReports(reselect);
}

} // namespace hrl
