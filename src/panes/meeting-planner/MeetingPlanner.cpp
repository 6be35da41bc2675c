/*
 * Builds and runs the meeting planner pane: a grid with a column per city and a row per time slot,
 * its menus, its options sheet and its summary labels. The stored record is the source of truth. A
 * handler writes its change there first, then either recalculates m_info, which the grid reads
 * through a pointer, or just repaints when only colours or marks change. Construction builds the
 * widgets empty, and awakeFromNib then fills them from the record and subscribes to notices. A
 * timer marks slots as past while time goes on, and it is removed before a new one is set.
 */
#include "panes/meeting-planner/MeetingPlanner.h"

#include "panes/locations-table/LocationsTableView.h"
#include "panes/meeting-planner/MeetingDetails.h"
#include "panes/meeting-planner/MeetingPlannerCell.h"
#include "panes/meeting-planner/MeetingPlannerColumns.h"
#include "panes/meeting-planner/MeetingPlannerDates.h"
#include "panes/meeting-planner/MeetingPlannerTableView.h"

#include "controls/AccessibleNames.h"
#include "controls/DefaultButton.h"
#include "controls/VLNDSegmentedControl.h"
#include "controls/services-bar/FramedServicesBar.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/tables/VLFocusDrawer.h"
#include "faces/LabelImage.h"
#include "model/ClockRecord.h"
#include "model/ClockZone.h"
#include "model/DSTRules.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/ShareService.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"
#include "system/PowerManager.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <unicode/dtfmtsym.h>

