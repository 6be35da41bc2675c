/*
 * Converts one instant between two places, each chosen in a table of cities or time zones on its
 * own side. The shared state is m_instant: edits change it, store it in the preferences and call
 * _setDatesAndTimes(), which shows it on both sides and then works out their difference. Each
 * side's selection is stored as a position in the preferences' list, not as a row of the sorted
 * table. restoreSelections() has to run before code relies on the selected rows, so the handlers
 * that do call it first. Two flags stop feedback: m_suspendSelectedRow while code selects rows,
 * m_showing while code fills the fields.
 */
#include "panes/time-converter/TimeConverter.h"

#include "panes/locations-table/EmbeddedLocationsTableView.h"
#include "panes/locations-table/LocationsTableState.h"
#include "panes/meeting-planner/MeetingPlannerDates.h"
#include "panes/time-converter/TimeConverterMath.h"

#include "controls/AccessibleNames.h"
#include "controls/VLNDSegmentedControl.h"
#include "controls/date-time/VLDateTime.h"
#include "model/ClockZone.h"
#include "model/DSTRules.h"
#include "model/DateTimePreferences.h"
#include "model/DaylightSavingTimeInfo.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/ShareService.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace hrl {

namespace {

QString L(const QString& key) {
    return Bundle::mainBundle().localizedString(key);
}
QString L(const char* key) {
    return L(QString::fromLatin1(key));
}

// A resource that is not found gives a null pixmap, and bundleIcon() then gives an empty icon.
QPixmap bundleImage(const char* name) {
    const QString path = Bundle::mainBundle().pathForResource(QString::fromLatin1(name), QStringLiteral("png"));
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QIcon bundleIcon(const char* name) {
    const QPixmap image = bundleImage(name);
    return image.isNull() ? QIcon() : QIcon(image);
}

// Tab pages of a side.
enum Page { CitiesPage = 0, TimeZonesPage = 1, DateTimePage = 2 };

bool showsCities(const LocationsTableView& table) {
    return table.contents() == key::Cities;
}

// The second of the minute of `date` in UTC, taken away.
Date withoutSeconds(Date date) {
    // Rounding with floor goes towards the past on both sides of the reference date: 125.5 becomes
    // 120, and -30 becomes -60 rather than 0.
    const double s = date.timeIntervalSinceReferenceDate();
    return Date(s - (s - std::floor(s / 60.0) * 60.0));
}

QLabel* textField(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // city and zone names
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The order matters: buildView() reads m_supportsSharing to decide on the share segment, and it
// creates the tables, fields and menus that the later steps fill. Without a service the shared
// preferences object is used.
TimeConverter::TimeConverter(VLDateTimePreferences* service)
    : m_service(service ? *service : VLDateTimePreferences::prefs()) {
    // 1. Sharing, images.
    m_supportsSharing = VLOperatingSystem::supportsSharing();
    m_dstImage = bundleImage("DST");
    m_noDSTImage = bundleImage("noDST");
    buildView();
    // 2. The instant.
    const Value stored = gPreferences->objectForKey(key::NewTimeConverterDate);
    // A missing value or one of another type starts at the current minute. That start value is not
    // stored, which updatePane() relies on to notice that no instant has been chosen yet.
    m_instant = stored.isDate() ? stored.date() : _currentDate();
    // 3. The tables.
    m_left.tableKey = key::LeftTimeConverterTable;
    m_left.indexKey = key::LeftTimeConverterIndex;
    m_right.tableKey = key::RightTimeConverterTable;
    m_right.indexKey = key::RightTimeConverterIndex;
    setUpTable(m_left);
    setUpTable(m_right);
    // 4. The selections and 8. both sides need the tables' sorted rows: they wait until the
    // pane is first shown or first used (restoreSelections), so that a start showing another
    // pane sorts no table of this one. What they select is what is stored now.
    for (int i = 0; i < 2; ++i) {
        const Side& side = i == 0 ? m_left : m_right;
        // The table's contents decide which list the index counts in, so setUpTable() must have
        // run for both sides.
        m_storedSelections[i] = {gPreferences->integerForKey(side.indexKey),
                                 gPreferences->locationsForKey(side.table->contents())};
    }
    // 5. The pickers' locale; 6.-7. segment images and the share menu are set up with the view.
    setPickerLocales();
    // 9. The options sheet, 10. the notices.
    buildOptionsSheet();
    setOptionsFromDefaults();
    observeNotifications();
    // Waits for the view's first Show event; restoreSelections() takes this filter away again.
    view()->installEventFilter(this);
}

bool TimeConverter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == view())
        restoreSelections();
    // Leaving the field ends the typing: it shows the instant as it is now.
    if (event->type() == QEvent::FocusOut && watched == m_typedField) {
        // Switching to another window or opening a popup does not end the typing, so the field
        // keeps its partly typed value for when the focus returns.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            m_typedField = nullptr;
            _setDatesAndTimes();
        }
    }
    return WindowViewController::eventFilter(watched, event);
}

