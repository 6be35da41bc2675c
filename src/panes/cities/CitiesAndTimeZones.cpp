/*
 * Shows the stored cities and time zones in two tables and carries out the commands of their menus
 * and delete buttons. The records live in arrays in gPreferences; a deletion turns selected rows
 * into array positions, stores the shortened array, synchronises the table and then posts the
 * removed positions. It runs in two halves around a confirmation sheet, and members hold the
 * positions that must stay in between. Text typed in the editing sheets goes straight into the
 * edited record through controlTextDidChange. Cities imported while a sheet is up are reconciled
 * with the selection and the edited record.
 */
#include "panes/cities/CitiesAndTimeZones.h"

#include "panes/cities/LocationFormatter.h"
#include "panes/locations-table/LocationsTableState.h"
#include "panes/window/PaneWindowShell.h"

#include "controls/services-bar/FramedServicesBar.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/tables/VLFocusDrawer.h"
#include "model/ClockRecord.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// The field's key is also the name of the string table, so a City value is looked up among the
// city names only.
QString localized(const Dict& record, QLatin1String key) {
    return HRLLocationsNamesBundle().localizedString(record.value(key).string(), key);
}

// Whether a clock of that kind (city or zone) shows the location at `position`.
bool usedByClock(qint64 position, bool city) {
    // Without a clocks list no location counts as used, so nothing is held back from deletion.
    if (!gClocksList)
        return false;
    for (qsizetype i = 0; i < gClocksList->numClocks(); ++i) {
        const Dict& clock = gClocksList->clockAtIndex(i);
        // Cities and time zones are numbered separately: position 3 means a different location in
        // each list, so the kind must match as well as the index.
        if (HRLClockIsCity(clock) == city && clock.value(field::Index).integerValue() == position)
            return true;
    }
    return false;
}

// The action string is kept as the item's data, and validateMenuItem decides by it whether the
// item is enabled. A command that depends on the selection needs the same string there. The
// connection ends with the receiver.
QAction* addCommand(QMenu& menu, const char* titleKey, const char* action, QObject* receiver,
                    std::function<void()> slot) {
    QAction* item = menu.addAction(L(titleKey));
    item->setData(QString::fromLatin1(action));
    QObject::connect(item, &QAction::triggered, receiver, std::move(slot));
    return item;
}

} // namespace

// The view comes first, because setUpTable works on the tables, drawers and delete buttons that
// buildView creates.
CitiesAndTimeZones::CitiesAndTimeZones(PaneWindowShell& shell) : m_shell(shell) {
    buildView();
    // Set-up, in the order the tables expect: state, contents, controller; then reload.
    setUpTable(*m_citiesTable, m_citiesFocusDrawer, key::CitiesTable, key::Cities);
    setUpTable(*m_timeZonesTable, m_timeZonesFocusDrawer, key::TimeZonesTable, key::TimeZones);
    clearEditingState();
    m_limit2 = new LocationFormatter(2, this);
    m_limit3 = new LocationFormatter(3, this);
    buildTimeZoneSheet();
    // The callback captures this, so the destructor has to remove the observer.
    NotificationCenter::defaultCenter().addObserver(
        this, msg::CitiesImported, QString(msg::Object),
        [this](const Notification&) { onCitiesImported(); });
}

CitiesAndTimeZones::~CitiesAndTimeZones() {
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_tz.sheet;
    delete m_city.sheet;
    // The rule sheet goes before the panel. A QObject deleted first leaves its parent's list of
    // children, so this order holds whether or not the panel is the sheet's parent.
    delete m_rules.sheet;
    delete m_rules.panel;
}

void CitiesAndTimeZones::setUpTable(EmbeddedLocationsTableView& table, VLFocusDrawer* drawer,
                                    const QString& stateKey, const QString& contents) {
    table.setFocusDrawer(drawer);
    restoreLocationsTable(table, gPreferences->dictForKey(stateKey), contents, this);
    table.reloadData();
    // Called by hand so that the delete button matches the restored selection from the start.
    selectionChangedInTableView(table);
}

