/*
 * Keeps the stored weather reports as a list of dictionaries and shows them in an outline, one
 * top-level row per report with its lines below. Reports are read from the preferences at start,
 * and the notification handlers read changed settings again and then either mark the reports anew
 * or just repaint. An Error entry takes a report out of the count, and an Expanded entry remembers
 * its open state. Reloading the model loses what the view knows, so the methods here save and
 * restore expansion, selection and scroll position around it.
 */
#include "weather/WeatherController.h"

#include "controls/ModifierFlags.h"
#include "controls/date-time/VLDateTime.h"
#include "controls/tables/VLOutlineView.h"
#include "controls/windows/MultiPaneWindow.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/IcuText.h"
#include "platform/time/TimeSource.h"
#include "weather/WeatherKeys.h"
#include "weather/WeatherReportParser.h"
#include "weather/WeatherReportsModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <unicode/smpdtfmt.h>

namespace hrl {

namespace {

QString weatherText(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromUtf8(key), kWeatherTable);
}

// The stop button's three looks: normal, mouse inside, pressed.
QIcon stopImage(const QString& name) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A darker grey for a stronger state; a name that is neither of these two gets the normal
    // look.
    const int shade = name == QLatin1String("DownloadStopPressed")    ? 70
                      : name == QLatin1String("DownloadStopRollover") ? 110
                                                                      : 150;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(shade, shade, shade));
    p.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4.5, 4.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(4.5, 9.5));
    return QIcon(pixmap);
}

// Follows the mouse over the stop button while the controller tracks it.
class StopButton final : public QToolButton {
public:
    // Both hooks may stay empty. The handlers below call the base class after them, so the button
    // still clicks as usual.
    std::function<void(bool inside)> onHover;
    std::function<void(bool down)> onPress;
    using QToolButton::QToolButton;

protected:
    void enterEvent(QEnterEvent* e) override {
        if (onHover)
            onHover(true);
        QToolButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        if (onHover)
            onHover(false);
        QToolButton::leaveEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (onPress)
            onPress(true);
        QToolButton::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onPress)
            onPress(false);
        QToolButton::mouseReleaseEvent(e);
    }
};

} // namespace

// Settings come first because filling the table needs the age limit, and the window before the
// filling because that uses the table, the model and the labels. Notifications are observed last,
// when their handlers find everything in place.
WeatherController::WeatherController(HRLPreferences& preferences, VLDateTimePreferences* service)
    : m_preferences(preferences), m_service(service ? *service : VLDateTimePreferences::prefs()) {
    readSettings();
    buildWindow();
    _fillReportsTable();
    // Measured once and kept, so that _hideSpinningIndicator can put the bar's width back.
    m_progressIndicatorWidth = m_progressIndicator->sizeHint().width();
    _hideProgressBar();
    observeNotifications();
}

WeatherController::~WeatherController() {
    // The handlers capture this controller, so they are removed before anything they use is
    // destroyed.
    NotificationCenter::defaultCenter().removeObserver(this);
    endTransfer();
    delete m_savePanel;
    // The window has no parent to delete it; its child widgets go with it.
    delete m_window;
}

void WeatherController::readSettings() {
    m_showRecentOnly = m_preferences.boolForKey(key::ShowRecentOnly);
    m_maxDays = m_preferences.integerForKey(key::MaxRecentDays);
    m_dateAndTimeStyle = m_preferences.integerForKey(key::ReportDateAndTimeStyle);
    m_dateStyle = m_preferences.integerForKey(key::ReportDateStyle);
    readUnits();
}

void WeatherController::readUnits() {
    const Dict units = m_preferences.dictForKey(key::Units);
    // A unit is an index below the given count, and anything else falls back to 0: a stored 4 for
    // wind speed, which allows 0 to 3, becomes 0.
    const auto unit = [&units](QLatin1String k, qint64 count) {
        const qint64 u = Value(units.value(k)).integerValue();
        return u >= 0 && u < count ? u : 0;
    };
    m_temperatureUnit = unit(field::Temperature, 2);
    m_pressureUnit = unit(field::Pressure, 2);
    m_visibilityUnit = unit(field::Visibility, 2);
    m_windSpeedUnit = unit(field::WindSpeed, 4);
}