void TimeConverter::restoreSelections() {
    if (m_selectionsRestored)
        return;
    // Set before any work, so that a call arriving while the rows are being selected returns at
    // once.
    m_selectionsRestored = true;
    view()->removeEventFilter(this);
    // Without this, selecting rows here would run selectionChangedInTableView(), which writes the
    // index back and cuts the seconds off the instant.
    m_suspendSelectedRow = true;
    for (int i = 0; i < 2; ++i) {
        Side& side = i == 0 ? m_left : m_right;
        const StoredSelection& stored = m_storedSelections[i];
        const Array& rows = side.table->locations();
        if (stored.index >= 0) {
            // The stored index counts in the preferences' order while the table is sorted, so the
            // record is looked up first and then searched for among the rows: index 5 may be row
            // 2. An index past the end, or a record the table lacks, selects nothing.
            selectRow(side, stored.index < stored.records.size() ? int(rows.indexOf(stored.records.at(stored.index)))
                                                                  : -1);
        } else if (!rows.isEmpty()) {
            // A negative index means that nothing was selected. The first row is taken then, and
            // its position in the stored list is saved, not its row number 0.
            gPreferences->setInteger(side.indexKey, stored.records.indexOf(rows.first()));
            side.table->selectRows({0});
        }
    }
    m_storedSelections = {};
    m_suspendSelectedRow = false;
    // The first showing gives the date fields their zones, which _syncDateWithCalendar() reads.
    // Only if that moves the instant do both sides have to be shown a second time.
    _setDatesAndTimes();
    if (_syncDateWithCalendar())
        _setDatesAndTimes();
}

// The registered handlers capture this object, so they have to be removed before it goes. The
// options sheet is deleted here explicitly.
TimeConverter::~TimeConverter() {
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_options.sheet;
}

// The state is saved straight after restoring, so the preferences hold an entry for each side even
// if none was there before; _onInvert() reads those entries. The contents menu must already exist,
// as markContents() sets its marks.
void TimeConverter::setUpTable(Side& side) {
    restoreLocationsTable(*side.table, gPreferences->dictForKey(side.tableKey), key::Cities, this);
    side.table->reloadData();
    saveLocationsTable(*side.table);
    markContents(side);
    setStateCaption(side);
}

QMenu* TimeConverter::buildContentsMenu(Side& side) {
    auto* menu = new QMenu(QStringLiteral("PopUpCell"), side.table);
    menu->addSeparator();
    const auto add = [&](const char* title, int tag) {
        QAction* item = menu->addAction(L(title));
        item->setCheckable(true);
        // The tag tells toggleContents() which contents were asked for; the side is found from the
        // menu that holds the item.
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { toggleContents(item); });
    };
    add("City", kCityTag);
    add("Time Zone", kTimeZoneTag);
    return menu;
}