// Builds one table with its services bar and hands the parts back through the reference
// parameters, so that both halves of the pane share the same layout code. The parts belong to the
// returned widget's layout, and the caller puts that widget into the view.
QWidget* CitiesAndTimeZones::buildTableArea(EmbeddedLocationsTableView*& table,
                                            VLFocusDrawer*& drawer, QMenu*& add,
                                            VLServiceButton*& remove, QMenu*& actions,
                                            const QString& name, int nameWidth) {
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    drawer = new VLFocusDrawer;
    auto* ring = new QVBoxLayout(drawer);
    // Three pixels stay free to the left, above and to the right of the table, inside the drawer;
    // at the bottom the table meets the services bar.
    ring->setContentsMargins(3, 3, 3, 0);
    table = new EmbeddedLocationsTableView;
    table->setObjectName(name);
    // The name column takes most of the room; the other fills the rest.
    table->horizontalHeader()->resizeSection(0, nameWidth);
    ring->addWidget(table);
    column->addWidget(drawer, 1);

    const FramedServicesBar bar = makeFramedServicesBar();
    add = bar.addMenu;
    remove = bar.removeButton;
    actions = bar.actionMenu;
    column->addLayout(servicesBarRow(bar.bar, 3));
    // Items are validated each time a menu is about to open, so a change of selection needn't
    // update them.
    for (QMenu* menu : {add, actions})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* item : menu->actions())
                item->setEnabled(validateMenuItem(item));
        });
    return area;
}

void CitiesAndTimeZones::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("CitiesAndTimeZones"));
    view->resize(760, 520);
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    // The stretch factors share the width 3 to 2. At 760 pixels, margins and spacing take 42,
    // which leaves 718: about 431 for the cities and 287 for the time zones, as far as the minimum
    // sizes allow.
    row->addWidget(buildTableArea(m_citiesTable, m_citiesFocusDrawer, m_addCityMenu, m_deleteCity,
                                  m_cityActionsMenu, QStringLiteral("citiesTable"), 200),
                   3);
    row->addWidget(buildTableArea(m_timeZonesTable, m_timeZonesFocusDrawer, m_addTimeZoneMenu,
                                  m_deleteTimeZone, m_timeZoneActionsMenu,
                                  QStringLiteral("timeZonesTable"), 170),
                   2);
    addCommand(*m_addCityMenu, "NewCityMenu", "onNewCity", this, [this] { onNewCity(); });
    addCommand(*m_cityActionsMenu, "EditCityMenu", "onEditCity", this, [this] { onEditCity(); });
    addCommand(*m_cityActionsMenu, "DuplicateCityMenu", "onDuplicateCity", this,
               [this] { onDuplicateCity(); });
    m_cityActionsMenu->addSeparator();
    addCommand(*m_cityActionsMenu, "ShowWeatherMenu", "onShowWeather", this,
               [this] { onShowWeather(); });
    addCommand(*m_addTimeZoneMenu, "NewTimeZoneMenu", "onNewTimeZone", this,
               [this] { onNewTimeZone(); });
    addCommand(*m_timeZoneActionsMenu, "EditTimeZoneMenu", "onEditTimeZone", this,
               [this] { onEditTimeZone(); });
    addCommand(*m_timeZoneActionsMenu, "DuplicateTimeZoneMenu", "onDuplicateTimeZone", this,
               [this] { onDuplicateTimeZone(); });
    connect(m_deleteCity, &QPushButton::clicked, this, [this] { onDeleteCity(); });
    connect(m_deleteTimeZone, &QPushButton::clicked, this, [this] { onDeleteTimeZone(); });
    setView(view);
    setViewInitialFirstResponder(m_citiesTable);
}

void CitiesAndTimeZones::initPane() {
    m_citiesTable->adjustColumns();
    m_timeZonesTable->adjustColumns();
}

// Null until the pane has a view. While the view has no parent, window() is the view itself.
QWidget* CitiesAndTimeZones::mainWindow() const {
    return view() ? view()->window() : nullptr;
}

// The callback gets the number of the pressed button, counted in the order of the list: the delete
// sheets put Delete first and test for 0.
void CitiesAndTimeZones::alertSheet(const QString& title, const QString& message,
                                    const QStringList& buttons, std::function<void(int)> done) {
    alertPresenter().beginSheet(mainWindow(), Alert{title, message, buttons}, std::move(done));
}

void CitiesAndTimeZones::clearEditingState() {
    m_editedRecord.reset();
    // An index of -1 marks a record that has no place in the list yet; onCitiesImported renumbers
    // only such a record.
    m_editedIndex = -1;
    m_coordinates.reset();
    m_openedCoordinates.clear();
    m_openedInfo.clear();
    m_storedCity.reset();
    m_storedCountry.reset();
    m_storedSTZ.reset();
    m_storedDTZ.reset();
    m_storedTimeZone.reset();
    m_storedAbbreviation.reset();
    // The rule sheet's state is its own: it may be open on the rules panel while a city or
    // zone command starts.
    m_checkStandardAbbreviation = m_checkDaylightAbbreviation = m_checkTimeZoneType = false;
    m_usedLocations.reset();
    m_utcIndex.reset();
    m_bmtIndex.reset();
    m_preservedSelection.reset();
}