namespace hrl {

namespace {

QString L(const char* key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

// The action name is stored as the item's data, which is how itemWithAction finds it again. The
// receiver bounds the connection's life, so the slot is not called once that object is destroyed.
QAction* menuItem(QMenu& menu, const char* titleKey, const char* action, std::function<void()> slot,
                  QObject* receiver) {
    QAction* item = menu.addAction(L(titleKey));
    item->setData(QString::fromLatin1(action));
    QObject::connect(item, &QAction::triggered, receiver, std::move(slot));
    return item;
}

// Returns null for an unknown name. Callers in the setup code use the result unchecked, so names
// given there must match the ones stored when the items were made.
QAction* itemWithAction(const QMenu& menu, const char* action) {
    for (QAction* a : menu.actions())
        if (a->data().toString() == QLatin1String(action))
            return a;
    return nullptr;
}

// An item without the property reads as tag 0 and would match a search for 0, which is a real
// appearance value. Menus searched this way need the property on each item.
QAction* itemWithTag(const QMenu& menu, qint64 tag) {
    for (QAction* a : menu.actions())
        if (a->property("tag").toLongLong() == tag)
            return a;
    return nullptr;
}

// A tag that no entry carries leaves the current choice alone. Entries must hold their data as
// qint64, the type searched for here.
void selectTag(QComboBox& box, qint64 tag) {
    const int i = box.findData(QVariant::fromValue(tag));
    if (i >= 0)
        box.setCurrentIndex(i);
}

} // namespace

// The order matters: awakeFromNib fills and connects controls that the build methods create, so it
// has to come last.
MeetingPlanner::MeetingPlanner(PaneWindowShell& shell, VLDateTimePreferences* service)
    : m_shell(shell), m_service(service) {
    buildView();
    buildOptionsSheet();
    buildCitySheet();
    buildFavoritesSheet();
    awakeFromNib();
}

// The timer, the observers and the wake registration hold callbacks that capture this object, so
// they are ended before the sheets are deleted. The options sheet is created without a parent and
// needs this explicit delete.
MeetingPlanner::~MeetingPlanner() {
    _removeShowPastDatesTimer();
    NotificationCenter::defaultCenter().removeObserver(this);
    VLPowerManager::unregisterForWake(this);
    delete m_optionsSheet;
    delete m_citySheet;
    delete m_favoritesSheet;
}

VLDateTimePreferences& MeetingPlanner::service() const { return m_service ? *m_service : VLDateTimePreferences::prefs(); }

QWidget* MeetingPlanner::mainWindow() const { return view() ? view()->window() : nullptr; }

// --- The record -------------------------------------------------------------------------

Dict MeetingPlanner::record() const {
    // The first entry of the list is the planner. The record is read from the preferences on each
    // call, so a copy taken before setRecordValues does not show the new values.
    const Array planners = gPreferences->arrayForKey(key::MeetingPlanners);
    // An empty list reads as the registered planner.
    if (planners.isEmpty() || !planners.first().isDict())
        return HRLDefaultMeetingPlanner();
    return planners.first().dict();
}

// Merges the values into the current record and writes the list once, so keys that are not named
// keep their values and several changes cost one write. When the list is empty or its first entry
// is no dictionary, the registered planner is the base, and its keys are stored along with the
// change. Later entries of the list stay as they are.
void MeetingPlanner::setRecordValues(const Dict& values) {
    Array planners = gPreferences->arrayForKey(key::MeetingPlanners);
    Dict r = record();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        r.insert(it.key(), it.value());
    if (planners.isEmpty())
        planners << Value(r);
    else
        planners[0] = Value(r);
    gPreferences->setArray(key::MeetingPlanners, planners);
}

void MeetingPlanner::setRecordValue(const QString& key, const Value& value) { setRecordValues(Dict{{key, value}}); }

Array MeetingPlanner::cities() const { return gPreferences->locationsForKey(key::Cities); }

// Positions in the array of cities, in the order of the grid's columns.
QList<qint64> MeetingPlanner::cityIndexes() const {
    QList<qint64> out;
    for (const Value& v : record().value(field::CityIndexes).array())
        out << v.integerValue();
    return out;
}

QList<qint64> MeetingPlanner::favorites() const {
    QList<qint64> out;
    for (const Value& v : gPreferences->arrayForKey(key::FavoriteCities))
        out << v.integerValue();
    return out;
}

// A position outside the array gives an empty name instead of a read past its end.
QString MeetingPlanner::cityName(qint64 city) const {
    const Array all = cities();
    if (city < 0 || city >= all.size())
        return {};
    return HRLLocationsNamesBundle().localizedString(all[city].value(field::City).string(), field::City);
}

// Must run before grid columns are made from the positions, because each position becomes a
// column's identifier and is used to look up a city.
void MeetingPlanner::repairStoredPositions() {
    // Positions that name no city (a hand-edited or stale file) are dropped and written back.
    const qsizetype count = cities().size();
    bool changed = false;
    const QList<qint64> indexes = validCityPositions(record().value(field::CityIndexes), count, &changed);
    if (changed)
        setRecordValue(field::CityIndexes, arrayOfPositions(indexes));
    const QList<qint64> favs =
        validCityPositions(gPreferences->objectForKey(key::FavoriteCities), count, &changed);
    if (changed)
        gPreferences->setArray(key::FavoriteCities, arrayOfPositions(favs));
}

// --- View -------------------------------------------------------------------------------

void MeetingPlanner::buildView() {
    // Creates and connects the widgets but leaves them without stored values: check marks, dates,
    // labels and columns come from awakeFromNib.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("MeetingPlanner"));
    view->resize(760, 520);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(8);

    // The planned day, and the menus of what the grid shows.
    auto* top = new QHBoxLayout;
    auto* previous = new QToolButton;
    previous->setArrowType(Qt::LeftArrow);
    previous->setToolTip(L("PreviousYear"));
    auto* next = new QToolButton;
    next->setArrowType(Qt::RightArrow);
    next->setToolTip(L("NextYear"));
    previous->setAccessibleName(previous->toolTip());
    next->setAccessibleName(next->toolTip());
    m_datePicker = new QDateEdit;
    m_datePicker->setAccessibleName(accessibleString("Date"));
    m_datePicker->setCalendarPopup(true);
    m_datePicker->setMinimumDate(QDate(-9999, 1, 1));
    m_datePicker->setMaximumDate(QDate(9999, 12, 31));
    m_datePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    top->addWidget(previous);
    top->addWidget(m_datePicker);
    top->addWidget(next);
    m_meetingDate = new QLabel;
    m_meetingDate->setObjectName(QStringLiteral("meetingDate"));
    top->addSpacing(8);
    top->addWidget(m_meetingDate);
    top->addStretch(1);
    // The menu arrives as a reference to a member, so the call both creates the menu and stores
    // it. The three calls below must come before the loops that add items to those members. Each
    // menu belongs to its button.
    const auto menuButton = [&](const char* titleKey, QMenu*& menu) {
        auto* button = new QToolButton;
        button->setText(L(titleKey));
        button->setPopupMode(QToolButton::InstantPopup);
        menu = new QMenu(button);
        button->setMenu(menu);
        top->addWidget(button);
    };
    menuButton("MeetingPlannerShow", m_showMenu);
    menuButton("MeetingPlannerInterval", m_intervalMenu);
    menuButton("MeetingPlannerAppearance", m_appearanceMenu);
    column->addLayout(top);
    connect(previous, &QToolButton::clicked, this, [this] { onPreviousYear(); });
    connect(next, &QToolButton::clicked, this, [this] { onNextYear(); });
    // This signal also comes when code sets the date, which is why showPlannedDay blocks it.
    connect(m_datePicker, &QDateEdit::dateChanged, this, [this](QDate d) { onDatePicker(d); });

    // The second name of a pair is stored in the item and looked up again by connectToggle and by
    // the toggle handlers. The same spelling is needed in all those places.
    for (auto [key, action] : {std::pair{"ShowUTCColumn", "onToggleUTC"}, {"ShowWeekday", "onToggleWeekday"},
                               {"ShowDateChange", "onToggleDateChange"}, {"ShowUTCOffset", "onToggleUTCOffset"},
                               {"ShowTimeZone", "onToggleTimeZone"},
                               {"ShowDaylightSavingTimeIndicator", "onToggleDaylightSavingTime"}}) {
        QAction* item = m_showMenu->addAction(L(key));
        item->setCheckable(true);
        item->setData(QString::fromLatin1(action));
    }
    const auto connectToggle = [this](const char* action, void (MeetingPlanner::*slot)()) {
        connect(itemWithAction(*m_showMenu, action), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    connectToggle("onToggleUTC", &MeetingPlanner::onToggleUTC);
    connectToggle("onToggleWeekday", &MeetingPlanner::onToggleWeekday);
    connectToggle("onToggleDateChange", &MeetingPlanner::onToggleDateChange);
    connectToggle("onToggleUTCOffset", &MeetingPlanner::onToggleUTCOffset);
    connectToggle("onToggleTimeZone", &MeetingPlanner::onToggleTimeZone);
    connectToggle("onToggleDaylightSavingTime", &MeetingPlanner::onToggleDaylightSavingTime);
    // The tags are slot lengths in seconds: 900 is a quarter of an hour, 3600 an hour. The tag is
    // also the value written to the record.
    for (auto [key, tag] : {std::pair{"Interval900", 900}, {"Interval1800", 1800}, {"Interval3600", 3600}}) {
        QAction* item = m_intervalMenu->addAction(L(key));
        item->setCheckable(true);
        item->setProperty("tag", qint64(tag));
        // A click on the interval already in use makes Qt clear its check mark, and onInterval
        // returns early because nothing changes. The loop then puts the mark back.
        connect(item, &QAction::triggered, this, [this, tag = tag] {
            onInterval(tag);
            // The menu's check marks follow the stored value, not the click.
            for (QAction* a : m_intervalMenu->actions())
                a->setChecked(a->property("tag").toLongLong() == record().value(field::Interval).integerValue());
        });
    }
    for (auto [key, tag] : {std::pair{"Appearance0", 0}, {"Appearance1", 1}}) {
        QAction* item = m_appearanceMenu->addAction(L(key));
        item->setCheckable(true);
        item->setProperty("tag", qint64(tag));
        connect(item, &QAction::triggered, this, [this, tag = tag] {
            onApperance(tag);
            // Restores the mark when the current appearance is clicked again, as in the interval
            // menu.
            for (QAction* a : m_appearanceMenu->actions())
                a->setChecked(a->property("tag").toLongLong() == record().value(field::Appearance).integerValue());
        });
    }

    // The grid with its services bar.
    m_focusDrawer = new VLFocusDrawer;
    auto* ring = new QVBoxLayout(m_focusDrawer);
    ring->setContentsMargins(3, 3, 3, 0);
    m_table = new MeetingPlannerTableView;
    m_table->setObjectName(QStringLiteral("meetingPlannerTable"));
    m_table->setFocusDrawer(m_focusDrawer);
    m_table->setDelegate(this);
    m_cell = new MeetingPlannerCell(m_table);
    // Colours and marks are asked for by index through configureCell, which reads the current
    // palettes and flags. Changing those members followed by a repaint is therefore enough to
    // restyle the grid.
    m_cell->setConfigure([this](MeetingPlannerCell& cell, const QModelIndex& index) { configureCell(cell, index); });
    m_table->setItemDelegate(m_cell);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    ring->addWidget(m_table);
    column->addWidget(m_focusDrawer, 1);

    const FramedServicesBar bar = makeFramedServicesBar();
    m_addCityMenu = bar.addMenu;
    m_removeCity = bar.removeButton;
    // There is no selected column yet; onRowSelectionChanged enables the button once there is one.
    m_removeCity->setEnabled(false);
    m_actionsMenu = bar.actionMenu;
    column->addLayout(servicesBarRow(bar.bar, 0));
    menuItem(*m_addCityMenu, "AddCityMenu", "onAddCity", [this] { onAddCity(); }, this);
    menuItem(*m_actionsMenu, "ChangeCityMenu", "onChangeCity", [this] { onChangeCity(); }, this);
    menuItem(*m_actionsMenu, "AddToFavoritesMenu", "onAddToFavorites", [this] { onAddToFavorites(false); }, this);
    menuItem(*m_actionsMenu, "RemoveFromFavoritesMenu", "onRemoveFromFavorites",
             [this] { onRemoveFromFavorites(false); }, this);
    connect(m_addCityMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(*m_addCityMenu); });
    // Whether an item applies can change between two openings, so each one is checked again just
    // before the menu appears.
    connect(m_actionsMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_actionsMenu->actions())
            item->setEnabled(validateMenuItem(item));
    });
    connect(m_removeCity, &QPushButton::clicked, this, [this] { onRemoveCity(); });