QGroupBox* TimeConverter::buildSide(Side& side, const QString& prefix) {
    auto* box = new QGroupBox;
    box->setObjectName(prefix + QStringLiteral("Box"));
    side.box = box;
    auto* column = new QVBoxLayout(box);
    side.table = new EmbeddedLocationsTableView;
    side.table->setObjectName(prefix + QStringLiteral("Table"));
    side.table->horizontalHeader()->resizeSection(0, 150);
    side.contentsMenu = buildContentsMenu(side);
    column->addWidget(side.table, 1);

    side.tabs = new QStackedWidget;
    side.tabs->setObjectName(prefix + QStringLiteral("TabView"));
    // Pages are added in the order of the Page enum: the two messages become 0 and 1, the date and
    // time page added further down becomes 2. Changing one order without the other would show the
    // wrong page.
    for (const char* placeholder : {"TimeConverterNoCity", "TimeConverterNoTimeZone"}) {
        auto* page = new QLabel(L(placeholder));
        page->setAlignment(Qt::AlignCenter);
        page->setEnabled(false);
        side.tabs->addWidget(page);
    }
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 6, 0, 0);
    side.date = new VLDateTime(page, &m_service);
    side.date->setObjectName(prefix + QStringLiteral("Date"));
    side.date->setType(VLDateTime::DateType);
    side.date->setHasStepper(true);
    side.datePicker = new QDateEdit(page);
    side.datePicker->setObjectName(prefix + QStringLiteral("DatePicker"));
    side.datePicker->setCalendarPopup(true);
    // QDateEdit starts at September 1752 by default and would hold earlier days at that limit, so
    // the range is widened.
    side.datePicker->setDateRange(QDate(-9999, 1, 1), QDate(9999, 12, 31));
    side.time = new VLDateTime(page, &m_service);
    side.time->setObjectName(prefix + QStringLiteral("Time"));
    side.time->setType(VLDateTime::TimeType);
    side.time->setHasStepper(true);
    setAccessibleNames({{side.date, "Date"}, {side.datePicker, "Calendar"}, {side.time, "Time"}});
    side.dstIndicator = new QLabel(page);
    side.dstIndicator->setObjectName(prefix + QStringLiteral("DSTIndicator"));
    side.dstIndicator->setFixedSize(20, 20);
    side.timeZone = textField(page, prefix + QStringLiteral("TimeZone"));
    side.dstLabel = textField(page, prefix + QStringLiteral("DSTLabel"));
    side.dst = textField(page, prefix + QStringLiteral("DST"));
    side.differenceLabel = new QLabel(L("DifferenceLabel"), page);
    side.difference = textField(page, prefix + QStringLiteral("Difference"));
    grid->addWidget(side.date, 0, 0);
    grid->addWidget(side.datePicker, 0, 1, 1, 2);
    grid->addWidget(side.time, 1, 0);
    grid->addWidget(side.dstIndicator, 1, 1);
    grid->addWidget(side.timeZone, 1, 2);
    // Caption and text side by side over the whole width, so that a narrow side never
    // cuts a caption.
    const auto captioned = [&](int row, QLabel* caption, QLabel* text) {
        auto* line = new QHBoxLayout;
        line->addWidget(caption);
        line->addWidget(text, 1);
        text->setMinimumWidth(0);
        grid->addLayout(line, row, 0, 1, 3);
    };
    captioned(2, side.dstLabel, side.dst);
    captioned(3, side.differenceLabel, side.difference);
    grid->setColumnStretch(2, 1);
    side.tabs->addWidget(page);
    // The height is fixed to that of the fields' page, so the table above keeps its size when a
    // message takes the place of the fields.
    side.tabs->setFixedHeight(page->sizeHint().height());
    column->addWidget(side.tabs);

    // The actions run long after this call, so they hold a pointer to the side, which is a member
    // of the pane and lives as long as it does.
    Side* s = &side;
    side.date->setAction([this, s] { onDateTime(*s, s->date); });
    side.time->setAction([this, s] { onDateTime(*s, s->time); });
    // Lets eventFilter() see the fields lose the focus, which is what ends the typing.
    side.date->installEventFilter(this);
    side.time->installEventFilter(this);
    // QDateEdit sends dateChanged for changes made by code too. Without the m_showing test, merely
    // showing an instant would be taken for an edit and set off another round of showing.
    connect(side.datePicker, &QDateEdit::dateChanged, this, [this, s] {
        if (!m_showing)
            onDateTime(*s, s->datePicker);
    });
    return box;
}

void TimeConverter::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("TimeConverter"));
    view->resize(760, 520);
    auto* top = new QVBoxLayout(view);
    top->setContentsMargins(14, 14, 14, 14);
    auto* sides = new QHBoxLayout;
    sides->setSpacing(14);
    sides->addWidget(buildSide(m_left, QStringLiteral("left")));
    sides->addWidget(buildSide(m_right, QStringLiteral("right")));
    top->addLayout(sides, 1);

    auto* bar = new QHBoxLayout;
    m_segmented1 = new VLNDSegmentedControl;
    m_segmented1->setObjectName(QStringLiteral("segmentedControl1"));
    // The third segment exists only where sharing is supported, so code touching segment 2 has to
    // test m_supportsSharing first, as _setDifferences() does.
    m_segmented1->setSegmentCount(m_supportsSharing ? 3 : 2);
    m_segmented1->setImage(0, bundleIcon("Options_Y_Template"));
    m_segmented1->setImage(1, bundleIcon("Copy_Y_Template"));
    m_segmented1->setSegmentToolTip(0, L("TimeConverterOptions"));
    m_segmented1->setSegmentToolTip(1, L("CopyConversion"));
    if (m_supportsSharing) {
        m_segmented1->setImage(2, bundleIcon("Share_Y_Template"));
        m_segmented1->setSegmentToolTip(2, L("TimeConverterShare"));
        m_sharingMenu = new QMenu(L("TimeConverterSharingMenu"), m_segmented1);
        // The menu's entries are brought up to date each time it is about to open, not once when
        // the view is built.
        connect(m_sharingMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_sharingMenu); });
        m_segmented1->setMenu(2, m_sharingMenu);
    }
    m_segmented2 = new VLNDSegmentedControl;
    m_segmented2->setObjectName(QStringLiteral("segmentedControl2"));
    m_segmented2->setSegmentCount(2);
    m_segmented2->setImage(0, bundleIcon("CurrentDateTime_Y_Template"));
    m_segmented2->setImage(1, bundleIcon("Invert_Y_Template"));
    m_segmented2->setSegmentToolTip(0, L("CurrentDateTime"));
    m_segmented2->setSegmentToolTip(1, L("InvertConversion"));
    connect(m_segmented1, &VLNDSegmentedControl::actionSent, this, [this](int s) { onSegmentedControl1(s); });
    connect(m_segmented2, &VLNDSegmentedControl::actionSent, this, [this](int s) { onSegmentedControl2(s); });
    bar->addWidget(m_segmented1);
    bar->addStretch(1);
    bar->addWidget(m_segmented2);
    top->addLayout(bar);

    setView(view);
    setViewInitialFirstResponder(m_left.table);
}