// Rows are places in the table, positions are indexes into the stored array. Clocks, the meeting
// planner and the deletion messages all work with positions, so rows are converted before anything
// is compared or kept.
QList<qint64> CitiesAndTimeZones::selectedPositions(const LocationsTableView& table) const {
    QList<qint64> positions;
    for (int row : table.selectedRowList())
        positions << table.indexForLocationInRow(row);
    return positions;
}

// Positions without a row are passed over. When none is left the selection becomes empty and the
// table doesn't scroll.
void CitiesAndTimeZones::selectPositions(LocationsTableView& table, const QList<qint64>& positions,
                                         bool scrollToFirst) {
    QList<int> rows;
    for (qint64 p : positions)
        if (const int row = table.rowForLocationAtIndex(p); row >= 0)
            rows << row;
    // Sorting makes the ends of the list the topmost and bottommost rows. Positions 7 and 2 shown
    // in rows 4 and 1 become 1, 4, and the table scrolls to row 1 or row 4 depending on
    // scrollToFirst.
    std::sort(rows.begin(), rows.end());
    table.selectRows(rows);
    if (!rows.isEmpty())
        table.scrollTo(table.model()->index(scrollToFirst ? rows.first() : rows.last(), 0));
}

// The country is tested in its stored form, before localization; without one the name stands
// alone.
QString CitiesAndTimeZones::cityDisplayName(const Dict& city) const {
    const QString name = localized(city, field::City);
    if (city.value(field::Country).string().isEmpty())
        return name;
    return formatText(L("CityCountry"), {name, localized(city, field::Country)});
}

QString CitiesAndTimeZones::timeZoneDisplayName(const Dict& zone) const {
    const QString abbreviation = localized(zone, field::Abbreviation);
    if (zone.value(field::TimeZone).string().isEmpty())
        return abbreviation;
    return formatText(L("TimeZoneAbbreviation"), {localized(zone, field::TimeZone), abbreviation});
}

// A zone without the user flag is built in: deletion keeps it, and the edit command is disabled
// for it.
bool CitiesAndTimeZones::zoneIsUser(const Dict& zone) const {
    return timeZoneInfo(zone.value(field::Info).data()).user != 0;
}

void CitiesAndTimeZones::onShowWeather() {
    const QList<qint64> positions = selectedPositions(*m_citiesTable);
    if (!positions.isEmpty())
        m_shell.showWeatherForCities(positions);
}

// First half of a deletion: sorts the selected cities and asks. A city shown by a clock stays; one
// in the meeting planner may go, but changes the wording of the question. Nothing is removed
// before _deleteCityAlertDidDismiss.
void CitiesAndTimeZones::onDeleteCity() {
    const QList<int> rows = m_citiesTable->selectedRowList();
    if (rows.isEmpty())
        return;
    // Only the first stored planner is consulted.
    const Array planners = gPreferences->arrayForKey(key::MeetingPlanners);
    QList<qint64> plannerCities;
    for (const Value& v : planners.value(0).dict().value(field::CityIndexes).array())
        plannerCities << v.integerValue();
    // Both lists are set even while empty. A set m_usedLocations tells the second half that a
    // deletion is pending, and a set m_preservedSelection tells onCitiesImported to bring back
    // this selection instead of selecting the imported cities.
    m_usedLocations = QList<qint64>{};
    m_preservedSelection = QList<qint64>{};
    QList<qint64> inPlanner;
    for (int row : rows) {
        const qint64 p = m_citiesTable->indexForLocationInRow(row);
        if (usedByClock(p, true))
            *m_usedLocations << p;
        if (plannerCities.contains(p))
            inPlanner << p;
        *m_preservedSelection << p;
    }
    const qsizetype n = rows.size();
    const Dict first = m_citiesTable->locations().at(rows.first()).dict();
    // Every selected city is in use, so there is nothing to confirm and the sheet just gives the
    // reason. The selection stays preserved until it closes, in case an import arrives meanwhile.
    if (n == m_usedLocations->size()) {
        const QString message = n == 1 ? formatText(L("CantDeleteCity"), {cityDisplayName(first)})
                                       : L("CantDeleteCities");
        m_usedLocations.reset();
        alertSheet(message, {}, {L("OK")}, [this](int) { m_preservedSelection.reset(); });
        return;
    }
    QString title;
    if (n == 1) {
        title = formatText(L(inPlanner.isEmpty() ? "WantToDeleteCity1" : "WantToDeleteCity2"),
                           {cityDisplayName(first)});
    } else if (!m_usedLocations->isEmpty()) {
        // Cities that stay anyway must not affect the wording. With 2, 5 and 8 selected and only 2
        // both on a clock and in the planner, the list becomes empty and the first title is used.
        inPlanner.removeIf([this](qint64 p) { return m_usedLocations->contains(p); });
        title = L(inPlanner.isEmpty() ? "WantToDeleteCities1" : "WantToDeleteCities2");
    } else {
        // The third title is for a selection wholly in the planner, the second for one partly in
        // it, the first for one with no planner city.
        title = L(inPlanner.size() == n ? "WantToDeleteCities3"
                  : inPlanner.isEmpty() ? "WantToDeleteCities1"
                                        : "WantToDeleteCities2");
    }
    alertSheet(title, L("CantUndo"), {L("Delete"), L("Cancel")},
               [this](int button) { _deleteCityAlertDidDismiss(button == 0); });
}