void WeatherController::buildWindow() {
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setWindowTitle(weatherText("WeatherReports"));
    m_window->setObjectName(QStringLiteral("Weather"));
    m_window->resize(560, 420);
    m_window->setMinimumSize(360, 200);

    auto* layout = new QVBoxLayout(m_window);
    m_reportsTable = new VLOutlineView(m_window);
    m_model = new WeatherReportsModel(*this);
    m_reportsTable->setModel(m_model);
    m_reportsTable->setDelegate(this);
    m_reportsTable->setHeaderHidden(true);
    // A promise to Qt that all rows are equally high, which spares it measuring them. A delegate
    // drawing rows of different heights would break the layout.
    m_reportsTable->setUniformRowHeights(true);
    m_reportsTable->setTextElideMode(Qt::ElideRight);
    m_reportsTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_reportsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_reportsTable->setDragEnabled(true);
    m_reportsTable->setAcceptDrops(true);
    m_reportsTable->setDropIndicatorShown(true);
    m_reportsTable->setDragDropMode(QAbstractItemView::DragDrop);
    // A plain drag then copies reports instead of moving them out of the list.
    m_reportsTable->setDefaultDropAction(Qt::CopyAction);
    m_reportsTable->setExpandsOnDoubleClick(true);
    layout->addWidget(m_reportsTable, 1);

    auto* bar = new QHBoxLayout;
    m_deleteReports = new QPushButton(weatherText("DeleteReports"), m_window);
    m_saveReports = new QPushButton(weatherText("SaveReports"), m_window);
    m_reportsNumber = new QLabel(m_window);
    m_progressIndicator = new QProgressBar(m_window);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMaximumWidth(160);
    auto* stop = new StopButton(m_window);
    stop->setAutoRaise(true);
    stop->setToolTip(weatherText("StopDownloading"));
    stop->setAccessibleName(stop->toolTip());
    stop->onHover = [this](bool inside) {
        if (m_tracking)
            setStopImage(inside ? QStringLiteral("DownloadStopRollover")
                                : QStringLiteral("DownloadStop"));
    };
    // Pressing swaps the icon but leaves m_stopImageName alone, so releasing brings back the look
    // from before: rollover, pressed, rollover.
    stop->onPress = [this](bool down) {
        if (down)
            m_stopButton->setIcon(stopImage(m_stopPressedImageName));
        else
            m_stopButton->setIcon(stopImage(m_stopImageName));
    };
    // Has to be set before setStopImage, which works on this member.
    m_stopButton = stop;
    setStopImage(QStringLiteral("DownloadStop"));
    m_stopPressedImageName = QStringLiteral("DownloadStopPressed");
    bar->addWidget(m_deleteReports);
    bar->addWidget(m_saveReports);
    bar->addSpacing(12);
    bar->addWidget(m_reportsNumber, 1);
    bar->addWidget(m_progressIndicator);
    bar->addWidget(m_stopButton);
    layout->addLayout(bar);

    QObject::connect(m_deleteReports, &QPushButton::clicked, this, [this] { onDeleteReports(); });
    QObject::connect(m_saveReports, &QPushButton::clicked, this, [this] { onSaveReports(); });
    QObject::connect(m_stopButton, &QToolButton::clicked, this, [this] { onStopDownloading(); });
    buildDeleteSheet();
}

void WeatherController::setStopImage(const QString& name) {
    m_stopImageName = name;
    m_stopButton->setIcon(stopImage(name));
}