void TimeConverter::initPane() {
    m_left.table->adjustColumns();
    m_right.table->adjustColumns();
}

void TimeConverter::updatePane() {
    restoreSelections();
    // While no instant is stored, the pane moves on to the current time. _onCurrentDateTime()
    // stores what it sets, so later calls leave the instant alone as long as the key stays.
    if (!gPreferences->hasKey(key::NewTimeConverterDate))
        _onCurrentDateTime();
}

QWidget* TimeConverter::window() const {
    return view() ? view()->window() : nullptr;
}

// Any table other than the left one counts as the right one, so only the pane's own two tables may
// be passed.
TimeConverter::Side& TimeConverter::sideOf(const LocationsTableView& table) {
    return &table == m_left.table ? m_left : m_right;
}

// --- Showing ------------------------------------------------------------------------------

std::optional<int32_t> TimeConverter::_setDate(Side& side) {
    const QList<int> rows = side.table->selectedRowList();
    const bool cities = showsCities(*side.table);
    // Cleared before anything else, so that a side without a place has no offset when
    // _setDifferences() looks at it.
    side.offset.reset();
    // The bounds are tested as well, because a selected row number may lie beyond the rows the
    // table has now.
    if (rows.isEmpty() || rows.first() >= side.table->locations().size()) {
        side.tabs->setCurrentIndex(cities ? CitiesPage : TimeZonesPage);
        return std::nullopt;
    }
    side.tabs->setCurrentIndex(DateTimePage);
    const Dict record = side.table->locations().at(rows.first()).dict();
    // A city's offset depends on the instant, since daylight saving time may apply then; a time
    // zone record is read without it.
    const ConverterPlace place = cities ? converterCity(record, m_instant) : converterTimeZone(record);
    // The offset found already covers daylight saving time, so the fields get a plain fixed zone
    // and need no rules of their own.
    const icu::SimpleTimeZone zone = HRLFixedOffsetZone(place.offset);

    // Keeps the date picker's change signal from being handled as an edit while the fields are
    // filled.
    m_showing = true;
    // The field being typed in keeps what was typed, and its zone, until it is left.
    if (side.date != m_typedField)
        side.date->setDate(m_instant, zone);
    // The picker knows no zone, so the instant is shifted by the place's offset before its day is
    // taken: at +7200 seconds, 23:00 UTC belongs to the following day.
    side.datePicker->setDate(pickerDateForPlannedDay(m_instant.addingSeconds(place.offset)));
    if (side.time != m_typedField) {
        side.time->setUseBeats(place.beats);
        side.time->setDate(m_instant, zone);
    }
    side.dstIndicator->setPixmap(place.daylight ? m_dstImage : m_noDSTImage);
    side.timeZone->setText(converterZoneText(m_service, m_instant, place.offset, place.abbreviation));
    side.dst->setText(L(place.stateKey));
    side.dst->setToolTip(cities ? _toolTipForLocation(record) : QString());
    m_showing = false;

    // Kept for the steps that follow: _setDifferences() compares the two offsets, and onDateTime()
    // uses this one when the picker moves the day.
    side.offset = place.offset;
    side.daylight = place.daylight;
    side.stateKey = place.stateKey;
    return place.offset;
}

void TimeConverter::_setDatesAndTimes(bool whileTyping) {
    // Any showing not caused by typing ends the typing, so the field is written again like the
    // others. Only onDateTime() passes true, which makes _setDate() skip the typed field.
    if (!whileTyping)
        m_typedField = nullptr;
    _setDate(m_left);
    _setDate(m_right);
    _setDifferences();
}