// Selects one row near the gap. The list must not be empty and must begin with the highest removed
// row, and the table must still have a row; the callers check for both.
void CitiesAndTimeZones::selectAfterDeletion(LocationsTableView& table,
                                             const QList<int>& removedRows, bool lastWasSelected) {
    const int count = table.model()->rowCount();
    // With rows 2, 4 and 5 removed from ten, the list starts with 5 and the result is 5 - 3 + 1 =
    // 3, where the old row 6 now stands. The limit of count - 1 covers a gap at the end.
    const int row = lastWasSelected
                        ? count - 1
                        : std::min(removedRows.first() - int(removedRows.size()) + 1, count - 1);
    table.selectRows({row});
    table.scrollTo(table.model()->index(row, 0));
}

// Clearing the selection can disable the focused button, and Qt then moves the focus on. It goes
// back when the button is enabled again; otherwise it is taken from whichever widget received it.
void CitiesAndTimeZones::restoreDeleteButtonFocus(VLServiceButton& button, bool wasFocused) {
    if (!wasFocused)
        return;
    if (button.isEnabled())
        button.setFocus();
    else if (QWidget* w = button.window(); w && w->focusWidget())
        w->focusWidget()->clearFocus();
}

// Second half of a city deletion. It reads the selection anew and leaves out the positions found
// in use before the sheet opened. Cancelling, or having no pending deletion, only clears the kept
// state.
void CitiesAndTimeZones::_deleteCityAlertDidDismiss(bool confirmed) {
    if (!confirmed || !m_usedLocations) {
        m_usedLocations.reset();
        m_preservedSelection.reset();
        return;
    }
    LocationsTableView& table = *m_citiesTable;
    Array cities = gPreferences->locationsForKey(key::Cities);
    const bool buttonFocused = m_deleteCity->hasFocus();
    const QList<int> selected = table.selectedRowList();
    QList<int> rows;
    QList<qint64> deleted;
    for (int row : selected) {
        const qint64 p = table.indexForLocationInRow(row);
        if (p >= 0 && !m_usedLocations->contains(p)) {
            // Prepending turns the table's ascending rows around, so the highest comes first, as
            // selectAfterDeletion needs it.
            rows.prepend(row);
            deleted << p;
        }
    }
    std::sort(deleted.begin(), deleted.end(), std::greater<>());
    QList<qint64>& used = *m_usedLocations;
    // The count is copied because the reference points into m_usedLocations, which is reset before
    // the closing message is chosen.
    const qsizetype u = used.size();
    QString keptName;
    bool lastSelected = false;
    // The name is read now for the same reason: the position is gone by the time the message is
    // written.
    if (u == 1 && used.first() < cities.size())
        keptName = cityDisplayName(cities.at(used.first()).dict());
    // This has to be asked before the table synchronises, while the row count still includes the
    // rows to be deleted.
    if (u == 0)
        lastSelected = selected.contains(table.model()->rowCount() - 1);
    // Positions run from high to low, so a removal doesn't shift those still to come. Kept
    // positions above a removed one move down: with 6 and 2 deleted, a used 4 stays 4 after the
    // first step and becomes 3 after the second.
    for (qint64 d : deleted) {
        cities.removeAt(d);
        for (qint64& p : used)
            if (p > d)
                --p;
    }
    // The shortened array is stored before the table synchronises and before observers hear of the
    // deletion, so both find the new list.
    gPreferences->setArray(key::Cities, cities);
    table.synchronizeLocations();
    table.clearSelection();
    // The selection to preserve is now the one made below, in the new numbering; the old positions
    // no longer fit the array.
    m_preservedSelection = QList<qint64>{};
    if (table.model()->rowCount() > 0) {
        if (u == 0 && !rows.isEmpty()) {
            selectAfterDeletion(table, rows, lastSelected);
            *m_preservedSelection << table.indexForLocationInRow(
                table.selectedRowList().value(0, -1));
        } else if (u > 0) {
            selectPositions(table, used, false);
            *m_preservedSelection << used;
        }
    }
    restoreDeleteButtonFocus(*m_deleteCity, buttonFocused);
    // The positions sent are those from before the deletion, highest first, so observers have to
    // apply them to the old numbering.
    Array positions;
    for (qint64 d : deleted)
        positions << Value(d);
    NotificationCenter::defaultCenter().post(msg::CitiesDeleted, QString(msg::Object),
                                             Dict{{msg::DeletedLocationsKey, positions}});
    m_usedLocations.reset();
    if (u > 0) {
        const QString title =
            u == 1 ? formatText(L("CouldntDeleteCity"), {keptName}) : L("CouldntDeleteCities");
        // Some cities were kept: they are selected in the table, and that selection is preserved
        // until this sheet closes.
        alertSheet(title, {}, {L("OK")}, [this](int) { m_preservedSelection.reset(); });
    } else {
        m_preservedSelection.reset();
    }
}