    // The legends, one above the other so that the row fits the window's least width; the
    // duration, and the two segmented controls.
    auto* bottom = new QHBoxLayout;
    auto* legends = new QGridLayout;
    legends->setHorizontalSpacing(4);
    legends->setVerticalSpacing(2);
    // Lays out a caption and three swatches in one row. The swatches are indexed by colour code 0
    // to 2, the same index as the palettes, and their fixed size is the size _adjustLabels draws
    // at.
    const auto legend = [&](int row, QLabel*& caption, std::array<QLabel*, 3>& images) {
        caption = new QLabel;
        legends->addWidget(caption, row, 0);
        for (int i = 0; i < 3; ++i) {
            images[i] = new QLabel;
            images[i]->setFixedSize(24, 12);
            legends->addWidget(images[i], row, i + 1);
        }
    };
    legend(0, m_mondayFriday, m_labels);
    legend(1, m_saturdaySunday, m_weekendLabels);
    bottom->addLayout(legends);
    bottom->addSpacing(10);
    m_meetingDuration = new QLabel;
    m_meetingDuration->setObjectName(QStringLiteral("meetingDuration"));
    // A long duration takes two lines rather than the segmented controls' room.
    m_meetingDuration->setWordWrap(true);
    bottom->addWidget(m_meetingDuration, 1);
    m_segmented1 = new VLNDSegmentedControl;
    m_segmented2 = new VLNDSegmentedControl;
    bottom->addWidget(m_segmented1);
    bottom->addWidget(m_segmented2);
    column->addLayout(bottom);
    connect(m_segmented1, &VLNDSegmentedControl::actionSent, this, [this](int s) { onSegmentedControl1(s); });
    connect(m_segmented2, &VLNDSegmentedControl::actionSent, this, [this](int s) { onSegmentedControl2(s); });

    // Row and column changes share one handler, because it refreshes what depends on either of
    // them: the duration, the segments and the Remove button.
    connect(m_table, &MeetingPlannerTableView::rowSelectionChanged, this, [this] { onRowSelectionChanged(); });
    connect(m_table, &MeetingPlannerTableView::columnSelectionChanged, this, [this] { onRowSelectionChanged(); });
    connect(m_table, &MeetingPlannerTableView::columnDragged, this,
            [this](int from, int to) { onColumnDragged(from, to); });
    connect(m_table, &MeetingPlannerTableView::doubleClicked, this,
            [this](int row) { _onMeetingPlannerTableDoubleClick(row); });
    // Columns resize with the table, evenly.
    connect(m_table, &MeetingPlannerTableView::widthChanged, this, [this] { _adjustColumns(false); });
    m_table->setDragData([this](const QList<int>& rows) { return mimeDataForRows(rows); });