void TimeConverter::_setDifferences() {
    // Both sides must have been shown first: the offsets and the beats setting of the time fields
    // are those _setDate() has just left there.
    const ConverterDifference d = converterDifference(m_left.offset, m_right.offset,
                                                      m_left.time->useBeats(), m_right.time->useBeats());
    for (Side* side : {&m_left, &m_right}) {
        side->differenceLabel->setVisible(d.shown);
        side->difference->setVisible(d.shown);
    }
    m_left.difference->setText(d.left);
    m_right.difference->setText(d.right);
    m_copyEnabled = d.shown;
    m_segmented1->setSegmentEnabled(1, d.shown);
    if (m_supportsSharing)
        m_segmented1->setSegmentEnabled(2, d.shown);
    // This tests whether an offset is present, not its value, so a place at offset 0 also enables
    // the segment. One chosen place is enough here, while copying and sharing follow the
    // difference.
    m_segmented2->setSegmentEnabled(0, m_left.offset || m_right.offset);
}

QString TimeConverter::_toolTipForLocation(const Dict& city) const {
    // No tip is given for a city on daylight time all year, one without a rule, or one whose rule
    // is not observed.
    const Value& rule = city.value(field::DSTInfo);
    if (city.value(field::DSTAllYearRound).boolValue() || rule.isNull() || dstInfo(rule.data()).observes == 0)
        return {};
    const int32_t standard = machineLoc(city.value(field::Loc).data()).gmtDelta;
    VLDaylightSavingTimeInfo& describe = VLDaylightSavingTimeInfo::defaultInfo();
    const auto sentences = [&](const DSTInfo& r) {
        // The start of the period is told in standard time and its end in daylight time, as clocks
        // show them at those moments. With a standard offset of 3600 and a rule offset of 3600,
        // the end is read at 7200.
        const icu::SimpleTimeZone s = HRLFixedOffsetZone(standard), d = HRLFixedOffsetZone(standard + r.offset);
        const DSTInfoHalf& b = r.begin;
        const DSTInfoHalf& e = r.end;
        return formatText(L("DSTInfo4"), {describe.infoForSeconds(b.seconds, b.day, b.weekday, b.week, b.month, s,
                                                                   std::nullopt)}) +
               u' ' +
               formatText(L("DSTInfo5"), {describe.infoForSeconds(e.seconds, e.day, e.weekday, e.week, e.month, d,
                                                                  std::nullopt)});
    };
    const Value& extra = city.value(field::DSTInfo2);
    // Headings for the periods appear only when a second rule exists; from the extra rules only
    // the first is used.
    const bool twoPeriods = extra.isArray() && !extra.array().isEmpty();
    QString tip;
    if (twoPeriods)
        tip = L("FirstPeriod") + u'\n';
    tip += sentences(dstInfo(rule.data()));
    if (twoPeriods)
        tip += u'\n' + L("SecondPeriod") + u'\n' + sentences(dstInfo(extra.array().first().data()));
    return tip;
}

bool TimeConverter::_syncDateWithCalendar() {
    if (!gPreferences->hasKey(key::NewTimeConverterDate))
        return false;
    // The zones come from the date fields, so the sides must have been shown before this call.
    const icu::TimeZone& l = m_left.date->timeZone();
    const icu::TimeZone& r = m_right.date->timeZone();
    // The limit is looked up in the zone with the smaller raw offset, where the local clock is
    // earliest: of -18000000 and 3600000 milliseconds, the first. Equal offsets take the left
    // zone.
    const icu::TimeZone& zone = r.getRawOffset() < l.getRawOffset() ? r : l;
    const std::optional<Date> minimum = m_service.minimumDateForDate(m_instant, zone);
    // Without a minimum, or with an instant already at or after it, nothing changes. A true result
    // tells the caller that the instant was raised and stored but is not shown yet.
    if (!minimum || !(m_instant < *minimum))
        return false;
    m_instant = *minimum;
    storeInstant();
    return true;
}

Date TimeConverter::_currentDate() const {
    return withoutSeconds(now());
}

void TimeConverter::storeInstant() {
    gPreferences->setObject(key::NewTimeConverterDate, Value(m_instant));
}

// --- Editing ------------------------------------------------------------------------------