// First half of a time zone deletion. Besides the zones used by clocks, it sets apart the built-in
// ones, which can't be deleted, and remembers their positions for the second half.
void CitiesAndTimeZones::onDeleteTimeZone() {
    const QList<int> rows = m_timeZonesTable->selectedRowList();
    if (rows.isEmpty())
        return;
    m_usedLocations = QList<qint64>{};
    m_utcIndex.reset();
    m_bmtIndex.reset();
    for (int row : rows) {
        const qint64 p = m_timeZonesTable->indexForLocationInRow(row);
        const Dict zone = m_timeZonesTable->locations().at(row).dict();
        // The built-in test comes first, so a built-in zone that a clock also shows is counted
        // once. The beats flag decides which of the two indexes takes the position.
        if (!zoneIsUser(zone)) {
            (timeZoneInfo(zone.value(field::Info).data()).beats ? m_bmtIndex : m_utcIndex) = p;
        } else if (usedByClock(p, false)) {
            *m_usedLocations << p;
        }
    }
    const qsizetype n = rows.size();
    const qsizetype kept = m_usedLocations->size() + (m_utcIndex ? 1 : 0) + (m_bmtIndex ? 1 : 0);
    // Nothing can be deleted. The message has up to two parts, the built-in zones first and then
    // those on clocks.
    if (n == kept) {
        QString message = m_utcIndex && m_bmtIndex ? L("CantDeleteUTCandBMT")
                          : m_bmtIndex             ? L("CantDeleteBMT")
                          : m_utcIndex             ? L("CantDeleteUTC")
                                                   : QString();
        // This part expects at least one zone on a clock. The delete button and
        // deleteLocationInTableView ensure it by asking for a selected user zone: if nothing can
        // go, that zone is in use.
        if (m_usedLocations->size() == 1) {
            const Array zones = gPreferences->locationsForKey(key::TimeZones);
            message +=
                formatText(L("CantDeleteTimeZone"),
                           {timeZoneDisplayName(zones.value(m_usedLocations->first()).dict())});
        } else {
            message +=
                L(m_utcIndex || m_bmtIndex ? "CantDeleteOtherTimeZones" : "CantDeleteTimeZones");
        }
        alertSheet(message, {}, {L("OK")});
        m_usedLocations.reset();
        m_utcIndex.reset();
        m_bmtIndex.reset();
        return;
    }
    const QString title =
        n == 1 ? formatText(
                     L("WantToDeleteTimeZone"),
                     {timeZoneDisplayName(m_timeZonesTable->locations().at(rows.first()).dict())})
               : L("WantToDeleteTimeZones");
    alertSheet(title, L("CantUndo"), {L("Delete"), L("Cancel")},
               [this](int button) { _deleteTimeZoneAlertDidDismiss(button == 0); });
}