    setView(view);
    setViewInitialFirstResponder(m_table);
}

void MeetingPlanner::buildOptionsSheet() {
    m_optionsSheet = new QDialog;
    m_optionsSheet->setObjectName(QStringLiteral("optionsSheet"));
    m_optionsSheet->setWindowTitle(L("MeetingPlannerOptions"));
    auto* column = new QVBoxLayout(m_optionsSheet);
    auto* hoursBox = new QGroupBox(L("StartHoursBox"));
    auto* hours = new QFormLayout(hoursBox);
    const std::array<const char*, 4> captions{"MorningStartsAt", "DayStartsAt", "EveningStartsAt", "NightStartsAt"};
    // First and last hour offered for morning, day, evening and night. The ranges do not overlap,
    // so whatever is chosen, the four hours stay in ascending order: the latest morning, 7, is
    // before the earliest day, 8. Keep that when changing a range.
    const std::array<std::pair<int, int>, 4> ranges{{{6, 7}, {8, 9}, {18, 19}, {22, 23}}};
    for (size_t i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        m_optionsLabels[i] = new QLabel;
        m_optionsLabels[i]->setFixedSize(24, 12);
        m_startHours[i] = new QComboBox;
        // The entries start without text, and _adjustStartHourMenus writes it in the user's time
        // format. The hour itself is the data, so a new format does not disturb the choice.
        for (int h = ranges[i].first; h <= ranges[i].second; ++h)
            m_startHours[i]->addItem(QString(), QVariant::fromValue(qint64(h)));
        row->addWidget(m_optionsLabels[i]);
        row->addWidget(m_startHours[i], 1);
        hours->addRow(L(captions[i]), row);
    }
    column->addWidget(hoursBox);

    m_copyAndShareBox = new QGroupBox(L("CopyMeetingDetailsBox"));
    auto* copy = new QFormLayout(m_copyAndShareBox);
    m_textFormat = new QComboBox;
    // The position in the list is the stored value: 0 is rich text and 1 plain text. Reordering
    // the entries would change the meaning of saved records. The layout box below works the same
    // way, with 1 for tabs.
    m_textFormat->addItems({L("RichText"), L("PlainText")});
    m_layout = new QComboBox;
    m_layout->addItems({L("OneFieldPerLine"), L("FieldsSeparatedByTabs")});
    m_dateFormat = new QComboBox;
    // The tags are the date styles 1 to 4 that the copy options accept, and they are stored as
    // they are.
    for (auto [key, tag] : {std::pair{"ShortDateStyle", 1}, {"MediumDateStyle", 2}, {"LongDateStyle", 3},
                            {"FullDateStyle", 4}})
        m_dateFormat->addItem(L(key), QVariant::fromValue(qint64(tag)));
    m_dateSample = new QLabel;
    m_includeUTC = new QCheckBox(L("IncludeUTC"));
    m_includeTimeZone = new QCheckBox(L("IncludeTimeZone"));
    m_includeDST = new QCheckBox(L("IncludeDST"));
    copy->addRow(L("TextFormatLabel"), m_textFormat);
    copy->addRow(L("LayoutLabel"), m_layout);
    copy->addRow(L("DateFormatLabel"), m_dateFormat);
    copy->addRow(QString(), m_dateSample);
    copy->addRow(QString(), m_includeUTC);
    copy->addRow(QString(), m_includeTimeZone);
    copy->addRow(QString(), m_includeDST);
    column->addWidget(m_copyAndShareBox);
    // This signal reports choices made by the user, not a selection set by code, so _onOptions
    // refreshes the sample itself before the sheet opens.
    connect(m_dateFormat, &QComboBox::activated, this, [this] { onDateFormat(); });

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(L("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(L("OK"), QDialogButtonBox::AcceptRole);
    column->addWidget(buttons);
    makeDefaultButton(*m_optionsSheet, *ok);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { onOptionsOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { onOptionsCancel(); });
    // Escape and the window's close button cancel as the button does.
    connect(m_optionsSheet, &QDialog::rejected, this, [this] { selectOptionControls(); });
}

// Ends the sheet as accepted, so the handler of the rejected signal does not run. A sheet that is
// not visible is left alone.
void MeetingPlanner::closeSheet(QDialog& sheet) {
    if (sheet.isVisible())
        sheet.done(QDialog::Accepted);
}

// Brings the built widgets into the state of the record. Positions are repaired first and the
// record is read after that, so the columns below come from valid positions. Palettes come before
// the swatches drawn with them, and notices are registered last, when what their handlers touch
// exists.
void MeetingPlanner::awakeFromNib() {
    m_supportsSharing = false;
    if (VLOperatingSystem::is10_8orLater())
        for (const SharingService& s : shareService().servicesForText(QString()))
            m_supportsSharing |= s.name == emailSharingServiceName();
    // The Share segment exists only when the e-mail service is on offer. Later code tests
    // m_supportsSharing before it touches segment 2.
    m_segmented1->setSegmentCount(m_supportsSharing ? 3 : 2);
    m_segmented1->setLabel(0, L("MeetingPlannerOptions"));
    m_segmented1->setLabel(1, L("Copy"));
    if (m_supportsSharing) {
        m_shareMenu = new QMenu(L("MeetingPlannerSharingMenu"), m_segmented1);
        m_segmented1->setLabel(2, L("Share"));
        m_segmented1->setMenu(2, m_shareMenu);
        connect(m_shareMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(*m_shareMenu); });
    }
    m_segmented2->setSegmentCount(1);
    m_segmented2->setLabel(0, L("Today"));

    repairStoredPositions();
    const Dict r = record();
    buildPalettes();
    m_showUTC = r.value(field::ShowUTC).boolValue();
    m_showDST = r.value(field::ShowDaylightSavingTime).boolValue();
    m_hours = MeetingPlannerStartHours::fromRecord(r);

    const QList<qint64> indexes = cityIndexes();
    // The UTC column goes first and appears only next to at least one city. onToggleUTC keeps the
    // same rule.
    if (m_showUTC && !indexes.isEmpty())
        m_table->gridModel().insertGridColumn(0, {QString(planner::UTCColumn), HRLLocalizedAbbreviation(QStringLiteral("UTC"))});
    // A city column is identified by its position written as a number, so city 12 has the
    // identifier "12". Each one is appended, which keeps the stored order.
    for (qint64 city : indexes)
        m_table->gridModel().insertGridColumn(m_table->gridModel().columnCount(), {QString::number(city), cityName(city)});
    for (int c = 0; c < m_table->gridModel().columnCount(); ++c)
        m_table->setColumnWidthClamped(c, 100);

    m_datePicker->setLocale(QLocale(QString::fromLatin1(service().currentLocale().getName())));
    // A record without a planned day skips this block, and updatePane later plans today. With one,
    // the date is first raised to the calendar's minimum, then shown, then used for the grid, as
    // the later steps read the stored value.
    if (r.value(planner::Date).isDate()) {
        _syncDateWithCalendar();
        showPlannedDay();
        _calculateMeetingPlannerInfo();
    }
    _setMeetingDuration();

    // Setting a check mark from code does not emit the triggered signal, so none of these toggles
    // writes to the record here.
    for (auto [action, key] : {std::pair{"onToggleUTC", field::ShowUTC}, {"onToggleWeekday", field::ShowWeekday},
                               {"onToggleDateChange", field::ShowDateChange},
                               {"onToggleUTCOffset", field::ShowUTCOffset}, {"onToggleTimeZone", field::ShowTimeZone},
                               {"onToggleDaylightSavingTime", field::ShowDaylightSavingTime}})
        itemWithAction(*m_showMenu, action)->setChecked(r.value(key).boolValue());
    // A stored interval that the menu does not offer leaves its items unchecked.
    if (QAction* item = itemWithTag(*m_intervalMenu, r.value(field::Interval).integerValue()))
        item->setChecked(true);
    if (QAction* item = itemWithTag(*m_appearanceMenu, r.value(field::Appearance).integerValue()))
        item->setChecked(true);

    restoreCitySheet();
    _sortFavorites();
    _adjustStartHourMenus();
    _adjustWeekdays();
    _adjustLabels();
    if (m_supportsSharing)
        m_copyAndShareBox->setTitle(L("CopyShareMeetingDetails"));
    selectOptionControls();
    updateSegments();

    // The callbacks capture this object, and the destructor takes them back.
    VLPowerManager::registerForWake(this, [this](const Notification&) { onWake(); });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, msg::DateTimePreferencesDidChange, std::nullopt,
                       [this](const Notification&) { onDateTimePreferencesChanged(); });
    center.addObserver(this, msg::DateTimeDidChange, std::nullopt, [this](const Notification&) { onDateTimeChanged(); });
    for (QLatin1String name : {msg::CityAdded, msg::CitiesImported})
        center.addObserver(this, name, QString(msg::Object), [this](const Notification&) { onCitiesAdded(); });
    center.addObserver(this, msg::CityEdited, QString(msg::Object), [this](const Notification& n) {
        onCityEdited(n.userInfo.value(msg::EditedLocationKey).integerValue());
    });
    // The notice carries the deleted positions as an array of values, which is turned into plain
    // numbers for the handler.
    center.addObserver(this, msg::CitiesDeleted, QString(msg::Object), [this](const Notification& n) {
        QList<qint64> deleted;
        for (const Value& v : n.userInfo.value(msg::DeletedLocationsKey).array())
            deleted << v.integerValue();
        onCitiesDeleted(deleted);
    });
}

void MeetingPlanner::initPane() { _adjustColumns(!VLOperatingSystem::is10_7orLater()); }

// Plans today when the record has no date yet. A stored day is kept, so coming back to the pane
// does not lose it.
void MeetingPlanner::updatePane() {
    if (!record().value(planner::Date).isDate())
        _onCurrentDate();
}

// --- The grid ---------------------------------------------------------------------------

void MeetingPlanner::buildPalettes() {
    // The weekend palette is derived from the weekday one, so it has to be computed second. The
    // appearance comes from the record, so a new one must be stored before this runs.
    m_colors = meetingPlannerColors(record().value(field::Appearance).integerValue(),
                                    gPreferences->boolForKey(key::UseOtherShadesOfBlue));
    m_weekendColors = meetingPlannerWeekendColors(m_colors);
    m_utcColors = meetingPlannerUTCColors();
}

// The full refresh, needed when the day, the columns or the contents of the cells change. It drops
// the old timer, computes the slots and cells again from the record, gives them to the grid and
// sets a timer for the next slot to pass.
void MeetingPlanner::_calculateMeetingPlannerInfo() {
    _removeShowPastDatesTimer();
    // Taken before the grid is refreshed. Only the first and last row are used to select again, so
    // the selection is treated as one unbroken run.
    const QList<int> rows = m_table->selectedRowList();
    m_info = calculateMeetingPlannerInfo(record(), cities(), now(), service());
    // The model gets the address of m_info, so that member must outlive the model's use of it.
    // Assigning to m_info changes what the model reads, which is why the call follows the
    // calculation directly.
    m_table->gridModel().setInfo(&m_info);
    // A reload keeps the rows that still exist selected.
    if (!rows.isEmpty() && rows.last() < m_info.slotCount())
        m_table->selectRows(rows.first(), rows.last());
    // No date means that no later slot has to be waited for, and the planner stays without a
    // timer.
    if (m_info.slots.nextTimerDate) {
        m_showPastDatesTimer = makeTimer();
        m_showPastDatesTimer->startAt(*m_info.slots.nextTimerDate, [this] { _showPastDatesTimerAction(); });
    }
    updateSegments();
}

// Can be called without a timer. Stopping comes before the release, so no callback is left
// pending.
void MeetingPlanner::_removeShowPastDatesTimer() {
    if (m_showPastDatesTimer)
        m_showPastDatesTimer->stop();
    m_showPastDatesTimer.reset();
}

void MeetingPlanner::_showPastDatesTimerAction() {
    // Timers may be released from their own callback.
    _removeShowPastDatesTimer();
    // Passes on that the timer fired, so begunSlots can tell this call from one made after a clock
    // change or a wake.
    _scheduleShowPastDatesTimer(true);
}

// Renews only the marks of past slots and the timer; the cells' contents stay as calculated.
// Without a base date there is no grid to mark. Callers remove the old timer first, as this method
// just stores a new one.
void MeetingPlanner::_scheduleShowPastDatesTimer(bool timerFired) {
    if (!m_info.baseDate)
        return;
    const Value interval = record().value(field::Interval);
    // The stored interval counts when it is a positive number; otherwise the interval of the last
    // calculation does.
    m_info.slots = begunSlots(*m_info.baseDate, m_info.slotCount(),
                              interval.isNumber() && interval.integerValue() > 0 ? double(interval.integerValue())
                                                                                 : m_info.interval,
                              now(), timerFired);
    if (m_info.slots.nextTimerDate) {
        m_showPastDatesTimer = makeTimer();
        m_showPastDatesTimer->startAt(*m_info.slots.nextTimerDate, [this] { _showPastDatesTimerAction(); });
    }
    // The past marks are read when cells are configured, so a repaint shows them and the selection
    // is not touched.
    m_table->viewport()->update();
    updateSegments();
}

void MeetingPlanner::configureCell(MeetingPlannerCell& cell, const QModelIndex& index) const {
    const MeetingPlannerCellRecord* c = m_table->gridModel().cell(index.row(), index.column());
    if (!c)
        return;
    // The palettes hold three colours, so a code outside 0 to 2 is pulled to the nearest one: 5
    // becomes 2.
    const int color = std::clamp(c->color, 0, 2);
    // The UTC column has a palette of its own without a weekend variant. City columns choose
    // between the weekday and weekend colours and also take the daylight saving marks.
    if (m_table->gridModel().columns()[index.column()].identifier == planner::UTCColumn) {
        cell.meetingPlannerBackgroundColor = m_utcColors[color];
    } else {
        cell.meetingPlannerBackgroundColor = c->weekend ? m_weekendColors[color] : m_colors[color];
        cell.showDST = m_showDST;
        cell.hasDST = m_showDST && c->hasDST;
    }
    // A row beyond the list of marks counts as not past, so the list may be shorter than the grid.
    cell.isPastDate = index.row() < m_info.slots.isPastDate.size() && m_info.slots.isPastDate[index.row()];
}

// Draws the legend swatches and those of the options sheet. It must run again after buildPalettes,
// because the pictures keep the colours they were drawn with.
void MeetingPlanner::_adjustLabels() {
    const auto render = [](QLabel* view, const QColor& color) {
        LabelImage image(QSizeF(view->size()));
        image.renderWithColor(QBrush(color));
        view->setPixmap(QPixmap::fromImage(image.image()));
    };
    for (int i = 0; i < 3; ++i) {
        render(m_labels[i], m_colors[i]);
        render(m_weekendLabels[i], m_weekendColors[i]);
    }
    // Morning, day, evening, night.
    const std::array<int, 4> codes{MorningEveningColor, DayColor, MorningEveningColor, NightColor};
    // The order is that of the hour boxes. Morning and evening share one code, so their swatches
    // look alike.
    for (size_t i = 0; i < 4; ++i)
        render(m_optionsLabels[i], m_colors[codes[i]]);
}

// Copy and Share need selected rows as well as a calculated grid, since the meeting's times are
// counted from the base date.
void MeetingPlanner::updateSegments() {
    const bool rows = !m_table->selectedRowList().isEmpty() && m_info.baseDate;
    m_segmented1->setSegmentEnabled(1, rows);
    if (m_supportsSharing)
        m_segmented1->setSegmentEnabled(2, rows);
}

// --- Planned day ------------------------------------------------------------------------

QString MeetingPlanner::_meetingDateStringForDate(Date d) const {
    // The planned day is stored as a moment whose UTC date is the day meant. Formatting it in
    // local time could show the neighbouring day.
    const icu::SimpleTimeZone utc = HRLFixedOffsetZone(0);
    return service().stringForDateWeekdayStyle(d, utc, 4) + u'\n' + service().stringForDateDateFormat(d, utc, 0, 3);
}

void MeetingPlanner::showPlannedDay() {
    const Value d = record().value(planner::Date);
    if (!d.isDate())
        return;
    // Setting the date would otherwise emit dateChanged, and onDatePicker would write the record
    // and recalculate the grid for a day that was only being displayed.
    const QSignalBlocker block(m_datePicker);
    m_datePicker->setDate(pickerDateForPlannedDay(d.date()));
    m_meetingDate->setText(_meetingDateStringForDate(d.date()));
}

void MeetingPlanner::onDatePicker(QDate picked) {
    if (!picked.isValid())
        return;
    const Value current = record().value(planner::Date);
    // The present planned date is passed along with the picked day. When there is none, noon UTC
    // on 1 January 2001 is used in its place.
    const Date plannedDay = plannedDayForPickedDate(picked, current.isDate() ? current.date() : Date::fromCivilUTC(2001, 1, 1, 12));
    setRecordValue(planner::Date, plannedDay);
    m_meetingDate->setText(_meetingDateStringForDate(plannedDay));
    _calculateMeetingPlannerInfo();
}

void MeetingPlanner::_onCurrentDate() {
    // Written first, because both the display and the calculation below read the day back from the
    // record. The local time zone decides which day is today.
    setRecordValue(planner::Date, todayPlannedDay(now(), service().localTimeZone()));
    showPlannedDay();
    _calculateMeetingPlannerInfo();
}

void MeetingPlanner::onPreviousYear() {
    const Value d = record().value(planner::Date);
    if (!d.isDate())
        return;
    const auto calendar = service().currentCalendar();
    // yearStep may return nothing, and then the record, the labels and the grid stay as they are.
    // Without a planned day there is nothing to step from.
    if (const auto moved = yearStep(d.date(), *calendar, false, !VLOperatingSystem::is10_9orLater())) {
        setRecordValue(planner::Date, *moved);
        showPlannedDay();
        _calculateMeetingPlannerInfo();
    }
}

void MeetingPlanner::onNextYear() {
    const Value d = record().value(planner::Date);
    if (!d.isDate())
        return;
    const auto calendar = service().currentCalendar();
    // Same as for the previous year, with the flag for a step forward.
    if (const auto moved = yearStep(d.date(), *calendar, true, !VLOperatingSystem::is10_9orLater())) {
        setRecordValue(planner::Date, *moved);
        showPlannedDay();
        _calculateMeetingPlannerInfo();
    }
}

// Raises the stored day to the earliest one the current calendar supports and returns whether it
// did. It changes only the record, so callers follow it with showPlannedDay and a recalculation.
bool MeetingPlanner::_syncDateWithCalendar() {
    const Value d = record().value(planner::Date);
    if (!d.isDate())
        return false;
    const auto minimum = service().minimumDateForDate(d.date(), HRLFixedOffsetZone(0));
    if (!minimum || !(*minimum > d.date()))
        return false;
    setRecordValue(planner::Date, *minimum);
    return true;
}

// --- Display options --------------------------------------------------------------------

void MeetingPlanner::toggle(QLatin1String key, QAction* item) {
    // The new value is the opposite of the stored one, and the item is set to it outright. Qt has
    // already flipped the mark of a clicked item, so flipping it again here would show the wrong
    // state.
    const bool value = !record().value(key).boolValue();
    if (item)
        item->setChecked(value);
    setRecordValue(key, value);
}

// This option and the next three change what the calculation puts into the cells, so a repaint
// alone would not show them.
void MeetingPlanner::onToggleWeekday() {
    toggle(field::ShowWeekday, itemWithAction(*m_showMenu, "onToggleWeekday"));
    _calculateMeetingPlannerInfo();
}

void MeetingPlanner::onToggleDateChange() {
    toggle(field::ShowDateChange, itemWithAction(*m_showMenu, "onToggleDateChange"));
    _calculateMeetingPlannerInfo();
}

void MeetingPlanner::onToggleUTCOffset() {
    toggle(field::ShowUTCOffset, itemWithAction(*m_showMenu, "onToggleUTCOffset"));
    _calculateMeetingPlannerInfo();
}

void MeetingPlanner::onToggleTimeZone() {
    toggle(field::ShowTimeZone, itemWithAction(*m_showMenu, "onToggleTimeZone"));
    _calculateMeetingPlannerInfo();
}

void MeetingPlanner::onToggleUTC() {
    toggle(field::ShowUTC, itemWithAction(*m_showMenu, "onToggleUTC"));
    // The member mirrors the stored flag. The column is added or removed before the recalculation,
    // so the cells are computed for the columns now shown. Without cities there is no column to
    // change, only the flag.
    m_showUTC = !m_showUTC;
    if (!cityIndexes().isEmpty()) {
        if (m_showUTC)
            _showUTC();
        else
            _hideUTC();
    }
    _calculateMeetingPlannerInfo();
}

void MeetingPlanner::onToggleDaylightSavingTime() {
    toggle(field::ShowDaylightSavingTime, itemWithAction(*m_showMenu, "onToggleDaylightSavingTime"));
    // The cells already know whether daylight saving time applies, and configureCell combines that
    // with this flag, so a repaint is enough.
    m_showDST = !m_showDST;
    m_table->viewport()->update();
}

void MeetingPlanner::onInterval(qint64 b) {
    const qint64 a = record().value(field::Interval).integerValue();
    // Picking the current interval changes nothing. A stored interval of zero or less also ends
    // here, with the record untouched.
    if (b == a || a <= 0)
        return;
    const QList<int> rows = m_table->selectedRowList();
    if (QAction* old = itemWithTag(*m_intervalMenu, a))
        old->setChecked(false);
    if (QAction* item = itemWithTag(*m_intervalMenu, b))
        item->setChecked(true);
    setRecordValue(field::Interval, b);
    // The selection is cleared so that the recalculation does not restore the old row numbers,
    // which now stand for other times: row 2 begins two hours after the base at 3600 seconds, but
    // half an hour after it at 900. The saved rows are converted and selected afterwards.
    m_table->clearRowSelection();
    _calculateMeetingPlannerInfo();
    if (!rows.isEmpty()) {
        const RowSpan span = rowsAfterIntervalChange(a, b, rows.first(), rows.last());
        m_table->selectRows(span.first, span.last);
        m_table->scrollTo(m_table->gridModel().index(span.first, 0));
    }
    // Runs last, because it multiplies the number of rows selected now by the interval stored now.
    _setMeetingDuration();
}

// The cells store colour codes rather than colours, so a new appearance needs new palettes, a
// repaint and new swatches, but no recalculation.
void MeetingPlanner::onApperance(qint64 appearance) {
    const qint64 old = record().value(field::Appearance).integerValue();
    if (appearance == old)
        return;
    if (QAction* item = itemWithTag(*m_appearanceMenu, old))
        item->setChecked(false);
    if (QAction* item = itemWithTag(*m_appearanceMenu, appearance))
        item->setChecked(true);
    setRecordValue(field::Appearance, appearance);
    buildPalettes();
    m_table->viewport()->update();
    _adjustLabels();
}

// --- Selection and duration ------------------------------------------------------------

void MeetingPlanner::onRowSelectionChanged() {
    _setMeetingDuration();
    updateSegments();
    // Removing a city acts on a column, so the button follows the column selection and not the
    // rows.
    m_removeCity->setEnabled(m_table->selectedColumn() >= 0);
}

void MeetingPlanner::_setMeetingDuration() {
    const QList<int> rows = m_table->selectedRowList();
    // One row is a moment without an end, as in the copied details, so no duration is shown. Three
    // rows of 1800 seconds make 5400, an hour and a half.
    if (rows.size() < 2) {
        m_meetingDuration->setText(QString());
        return;
    }
    m_meetingDuration->setText(
        meetingDurationString(double(rows.size()) * double(record().value(field::Interval).integerValue())));
}

void MeetingPlanner::_adjustWeekdays() {
    int32_t count = 0;
    const icu::UnicodeString* symbols = service().generalFormatter().getDateFormatSymbols()->getWeekdays(count);
    // ICU's weekdays run from index 1 (Sunday) to 7 (Saturday).
    const auto symbol = [&](int i) {
        // The caller counts from 0 for Sunday, so 1 is added for the ICU index: symbol(1) is
        // Monday and symbol(6) Saturday. The text is read with its length, since the buffer need
        // not end in a null character.
        return i + 1 < count ? QString(reinterpret_cast<const QChar*>(symbols[i + 1].getBuffer()), symbols[i + 1].length())
                             : QString();
    };
    m_mondayFriday->setText(formatText(QStringLiteral("%@-%@:"), {symbol(1), symbol(5)}));
    m_saturdaySunday->setText(formatText(QStringLiteral("%@-%@:"), {symbol(6), symbol(0)}));
}

void MeetingPlanner::_adjustStartHourMenus() {
    const icu::SimpleTimeZone utc = HRLFixedOffsetZone(0);
    // Formats each hour as a time on a fixed day in UTC, so no daylight saving change can shift
    // it: 18 reads as six in the evening in the user's own format. Only the texts change; the data
    // and the current choice remain.
    for (QComboBox* box : m_startHours)
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, service().stringForDateTimeFormat(
                                    Date::fromCivilUTC(2000, 1, 1, int(box->itemData(i).toLongLong())), utc, 0, false));
}