void TimeConverter::onDateTime(Side& side, QWidget* sender) {
    restoreSelections();
    // The picker moves the day and keeps the time shown; a field holds the wall-clock time
    // typed into it, read in the offset it shows. A field sends its action on every digit:
    // until the person leaves it, it is not shown again, so that the next digit adds to
    // what was typed rather than to a corrected value.
    auto* field = qobject_cast<VLDateTime*>(sender);
    int32_t typedOffset = side.offset.value_or(0);
    if (field) {
        m_instant = field->date();
        // ICU gives the offset in milliseconds while the pane counts in seconds: 19800000 becomes
        // 19800.
        typedOffset = field->timeZone().getRawOffset() / 1000;
        // A negative editing cell means that no cell is being edited, so the field is shown again
        // at once with the others.
        m_typedField = field->editingCell() >= 0 ? field : nullptr;
    } else if (sender == side.datePicker) {
        // Both days are taken in the same offset and only their distance is applied: from 30 March
        // to 2 April is 3 days, or 259200 seconds, and the time of day stays.
        const QDate from = pickerDateForPlannedDay(m_instant.addingSeconds(typedOffset));
        m_instant = m_instant.addingSeconds(double(from.daysTo(side.datePicker->date())) * 86400.0);
    }
    const QList<int> rows = side.table->selectedRowList();
    // The new instant may fall where the city has another offset than the one it was read with,
    // for instance across a daylight saving change, so the city's record and the typed offset are
    // handed on. Time zone rows have no such change and skip this.
    if (showsCities(*side.table) && !rows.isEmpty() && rows.first() < side.table->locations().size())
        m_instant = typedCityInstant(side.table->locations().at(rows.first()).dict(), m_instant, typedOffset);
    storeInstant();
    // True keeps m_typedField, so the other fields follow each digit while the typed one is left
    // alone.
    _setDatesAndTimes(true);
}

void TimeConverter::onSegmentedControl2(int segment) {
    if (segment == 0)
        _onCurrentDateTime();
    else
        _onInvert();
}

void TimeConverter::_onCurrentDateTime() {
    restoreSelections();
    m_instant = _currentDate();
    storeInstant();
    _setDatesAndTimes();
}

// --- Tables -------------------------------------------------------------------------------

bool TimeConverter::columnIsTogglable(const QString& id) const {
    return id == column::kCity || id == column::kTimeZone;
}

QMenu* TimeConverter::popUpMenuForColumn(const QString&, LocationsTableView& table) {
    return sideOf(table).contentsMenu;
}

// Separators carry no tag and are skipped. setChecked() does not send triggered, so marking an
// item does not start toggleContents().
void TimeConverter::markContents(Side& side) {
    const int marked = showsCities(*side.table) ? kCityTag : kTimeZoneTag;
    for (QAction* item : side.contentsMenu->actions())
        if (!item->isSeparator())
            item->setChecked(item->data().toInt() == marked);
}

void TimeConverter::setStateCaption(Side& side) {
    side.dstLabel->setText(L(showsCities(*side.table) ? "DaylightSavingTimeLabel" : "DaylightTimeZoneLabel"));
}

void TimeConverter::toggleContents(QAction* item) {
    restoreSelections();
    Side* side = nullptr;
    for (Side* s : {&m_left, &m_right})
        if (s->contentsMenu->actions().contains(item))
            side = s;
    if (!side)
        return;
    const bool cities = item->data().toInt() == kCityTag;
    // The click has already flipped the checkable item, so choosing the contents on display would
    // leave it unmarked without the line below.
    if (cities == showsCities(*side->table)) {
        item->setChecked(true); // already shown: stays marked
        return;
    }
    LocationsTableView& table = *side->table;
    // The first selected row, or -1 for none; it is compared after the switch to see whether the
    // row number changed.
    const int before = table.selectedRowList().value(0, -1);
    // The kind of sorting carries over to the new contents: cities sorted by country become time
    // zones sorted by abbreviation, and sorting by name stays sorting by name, in the same
    // direction.
    const bool namePrimary = table.primarySortKey() == field::City || table.primarySortKey() == field::TimeZone;
    const QString name = cities ? QString(field::City) : QString(field::TimeZone);
    const QString other = cities ? QString(field::Country) : QString(field::Abbreviation);
    table.setContents(cities ? QString(key::Cities) : QString(key::TimeZones), namePrimary ? name : other,
                      namePrimary ? other : name, table.isAscending());
    markContents(*side);
    table.reloadData();
    if (table.model()->rowCount() > 0) {
        table.selectRows({0});
        table.scrollTo(table.model()->index(0, 0));
    }
    setStateCaption(*side);
    // If row 0 was selected before and is again, the row number reports no change although another
    // place stands there now. The handler is therefore called directly, to store the new index and
    // show the place.
    if (table.selectedRowList().value(0, -1) == before)
        selectionChangedInTableView(table);
    saveLocationsTable(table);
}