// Second half of a time zone deletion, built like the one for cities, except that the built-in
// positions have to be kept and renumbered too.
void CitiesAndTimeZones::_deleteTimeZoneAlertDidDismiss(bool confirmed) {
    auto release = [this] {
        m_usedLocations.reset();
        m_utcIndex.reset();
        m_bmtIndex.reset();
    };
    if (!confirmed || !m_usedLocations) {
        release();
        return;
    }
    LocationsTableView& table = *m_timeZonesTable;
    Array zones = gPreferences->locationsForKey(key::TimeZones);
    const bool buttonFocused = m_deleteTimeZone->hasFocus();
    const QList<int> selected = table.selectedRowList();
    QList<qint64>& used = *m_usedLocations;
    QList<int> rows;
    QList<qint64> deleted;
    for (int row : selected) {
        const qint64 p = table.indexForLocationInRow(row);
        // An absent built-in index reads as -1, which no position that passed the first test can
        // equal.
        if (p >= 0 && p != m_utcIndex.value_or(-1) && p != m_bmtIndex.value_or(-1) &&
            !used.contains(p)) {
            rows.prepend(row);
            deleted << p;
        }
    }
    std::sort(deleted.begin(), deleted.end(), std::greater<>());
    // Counts everything that stays. Zero means the whole selection goes, and only then is a
    // neighbouring row selected afterwards.
    const qsizetype f = used.size() + (m_utcIndex ? 1 : 0) + (m_bmtIndex ? 1 : 0);
    QString usedName;
    bool lastSelected = false;
    // The name is taken while the position still fits the unchanged array.
    if (used.size() == 1)
        usedName = timeZoneDisplayName(zones.value(used.first()).dict());
    if (f == 0)
        lastSelected = selected.contains(table.model()->rowCount() - 1);
    for (qint64 d : deleted) {
        zones.removeAt(d);
        for (qint64& p : used)
            if (p > d)
                --p;
        // Built-in positions shift like the used ones: with UTC at 5, deleting position 3 brings
        // it to 4. Without this the wrong rows would be selected below.
        for (std::optional<qint64>* builtIn : {&m_utcIndex, &m_bmtIndex})
            if (*builtIn && **builtIn > d)
                --**builtIn;
    }
    gPreferences->setArray(key::TimeZones, zones);
    table.synchronizeLocations();
    table.clearSelection();
    if (table.model()->rowCount() > 0) {
        if (f == 0 && !rows.isEmpty()) {
            selectAfterDeletion(table, rows, lastSelected);
        } else if (f > 0) {
            // What couldn't be deleted is selected again, so the table shows the zones the message
            // speaks of.
            QList<qint64> kept = used;
            for (const auto& builtIn : {m_bmtIndex, m_utcIndex})
                if (builtIn)
                    kept << *builtIn;
            selectPositions(table, kept, false);
        }
    }
    restoreDeleteButtonFocus(*m_deleteTimeZone, buttonFocused);
    Array positions;
    for (qint64 d : deleted)
        positions << Value(d);
    NotificationCenter::defaultCenter().post(msg::TimeZonesDeleted, QString(msg::Object),
                                             Dict{{msg::DeletedLocationsKey, positions}});
    if (f > 0) {
        QString message = m_utcIndex && m_bmtIndex ? L("CouldntDeleteUTCandBMT")
                          : m_bmtIndex             ? L("CouldntDeleteBMT")
                          : m_utcIndex             ? L("CouldntDeleteUTC")
                                                   : QString();
        if (used.size() == 1)
            message += formatText(L("CouldntDeleteTimeZone"), {usedName});
        else if (used.size() > 1)
            message += L(m_utcIndex || m_bmtIndex ? "CouldntDeleteOtherTimeZones"
                                                  : "CouldntDeleteTimeZones");
        // Trailing line feeds are dropped, so that a first part ending in a break doesn't leave an
        // empty line when no second part follows.
        while (message.endsWith(QChar(10)))
            message.chop(1);
        alertSheet(message, {}, {L("OK")});
    }
    // Released last, because the message above still reads the used list and both built-in
    // indexes.
    release();
}