void WeatherController::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, msg::DateTimePreferencesDidChange, std::nullopt,
                       [this](const Notification&) { redrawOutline(); });
    // A change of the time repaints the rows only in style 2; the other styles ignore it.
    center.addObserver(this, msg::DateTimeDidChange, std::nullopt, [this](const Notification&) {
        if (m_dateAndTimeStyle == 2)
            redrawOutline();
    });
    center.addObserver(this, msg::ShowRecentChanged, QString(msg::Object),
                       [this](const Notification&) {
                           // Both values decide which reports count as too old, so the marks are
                           // worked out again, not just repainted.
                           m_showRecentOnly = m_preferences.boolForKey(key::ShowRecentOnly);
                           m_maxDays = m_preferences.integerForKey(key::MaxRecentDays);
                           _updateRecentReports();
                       });
    center.addObserver(
        this, msg::DateStyleChanged, QString(msg::Object), [this](const Notification&) {
            m_dateAndTimeStyle = m_preferences.integerForKey(key::ReportDateAndTimeStyle);
            m_dateStyle = m_preferences.integerForKey(key::ReportDateStyle);
            redrawOutline();
        });
    center.addObserver(this, msg::UnitsChanged, QString(msg::Object), [this](const Notification&) {
        readUnits();
        redrawOutline();
    });
}