// --- Options sheet ----------------------------------------------------------------------

void MeetingPlanner::_setDateSample() {
    const qint64 style = m_dateFormat->currentData().toLongLong();
    // Shows the present date in the style chosen in the box, before that style is saved.
    m_dateSample->setText(formatText(L("Example"), {service().stringForDateDateFormat(now(), service().localTimeZone(), 0, style)}));
}

void MeetingPlanner::onDateFormat() { _setDateSample(); }

// Sets the controls of the sheet to the saved state, which is also how cancelled edits are undone.
// The hours come from m_hours and the rest from the record.
void MeetingPlanner::selectOptionControls() {
    const Dict r = record();
    selectTag(*m_startHours[0], m_hours.morning);
    selectTag(*m_startHours[1], m_hours.day);
    selectTag(*m_startHours[2], m_hours.evening);
    selectTag(*m_startHours[3], m_hours.night);
    // The box has two entries, so a stored number outside 0 and 1 is pulled into that range. An
    // index outside it would leave the box without a choice or unchanged.
    m_textFormat->setCurrentIndex(int(std::clamp<qint64>(r.value(key::CopyTextFormat).integerValue(), 0, 1)));
    m_layout->setCurrentIndex(int(std::clamp<qint64>(r.value(key::CopyLayout).integerValue(), 0, 1)));
    selectTag(*m_dateFormat, r.value(key::CopyDateFormat).integerValue());
    m_includeUTC->setChecked(r.value(field::CopyUTC).boolValue());
    m_includeTimeZone->setChecked(r.value(key::CopyTimeZone).boolValue());
    m_includeDST->setChecked(r.value(key::CopyDaylightSavingTime).boolValue());
}