// Any selected city enables its delete button, even one on a clock, since onDeleteCity then
// explains the refusal. For time zones at least one user zone must be selected. Other tables are
// ignored.
void CitiesAndTimeZones::selectionChangedInTableView(LocationsTableView& table) {
    if (&table == m_citiesTable) {
        m_deleteCity->setEnabled(!table.selectedRowList().isEmpty());
        return;
    }
    if (&table != m_timeZonesTable)
        return;
    bool any = false;
    for (int row : table.selectedRowList())
        any = any || zoneIsUser(table.locations().at(row).dict());
    m_deleteTimeZone->setEnabled(any);
}

// Returns true when a deletion was started, even if it ends in a refusal. One user zone in the
// selection is enough; onDeleteTimeZone sorts out the others.
bool CitiesAndTimeZones::deleteLocationInTableView(LocationsTableView& table) {
    if (&table == m_citiesTable && !table.selectedRowList().isEmpty()) {
        onDeleteCity();
        return true;
    }
    if (&table == m_timeZonesTable) {
        for (int row : table.selectedRowList())
            if (zoneIsUser(table.locations().at(row).dict())) {
                onDeleteTimeZone();
                return true;
            }
    }
    return false;
}

void CitiesAndTimeZones::doubleClickedRow(int, LocationsTableView& table) {
    if (&table == m_citiesTable)
        onEditCity();
    else if (&table == m_timeZonesTable)
        onEditTimeZone();
}

// Uses the same keys that the constructor gives to setUpTable, so the saved state is the one
// restored there.
void CitiesAndTimeZones::saveLocationsTable(LocationsTableView& table) {
    gPreferences->setDict(&table == m_citiesTable ? key::CitiesTable : key::TimeZonesTable,
                          locationsTableState(table, false));
}

// Looks at the action string set by addCommand and at the current selections, never at the title,
// which is localized.
bool CitiesAndTimeZones::validateMenuItem(QAction* item) const {
    const QString action = item ? item->data().toString() : QString();
    const QList<int> cities = m_citiesTable->selectedRowList();
    const QList<int> zones = m_timeZonesTable->selectedRowList();
    // Has a value only when exactly one zone is selected, so the tests below fail both for none
    // and for several.
    auto onlyZone = [&]() -> std::optional<TimeZoneInfo> {
        if (zones.size() != 1)
            return std::nullopt;
        return timeZoneInfo(
            m_timeZonesTable->locations().at(zones.first()).dict().value(field::Info).data());
    };
    if (action == QLatin1String("onEditCity") || action == QLatin1String("onDuplicateCity"))
        return cities.size() == 1;
    if (action == QLatin1String("onEditRule") || action == QLatin1String("onDuplicateRule"))
        return selectedRuleRows().size() == 1;
    if (action == QLatin1String("onShowWeather"))
        return !cities.isEmpty();
    if (action == QLatin1String("onEditTimeZone"))
        return onlyZone() && onlyZone()->user;
    // Unlike editing, duplicating is open to a built-in zone, except the beats one.
    if (action == QLatin1String("onDuplicateTimeZone"))
        return onlyZone() && !onlyZone()->beats;
    // Everything else, such as the commands for new locations, needs no selection; an item without
    // an action string also ends here.
    return true;
}