void TimeConverter::saveLocationsTable(LocationsTableView& table) {
    gPreferences->setDict(sideOf(table).tableKey, locationsTableState(table, true));
}

void TimeConverter::selectionChangedInTableView(LocationsTableView& table) {
    // Code that selects rows itself sets this flag and then stores the index and shows the sides
    // on its own where needed.
    if (m_suspendSelectedRow)
        return;
    Side& side = sideOf(table);
    const QList<int> rows = table.selectedRowList();
    if (rows.isEmpty()) {
        gPreferences->setInteger(side.indexKey, -1);
    } else {
        // The position in the stored list is saved, since row numbers change with the sorting;
        // selectStoredIndex() turns it back into a row. With no selection -1 is stored.
        gPreferences->setInteger(side.indexKey, table.indexForLocationInRow(rows.first()));
        m_instant = withoutSeconds(m_instant);
    }
    _setDatesAndTimes();
}

void TimeConverter::selectStoredIndex(Side& side) {
    const qint64 index = gPreferences->integerForKey(side.indexKey);
    // A stored position outside the table selects nothing.
    selectRow(side, index >= 0 ? side.table->rowForLocationAtIndex(index) : -1);
}

// The row must be -1 or an existing row of the table; a negative one clears the selection.
void TimeConverter::selectRow(Side& side, int row) {
    if (row >= 0) {
        side.table->selectRows({row});
        side.table->scrollTo(side.table->model()->index(row, 0));
    } else {
        side.table->clearSelection();
    }
}

void TimeConverter::_onInvert() {
    restoreSelections();
    m_suspendSelectedRow = true;
    QWidget* focused = QApplication::focusWidget();
    // States and widths of both sides are copied before either table changes. Otherwise the first
    // pass would alter the left table, and the right one would get back its own settings instead
    // of the left's.
    const Dict states[2] = {gPreferences->dictForKey(m_left.tableKey), gPreferences->dictForKey(m_right.tableKey)};
    const int secondWidths[2] = {
        m_left.table->horizontalHeader()->sectionSize(m_left.table->columnAtPosition(1)),
        m_right.table->horizontalHeader()->sectionSize(m_right.table->columnAtPosition(1))};
    Side* sides[2] = {&m_left, &m_right};
    for (int i = 0; i < 2; ++i) {
        Side& side = *sides[i];
        const Dict& state = states[1 - i];
        LocationsTableView& table = *side.table;
        // Moving the first column behind the second swaps them on screen. It comes before the
        // widths are set, because columnAtPosition() depends on the order shown.
        if (table.isSwitched() != state.value(field::Switched).boolValue())
            table.horizontalHeader()->moveSection(0, 1);
        QHeaderView* header = table.horizontalHeader();
        header->resizeSection(table.columnAtPosition(0), int(state.value(field::FirstColumnWidth).doubleValue()));
        header->resizeSection(table.columnAtPosition(1), secondWidths[1 - i]);
        const QString contents = state.value(field::Contents).string();
        // Anything but time zones counts as cities, including a state without contents.
        const bool cities = contents != key::TimeZones;
        const QString primary = state.value(field::PrimarySortKey).string();
        const QString name = cities ? QString(field::City) : QString(field::TimeZone);
        const QString other = cities ? QString(field::Country) : QString(field::Abbreviation);
        // Only the primary sort key is taken from the state; the secondary one is the other of the
        // pair, so a table sorted by country gets the city as its second key.
        table.setContents(cities ? QString(key::Cities) : QString(key::TimeZones), primary,
                          primary == name ? other : name, state.value(field::Ascending).boolValue());
        markContents(side);
        table.reloadData();
        setStateCaption(side);
    }
    // Written crosswise from the copies and after the loop, so whatever changing the tables may
    // have saved in the meantime is replaced.
    gPreferences->setDict(m_left.tableKey, states[1]);
    gPreferences->setDict(m_right.tableKey, states[0]);
    const qint64 leftIndex = gPreferences->integerForKey(m_left.indexKey);
    gPreferences->setInteger(m_left.indexKey, gPreferences->integerForKey(m_right.indexKey));
    gPreferences->setInteger(m_right.indexKey, leftIndex);
    // The indexes have to be swapped and the tables reloaded by now, since the stored position is
    // looked up in the new contents.
    selectStoredIndex(m_left);
    selectStoredIndex(m_right);
    _setDatesAndTimes();
    // The focus goes to the matching control on the other side. It is compared with the widget
    // focused at the start, so the second pass does not send it back. The ancestor test covers
    // inner editors, such as the line edit inside the date picker.
    for (int i = 0; i < 2; ++i) {
        Side& from = *sides[i];
        Side& to = *sides[1 - i];
        const std::pair<QWidget*, QWidget*> pairs[] = {
            {from.table, to.table}, {from.date, to.date}, {from.time, to.time}, {from.datePicker, to.datePicker}};
        for (const auto& [a, b] : pairs)
            if (focused && (focused == a || a->isAncestorOf(focused)))
                b->setFocus(Qt::OtherFocusReason);
    }
    m_suspendSelectedRow = false;
}