void MeetingPlanner::_onOptions() {
    _setDateSample();
    // The sheet needs a window to hang from; without one it does not open. open() returns at once,
    // and the result arrives through onOptionsOK or onOptionsCancel.
    if (QWidget* w = mainWindow(); w && w != m_optionsSheet) {
        m_optionsSheet->setParent(w, Qt::Sheet);
        m_optionsSheet->open();
    }
}

void MeetingPlanner::onOptionsOK() {
    // The cached hours are renewed together with the record, because selectOptionControls reads
    // them from here the next time edits are undone.
    m_hours = {int(m_startHours[0]->currentData().toLongLong()), int(m_startHours[1]->currentData().toLongLong()),
               int(m_startHours[2]->currentData().toLongLong()), int(m_startHours[3]->currentData().toLongLong())};
    // One write for the ten values. The grid is recalculated after it, since the start hours
    // decide the colours of the cells.
    setRecordValues({{field::MorningStartHour, m_hours.morning},
                     {field::DayStartHour, m_hours.day},
                     {field::EveningStartHour, m_hours.evening},
                     {field::NightStartHour, m_hours.night},
                     {key::CopyTextFormat, qint64(m_textFormat->currentIndex())},
                     {key::CopyLayout, qint64(m_layout->currentIndex())},
                     {key::CopyDateFormat, m_dateFormat->currentData().toLongLong()},
                     {field::CopyUTC, m_includeUTC->isChecked()},
                     {key::CopyTimeZone, m_includeTimeZone->isChecked()},
                     {key::CopyDaylightSavingTime, m_includeDST->isChecked()}});
    _calculateMeetingPlannerInfo();
    closeSheet(*m_optionsSheet);
}