void WeatherController::orderFront(bool center) {
    if (center)
        centerOnScreen(*m_window);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Writes the dictionaries whole, with their Error and Expanded entries; _fillReportsTable judges
// the age marks afresh when it reads them.
void WeatherController::saveWeatherReportsPrefs() {
    Array stored;
    stored.reserve(m_reports.size());
    for (const Dict& r : m_reports)
        stored.append(r);
    m_preferences.setArray(key::WeatherReports, stored);
}

std::optional<Date> WeatherController::parseStoredDate(const QString& stored) const {
    icu::SimpleDateFormat& formatter = m_service.standardFormatter();
    const icu::UnicodeString text = toIcu(stored);
    icu::ParsePosition position(0);
    const UDate parsed = formatter.parse(text, position);
    // ICU sets the error index when parsing fails, and an index still at 0 means nothing was read.
    // Text after a complete date is accepted.
    if (position.getErrorIndex() >= 0 || position.getIndex() == 0)
        return std::nullopt;
    return Date::fromUDate(parsed);
}

// Compares the report with its own download time, not with now, so a report does not age while it
// is kept. With a limit of 3 days, 259200 seconds, one downloaded 4 days after its date is too
// old, and exactly 3 days is not. A date that cannot be read counts as not too old.
bool WeatherController::isTooOld(const Dict& report) const {
    const auto reportDate = parseStoredDate(report.value(field::ReportDate).string());
    const auto downloadDate = parseStoredDate(report.value(field::DownloadDate).string());
    if (!reportDate || !downloadDate)
        return false;
    return downloadDate->secondsSince(*reportDate) > double(m_maxDays) * 1440 * 60;
}

void WeatherController::_fillReportsTable() {
    m_reports.clear();
    m_reportsNum = 0;
    for (const Value& v : m_preferences.arrayForKey(key::WeatherReports)) {
        if (!v.isDict())
            continue;
        Dict r = v.dict();
        // For a dated report the Error entry follows the age test: it is added when the report is
        // too old and removed when it is not. Reports without a date keep what was stored.
        if (r.contains(field::ReportDate)) {
            if (m_showRecentOnly && isTooOld(r)) {
                if (!r.contains(field::Error))
                    r.insert(field::Error,
                             QStringLiteral("c|") + r.value(field::ReportDate).string());
            } else {
                r.remove(field::Error);
            }
        }
        // m_reportsNum counts the reports without an error, so it can be smaller than the list.
        if (!r.contains(field::Error))
            ++m_reportsNum;
        m_reports.append(r);
    }
    reloadOutline();
    scrollToLastRow();
    setCountText();
    if (m_reports.isEmpty())
        enableDeleteAndSave(false);
}

void WeatherController::reloadOutline() {
    m_model->reload();
    // Expanding from code would otherwise be recorded as if the user had done it. The flag must be
    // cleared again afterwards, or later clicks would not be remembered.
    m_suspendItemExpandedOrCollapsed = true;
    for (int i = 0; i < m_reports.size(); ++i)
        if (m_reports[i].value(field::Expanded).boolValue())
            m_reportsTable->expand(m_model->reportIndex(i));
    m_suspendItemExpandedOrCollapsed = false;
}

void WeatherController::expandReport(int position, bool expand) {
    m_reportsTable->setExpanded(m_model->reportIndex(position), expand);
}

void WeatherController::scrollToReport(int position) {
    if (position >= 0 && position < m_reports.size())
        m_reportsTable->scrollTo(m_model->reportIndex(position));
}

void WeatherController::scrollToLastRow() {
    if (m_reports.isEmpty())
        return;
    const QModelIndex last = m_model->reportIndex(int(m_reports.size() - 1));
    const int lines = m_reportsTable->isExpanded(last) ? m_model->rowCount(last) : 0;
    m_reportsTable->scrollTo(lines ? m_model->index(lines - 1, 0, last) : last);
}

// Repaints without touching the model, so selection, expansion and scroll position stay.
void WeatherController::redrawOutline() {
    m_reportsTable->viewport()->update();
}

void WeatherController::setCountText() {
    m_reportsNumber->setText(_reportsNumberString());
}

void WeatherController::enableDeleteAndSave(bool enable) {
    m_deleteReports->setEnabled(enable);
    m_saveReports->setEnabled(enable);
}

// Selected lines inside a report are left out. Qt gives the rows in no fixed order, and
// changeSelectionInOutlineView relies on the first and last being the extremes.
QList<int> WeatherController::selectedReports() const {
    QList<int> rows;
    for (const QModelIndex& i : m_reportsTable->selectionModel()->selectedRows())
        if (WeatherReportsModel::isReport(i))
            rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the whole selection. Positions outside the list are dropped, so an empty list clears
// it.
void WeatherController::selectReports(const QList<int>& positions) {
    QItemSelection selection;
    for (int p : positions)
        if (p >= 0 && p < m_reports.size())
            selection.select(m_model->reportIndex(p), m_model->reportIndex(p));
    m_reportsTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
}

int WeatherController::anchorReport() const {
    // scrollToReport ignores -1, so an empty list needs no special case there.
    if (m_reports.isEmpty())
        return -1;
    const QModelIndex top = m_reportsTable->indexAt(QPoint(1, 1));
    if (!top.isValid())
        return 0;
    // A line in view belongs to the report above it, the nearest top-level row.
    return WeatherReportsModel::isReport(top) ? top.row() : int(top.internalId() - 1);
}

// Marks reports again after the age settings changed, in place and without reading the
// preferences. Selection, scroll value and top report are taken before the reload, which would
// lose them.
void WeatherController::_updateRecentReports() {
    if (m_reports.isEmpty())
        return;
    const QList<int> selected = selectedReports();
    const qint64 before = m_reportsNum;
    const int scrolled = m_reportsTable->verticalScrollBar()->value();
    // A running download uses the same bar, so the busy display is left out then, as it is for
    // short lists.
    const bool spinning = m_reports.size() >= kSpinningThreshold && !m_downloading;
    if (spinning)
        _showSpinningIndicator();
    const int anchor = anchorReport();
    for (Dict& r : m_reports) {
        if (!r.contains(field::ReportDate))
            continue;
        const bool old = m_showRecentOnly && isTooOld(r);
        // The count moves only when a mark really changes. With 10 reports, 2 of them marked,
        // turning the limit off removes both marks and takes the count from 8 to 10.
        if (!old && r.contains(field::Error)) {
            r.remove(field::Error);
            ++m_reportsNum;
        } else if (old && !r.contains(field::Error)) {
            r.insert(field::Error, QStringLiteral("c|") + r.value(field::ReportDate).string());
            --m_reportsNum;
        }
    }
    reloadOutline();
    selectReports(selected);
    // With an unchanged count the old scroll value still fits. Otherwise the rows may have
    // shifted, and the report that was on top is brought back into view instead.
    if (m_reportsNum == before)
        m_reportsTable->verticalScrollBar()->setValue(scrolled);
    else
        scrollToReport(anchor);
    // While downloading, the count label and the bar are left as they are.
    if (m_downloading)
        return;
    // Hiding the indicator also writes the count, which showing it had cleared.
    if (spinning)
        _hideSpinningIndicator();
    else if (m_reportsNum != before)
        setCountText();
}

void WeatherController::_showSpinningIndicator() {
    m_reportsNumber->clear();
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->show();
    // Paints at once. The caller goes on working without returning to the event loop, so an
    // ordinary update() would show nothing until the work was over.
    m_progressIndicator->repaint();
}

void WeatherController::_hideSpinningIndicator() {
    m_progressIndicator->setRange(0, 100);
    m_progressIndicator->setValue(0);
    m_progressIndicator->setMaximumWidth(m_progressIndicatorWidth);
    m_progressIndicator->hide();
    setCountText();
}

void WeatherController::itemExpandedOrCollapsedInOutlineView(const QModelIndex& item,
                                                             VLOutlineView& view) {
    // Skips changes made during a reload, lines that are not reports, and rows beyond the list.
    if (m_suspendItemExpandedOrCollapsed || !WeatherReportsModel::isReport(item) ||
        item.row() >= m_reports.size())
        return;
    if (view.modifierFlags() & modifier::kOption) {
        // An Alt-click on a triangle: every report in the clicked one's former state follows.
        view.setModifierFlags(0);
        m_reports[item.row()].insert(field::Expanded, view.isExpanded(item));
        _expandOrCollapseAllReports(item.row());
        return;
    }
    m_reports[item.row()].insert(field::Expanded, view.isExpanded(item));
}

// The clicked report already has its new state, and the others are brought to it; those that match
// are left alone. The flag of reloadOutline is not set here, so their new states are recorded too.
void WeatherController::_expandOrCollapseAllReports(int clicked) {
    const bool expand = m_reportsTable->isExpanded(m_model->reportIndex(clicked));
    const QList<int> selected = selectedReports();
    for (int i = 0; i < m_reports.size(); ++i) {
        const QModelIndex index = m_model->reportIndex(i);
        if (m_reportsTable->isExpanded(index) != expand)
            m_reportsTable->setExpanded(index, expand);
    }
    selectReports(selected);
    scrollToReport(clicked);
}

// Moves the selection by one report or to an end of the list. False means there are no reports;
// true is also returned when the selection already touches that end and stays as it is.
bool WeatherController::changeSelectionInOutlineView(VLOutlineView& view, bool scrollUp,
                                                     bool toFirstLast, bool byExtendingSelection) {
    if (m_reports.isEmpty())
        return false;
    const int last = int(m_reports.size() - 1);
    const QList<int> selected = selectedReports();
    int target;
    if (selected.isEmpty()) {
        // With nothing selected, one step up starts at the last report and one step down at the
        // first; a jump to an end goes to that end. In a list of 5, up gives 4, and up with
        // toFirstLast gives 0.
        target = scrollUp != toFirstLast ? last : 0;
        selectReports({target});
    } else {
        // The move starts from the edge of the selection that faces the direction.
        const int i = scrollUp ? selected.first() : selected.last();
        if (scrollUp)
            target = toFirstLast ? 0 : std::max(0, i - 1);
        else
            target = toFirstLast ? last : std::min(last, i + 1);
        if (target == i)
            return true;
        if (byExtendingSelection) {
            QList<int> rows = selected;
            // Adds the rows between the edge and the target: with 2 and 3 selected out of 10,
            // extending down to the end adds 4 to 9.
            for (int p = scrollUp ? i - 1 : i + 1; scrollUp ? p >= target : p <= target;
                 p += scrollUp ? -1 : 1)
                rows << p;
            selectReports(rows);
        } else {
            selectReports({target});
        }
    }
    // NoUpdate moves the current row without disturbing the selection just made.
    view.selectionModel()->setCurrentIndex(m_model->reportIndex(target),
                                           QItemSelectionModel::NoUpdate);
    view.scrollTo(m_model->reportIndex(target));
    return true;
}

} // namespace hrl