// --- Location notices ---------------------------------------------------------------------

void TimeConverter::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const QString object(msg::Object);
    const auto on = [&](QLatin1String name, std::function<void(const Notification&)> handler) {
        center.addObserver(this, name, object, std::move(handler));
    };
    on(msg::CityAdded, [this](const Notification&) { onLocationAdded(key::Cities); });
    // An import is treated like a single addition, because the tables take over the whole list and
    // need not know how many cities came.
    on(msg::CitiesImported, [this](const Notification&) { onLocationAdded(key::Cities); });
    on(msg::CityEdited, [this](const Notification&) { onLocationEdited(key::Cities); });
    on(msg::CitiesDeleted, [this](const Notification&) { onLocationsDeleted(key::Cities); });
    on(msg::TimeZoneAdded, [this](const Notification&) { onLocationAdded(key::TimeZones); });
    on(msg::TimeZoneEdited, [this](const Notification&) { onLocationEdited(key::TimeZones); });
    on(msg::TimeZonesDeleted, [this](const Notification&) { onLocationsDeleted(key::TimeZones); });
    center.addObserver(this, msg::DateTimePreferencesDidChange, std::nullopt,
                       [this](const Notification&) { onDateTimePreferencesChanged(); });
}

void TimeConverter::onLocationAdded(const QString& contents) {
    restoreSelections();
    m_suspendSelectedRow = true;
    for (Side* side : {&m_left, &m_right}) {
        if (side->table->contents() != contents)
            continue;
        side->table->synchronizeLocations();
        // A new place can push the selected one to another row: if it sorts above row 3, the
        // selection belongs on row 4. The stored index still leads to the right record. A side
        // with no stored selection is left as it is.
        if (gPreferences->integerForKey(side->indexKey) >= 0)
            selectStoredIndex(*side);
    }
    m_suspendSelectedRow = false;
}

void TimeConverter::onLocationEdited(const QString& contents) {
    onLocationAdded(contents);
    // An edited place may be the one on display, so both sides are shown again, which an addition
    // does not need.
    _setDatesAndTimes();
}

void TimeConverter::onLocationsDeleted(const QString& contents) {
    restoreSelections();
    m_suspendSelectedRow = true;
    for (Side* side : {&m_left, &m_right}) {
        LocationsTableView& table = *side->table;
        if (table.contents() != contents)
            continue;
        // Deleting shifts positions in the stored list, so the old index may name another place
        // afterwards. The selected record itself is remembered before the table is synchronized
        // and searched for by value later.
        std::optional<Value> kept;
        const QList<int> rows = table.selectedRowList();
        if (gPreferences->integerForKey(side->indexKey) >= 0 && !rows.isEmpty() &&
            rows.first() < table.locations().size())
            kept = table.locations().at(rows.first());
        table.synchronizeLocations();
        if (!kept)
            continue;
        int row = int(table.locations().indexOf(*kept));
        if (row < 0 && table.locations().isEmpty()) {
            // With no rows left, the side goes back to having no selection, and _setDate() will
            // show its message page.
            gPreferences->setInteger(side->indexKey, -1);
            table.clearSelection();
            continue;
        }
        // The selected place itself was deleted, so the first remaining row takes over.
        if (row < 0)
            row = 0;
        table.selectRows({row});
        table.scrollTo(table.model()->index(row, 0));
        // Stored by hand, because the suspended selection handler does not do it here.
        gPreferences->setInteger(side->indexKey, table.indexForLocationInRow(row));
    }
    m_suspendSelectedRow = false;
    _setDatesAndTimes();
}

void TimeConverter::setPickerLocales() {
    const QLocale locale(QString::fromLatin1(m_service.currentLocale().getName()));
    m_left.datePicker->setLocale(locale);
    m_right.datePicker->setLocale(locale);
}

void TimeConverter::onDateTimePreferencesChanged() {
    restoreSelections();
    // The result can be ignored, since both sides are shown below in any case. The call comes
    // first so that they show an instant the changed calendar allows; the zones it reads are left
    // from the previous showing.
    _syncDateWithCalendar();
    setPickerLocales();
    _setDatesAndTimes();
    _setDateSample();
}

} // namespace hrl