void MeetingPlanner::onOptionsCancel() {
    // Undoes the edits even when the sheet is not visible. Closing it as rejected runs the same
    // reset once more, which does no harm, as the saved values are the same.
    selectOptionControls();
    if (m_optionsSheet->isVisible())
        m_optionsSheet->done(QDialog::Rejected);
}

// --- Segments ---------------------------------------------------------------------------

void MeetingPlanner::onSegmentedControl1(int segment) {
    if (segment == 0)
        _onOptions();
    else if (segment == 1)
        _onCopy();
}

void MeetingPlanner::onSegmentedControl2(int segment) {
    if (segment == 0)
        _onCurrentDate();
}

// --- Notices ----------------------------------------------------------------------------

void MeetingPlanner::onDateTimePreferencesChanged() {
    // The new settings can bring another locale, calendar and time format. The labels and menu
    // texts are renewed even without a planned day. The date and the grid follow only when there
    // is one, in the same order as at the start.
    m_datePicker->setLocale(QLocale(QString::fromLatin1(service().currentLocale().getName())));
    _adjustWeekdays();
    _adjustStartHourMenus();
    _setDateSample();
    if (record().value(planner::Date).isDate()) {
        _syncDateWithCalendar();
        showPlannedDay();
        _calculateMeetingPlannerInfo();
    }
}

void MeetingPlanner::onDateTimeChanged() {
    showPlannedDay();
    // The waiting timer was set by the old clock, so it is replaced after the past marks have been
    // worked out from the new time. The cells depend on the planned day rather than on the present
    // moment and are not recalculated.
    _removeShowPastDatesTimer();
    _scheduleShowPastDatesTimer();
}

void MeetingPlanner::onWake() {
    // Slots may have begun during sleep, so the marks are worked out again from the present time
    // and the timer is set for what comes next.
    _removeShowPastDatesTimer();
    _scheduleShowPastDatesTimer();
}

} // namespace hrl