// Called for the text fields of the city, time zone and rule sheets. The field's tag property
// selects what is stored; a field without one reads as 0 and changes nothing. The record is
// updated with each change, so it holds unfinished input as well.
void CitiesAndTimeZones::controlTextDidChange(QLineEdit& field) {
    const int tag = field.property("tag").toInt();
    const QString text = field.text();
    const Bundle& names = HRLLocationsNamesBundle();
    // The stored (unlocalized) value comes back when the text is exactly its localized form.
    auto storeName = [&](std::optional<Dict>& record, QLatin1String key,
                         const std::optional<QString>& copy, QLatin1String table) {
        // If the stored name is Munich and is shown as München, leaving or retyping München stores
        // Munich again, so the name stays translatable. Any other text is stored as typed. Without
        // a record nothing happens.
        if (record)
            record->insert(key, copy && text == names.localizedString(*copy, table) ? *copy : text);
    };
    auto storeNumber = [&](const char* key) {
        if (!m_coordinates)
            return;
        // The validator doubles as the parser. Without a LocationFormatter the text goes through
        // toInt, which gives 0 for an empty or unreadable field.
        const auto* formatter = qobject_cast<const LocationFormatter*>(field.validator());
        m_coordinates->insert(QString::fromLatin1(key),
                              formatter ? formatter->integerValue(text) : text.toInt());
    };
    // The name is required: the OK button is disabled while the text is empty or only spaces.
    auto enable = [&](QPushButton* button) {
        if (button)
            button->setEnabled(!text.trimmed().isEmpty());
    };
    // DST counts as used both with a rule that observes it and with the all-year setting.
    auto usesDST = [this] {
        return m_editedRecord &&
               (dstInfo(m_editedRecord->value(field::DSTInfo).data()).observes ||
                HRLBoolValue(m_editedRecord->value(QStringLiteral("DSTAllYearRound"))));
    };
    switch (tag) {
    case 1:
        storeName(m_editedRecord, field::City, m_storedCity, field::City);
        enable(m_city.ok);
        break;
    case 2:
        storeName(m_editedRecord, field::Country, m_storedCountry, field::Country);
        break;
    case 3:
        if (m_editedRecord)
            m_editedRecord->insert(field::Station, text);
        break;
    case 4:
        storeNumber("LatitudeDegrees");
        break;
    case 5:
        storeNumber("LatitudeMinutes");
        break;
    // Two fields can write the same coordinate: tags 14 and 15 share their keys with 6 and 7.
    case 6:
    case 14:
        storeNumber("LongitudeDegrees");
        break;
    case 7:
    case 15:
        storeNumber("LongitudeMinutes");
        break;
    case 8:
    case 9:
        storeNumber(tag == 8 ? "UTCOffsetHours" : "UTCOffsetMinutes");
        // A new offset changes both reference texts. Only the first pointer is tested, so the two
        // must be created together.
        if (m_city.standardReference) {
            _setGmtDeltaForLocation(*m_city.standardReference);
            _setGmtDeltaForLocation(*m_city.daylightReference);
        }
        // The abbreviation entered for the old offset may not suit the new one, so it is marked
        // for checking; the daylight one only when the city uses DST.
        m_checkStandardAbbreviation = true;
        if (usesDST())
            m_checkDaylightAbbreviation = true;
        break;
    case 10:
        storeName(m_editedRecord, field::STZ, m_storedSTZ, field::Abbreviation);
        m_checkStandardAbbreviation = true;
        break;
    case 11:
        storeName(m_editedRecord, field::DTZ, m_storedDTZ, field::Abbreviation);
        m_checkDaylightAbbreviation = true;
        break;
    case 12:
        storeName(m_editedRecord, field::TimeZone, m_storedTimeZone, field::TimeZone);
        m_checkTimeZoneType = true;
        break;
    case 13:
        storeName(m_editedRecord, field::Abbreviation, m_storedAbbreviation, field::Abbreviation);
        enable(m_tz.ok);
        break;
    case 16:
        storeNumber("UTCOffsetHours");
        break;
    case 17:
        storeNumber("UTCOffsetMinutes");
        break;
    // The rule has its own record, so typing here leaves an open city or time zone record alone.
    case 18:
        storeName(m_editedRule, field::Name, m_storedRuleName, QLatin1String("DSTRule"));
        enable(m_rules.ok);
        break;
    default:
        break;
    }
}

// Brings the table up to date after an import. What gets selected depends on whether a city is
// being edited, a city deletion is pending, or neither.
void CitiesAndTimeZones::onCitiesImported() {
    LocationsTableView& table = *m_citiesTable;
    // The record may belong to the time zone sheet, so the City field tells whether it is a city.
    const bool sheetHoldsCity = m_editedRecord && m_editedRecord->contains(field::City);
    if (!sheetHoldsCity) {
        if (m_preservedSelection) {
            table.synchronizeLocations();
            if (!m_preservedSelection->isEmpty())
                selectPositions(table, *m_preservedSelection, true);
        } else {
            // The row count is taken before synchronising, as imported cities are expected at the
            // end of the array: with 10 before and 13 after, positions 10, 11 and 12 are selected.
            const int before = table.model()->rowCount();
            table.synchronizeLocations();
            QList<qint64> imported;
            for (qint64 p = before; p < table.model()->rowCount(); ++p)
                imported << p;
            selectPositions(table, imported, true);
        }
        return;
    }
    table.synchronizeLocations();
    if (m_preservedSelection && !m_preservedSelection->isEmpty())
        selectPositions(table, *m_preservedSelection, true);
    // An unsaved city got its index before the import, which may have taken it since, so the first
    // free one is fetched again. A city already in the list keeps its own.
    if (m_editedIndex == -1)
        m_editedRecord->insert(field::Index,
                               HRLFirstFreeIndex(gPreferences->locationsForKey(key::Cities)));
}

} // namespace hrl
