// The planner's city columns, the city sheet, the favourites and the add-city menu, and
// what happens to them when cities are added, edited or deleted elsewhere.
#include "panes/meeting-planner/MeetingPlanner.h"

#include "panes/locations-table/LocationsTableState.h"
#include "panes/locations-table/LocationsTableView.h"
#include "panes/meeting-planner/MeetingPlannerColumns.h"
#include "panes/meeting-planner/MeetingPlannerTableView.h"

#include "controls/DefaultButton.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/tables/VLTableView.h"
#include "model/ClockRecord.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace hrl {

namespace {

QString L(const char* key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

// Makes the sheet a child of the window, which then owns it, and opens it without blocking; the
// result comes later through the buttons. With no window nothing opens, and a sheet is never made
// its own parent.
void openSheet(QDialog& sheet, QWidget* window) {
    if (window && window != &sheet) {
        sheet.setParent(window, Qt::Sheet);
        sheet.open();
    }
}

} // namespace

// --- Sheets -----------------------------------------------------------------------------

void MeetingPlanner::buildCitySheet() {
    // The sheet starts without a parent and gets one in openSheet.
    m_citySheet = new QDialog;
    m_citySheet->setObjectName(QStringLiteral("meetingLocationsSheet"));
    m_citySheet->setWindowTitle(L("ChooseCity"));
    m_citySheet->resize(420, 360);
    auto* column = new QVBoxLayout(m_citySheet);
    m_cityTable = new LocationsTableView;
    m_cityTable->setObjectName(QStringLiteral("meetingLocationsTable"));
    column->addWidget(m_cityTable, 1);
    auto* row = new QHBoxLayout;
    m_addToFavorites = new QPushButton(L("AddToFavorites"));
    row->addWidget(m_addToFavorites);
    row->addStretch(1);
    auto* cancel = new QPushButton(L("Cancel"));
    m_ok = new QPushButton(L("OK"));
    row->addWidget(cancel);
    row->addWidget(m_ok);
    column->addLayout(row);
    makeDefaultButton(*m_citySheet, *m_ok);
    connect(m_addToFavorites, &QPushButton::clicked, this, [this] { onAddToFavorites(true); });
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { onOK(); });
    // Escape and the close box reject the dialog without going through onCancel, so the pending
    // add or change is dropped here too.
    connect(m_citySheet, &QDialog::rejected, this, [this] { m_currentCityIndex.reset(); });
}

void MeetingPlanner::buildFavoritesSheet() {
    m_favoritesSheet = new QDialog;
    m_favoritesSheet->setObjectName(QStringLiteral("favoritesSheet"));
    m_favoritesSheet->setWindowTitle(L("Favorites"));
    m_favoritesSheet->resize(300, 320);
    auto* column = new QVBoxLayout(m_favoritesSheet);
    m_favoritesTable = new VLTableView;
    m_favoritesTable->setObjectName(QStringLiteral("favoritesTable"));
    m_favoritesModel = new QStringListModel(m_favoritesTable);
    m_favoritesTable->setModel(m_favoritesModel);
    // Selections here stay one run as in the grid.
    m_favoritesTable->setSelectionModel(new MeetingPlannerSelectionModel(m_favoritesModel, m_favoritesTable));
    m_favoritesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_favoritesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_favoritesTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_favoritesTable->horizontalHeader()->hide();
    m_favoritesTable->horizontalHeader()->setStretchLastSection(true);
    m_favoritesTable->verticalHeader()->hide();
    m_favoritesTable->setShowGrid(false);
    // Delete and typed text in this table arrive at deleteRowInTable and selectString, which the
    // grid shares; they tell the tables apart by address.
    m_favoritesTable->setDelegate(this);
    column->addWidget(m_favoritesTable, 1);
    auto* row = new QHBoxLayout;
    m_removeFromFavorites = new QPushButton(L("RemoveFromFavorites"));
    m_removeFromFavorites->setEnabled(false);
    row->addWidget(m_removeFromFavorites);
    row->addStretch(1);
    auto* done = new QPushButton(L("Done"));
    row->addWidget(done);
    column->addLayout(row);
    makeDefaultButton(*m_favoritesSheet, *done);
    connect(m_removeFromFavorites, &QPushButton::clicked, this, [this] { onRemoveFromFavorites(true); });
    connect(done, &QPushButton::clicked, this, [this] { onDone(); });
    // Connected after setSelectionModel, since a connection to the model it replaced would never
    // fire for the new one.
    connect(m_favoritesTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { onFavoritesSelectionChanged(); });
}

// The buttons are set by hand at the end, so they match the selection left by the restored and
// reloaded table.
void MeetingPlanner::restoreCitySheet() {
    const Dict state = gPreferences->dictForKey(key::MeetingLocationsTable);
    restoreLocationsTable(*m_cityTable, state, QString(key::Cities), this);
    m_cityTable->reloadData();
    m_cityTable->adjustColumns();
    selectionChangedInTableView(*m_cityTable);
}

// Stored under the key that restoreCitySheet reads.
void MeetingPlanner::saveLocationsTable(LocationsTableView& table) {
    Dict state = locationsTableState(table, false);
    gPreferences->setDict(key::MeetingLocationsTable, state);
}

void MeetingPlanner::selectionChangedInTableView(LocationsTableView& table) {
    // Both buttons act on a single city, so no row or several rows disable them.
    const bool one = table.selectedRowList().size() == 1;
    m_addToFavorites->setEnabled(one);
    m_ok->setEnabled(one);
}

void MeetingPlanner::doubleClickedRow(int row, LocationsTableView& table) {
    // A double-click outside the rows gives a negative row. Otherwise it works as OK, for adding
    // and changing alike.
    if (row >= 0 && table.selectedRowList().size() == 1)
        onOK();
}

void MeetingPlanner::onAddCity() {
    // The value -1 means that OK adds a city; a position from 0 up means that it replaces that
    // one, and no value means that nothing is pending.
    m_currentCityIndex = -1;
    if (m_cityTable->model()->rowCount() > 0) {
        m_cityTable->selectRows({0});
        m_cityTable->scrollTo(m_cityTable->model()->index(0, 0));
    }
    openSheet(*m_citySheet, mainWindow());
}

void MeetingPlanner::onChangeCity() {
    const int b = m_table->selectedColumn();
    const int u = utcShift();
    const QList<qint64> indexes = cityIndexes();
    // City columns start after UTC, so column b holds indexes[b - u]. With UTC shown, column 3 is
    // indexes[2], while column 0 (UTC) and no selection (-1) both fall below u and end here.
    if (b < u || b - u >= indexes.size())
        return;
    m_currentCityIndex = indexes[b - u];
    const int row = m_cityTable->rowForLocationAtIndex(*m_currentCityIndex);
    // A city without a row in the table leaves the sheet's selection as it was.
    if (row >= 0) {
        m_cityTable->selectRows({row});
        m_cityTable->scrollTo(m_cityTable->model()->index(row, 0));
    }
    openSheet(*m_citySheet, mainWindow());
}

void MeetingPlanner::onOK() {
    const QList<int> rows = m_cityTable->selectedRowList();
    // Copied before the reset, because the choice between adding and replacing is made after the
    // sheet has closed.
    const std::optional<qint64> current = m_currentCityIndex;
    m_currentCityIndex.reset();
    if (m_citySheet->isVisible())
        m_citySheet->done(QDialog::Accepted);
    if (rows.size() != 1 || !current)
        return;
    const qint64 city = m_cityTable->indexForLocationInRow(rows.first());
    if (city < 0)
        return;
    // The replacement goes into the column selected in the grid; the stored position serves here
    // just to tell the two cases apart.
    if (*current == -1)
        _addCityWithIndex(city);
    else
        _replaceCityWithIndex(city);
}

void MeetingPlanner::onCancel() {
    m_currentCityIndex.reset();
    if (m_citySheet->isVisible())
        m_citySheet->done(QDialog::Rejected);
}

// --- Columns ----------------------------------------------------------------------------

bool MeetingPlanner::hasUTCColumn() const {
    // Looks at the real first column, not at m_showUTC: the setting can be on while the column is
    // away, as after the last city is removed.
    const auto& columns = m_table->gridModel().columns();
    return !columns.isEmpty() && columns.first().identifier == planner::UTCColumn;
}

void MeetingPlanner::_adjustColumns(bool extraPoint) {
    // No column, nothing to spread (and no division by zero).
    const int n = m_table->gridModel().columnCount();
    if (n == 0)
        return;
    // The viewport's width is used, so the columns share the room that scroll bars and headers
    // leave.
    const QList<int> widths = spreadColumnWidths(m_table->viewport()->width(), n, extraPoint);
    for (int c = 0; c < n; ++c)
        m_table->setColumnWidthClamped(c, widths[c]);
}

void MeetingPlanner::selectAndReveal(int column) {
    m_table->selectColumn(column);
    // Aims at the topmost visible row, so revealing the column doesn't move the grid up or down.
    // rowAt gives -1 when no row is there, hence the floor of 0.
    if (column >= 0 && m_table->gridModel().rowCount() > 0)
        m_table->scrollTo(m_table->gridModel().index(std::max(0, m_table->rowAt(0)), column));
    m_table->setFocus(Qt::OtherFocusReason);
}

void MeetingPlanner::addCityColumn(qint64 city) {
    MeetingPlannerGridModel& model = m_table->gridModel();
    // The identifier is the city's position in decimal; onCityEdited finds the column by it and
    // onCitiesDeleted turns it back into a number.
    model.insertGridColumn(model.columnCount(), {QString::number(city), cityName(city)});
}

void MeetingPlanner::_showUTC() {
    // Makes the call harmless when the column is there already, which _addCityWithIndex relies on.
    if (hasUTCColumn())
        return;
    const int selected = m_table->selectedColumn();
    m_table->gridModel().insertGridColumn(0, {QString(planner::UTCColumn), HRLLocalizedAbbreviation(QStringLiteral("UTC"))});
    _adjustColumns(false);
    // The selection is a column number, so the same city moves up by one: 2 becomes 3.
    if (selected >= 0)
        m_table->selectColumn(selected + 1);
}

void MeetingPlanner::_hideUTC() {
    if (!hasUTCColumn())
        return;
    const int selected = m_table->selectedColumn();
    m_table->gridModel().removeGridColumn(0);
    _adjustColumns(false);
    // The reverse of _showUTC: 3 becomes 2. A selected UTC column (0) has no successor, and -1
    // stays unselected.
    if (selected > 0)
        m_table->selectColumn(selected - 1);
}

void MeetingPlanner::_addCityWithIndex(qint64 city) {
    // The position must exist in the list of cities.
    if (city < 0 || city >= cities().size())
        return;
    QList<qint64> indexes = cityIndexes();
    // A city has one column at most; adding it again just selects the column it has.
    if (const qsizetype p = indexes.indexOf(city); p >= 0) {
        selectAndReveal(int(p) + utcShift());
        return;
    }
    // The UTC column goes away with the last city, so the first city added afterwards brings it
    // back.
    if (m_showUTC)
        _showUTC();
    indexes << city;
    // The stored list and the columns must keep the same order, as columns are turned into cities
    // by position. Both are changed before the grid is calculated anew.
    setRecordValue(field::CityIndexes, arrayOfPositions(indexes));
    addCityColumn(city);
    _adjustColumns(false);
    _calculateMeetingPlannerInfo();
    // The new city was appended, so its column is the last.
    selectAndReveal(m_table->gridModel().columnCount() - 1);
}

void MeetingPlanner::_replaceCityWithIndex(qint64 city) {
    int b = m_table->selectedColumn();
    const int u = utcShift();
    QList<qint64> indexes = cityIndexes();
    // Also ends when the column already shows this city, so a match found below is in another
    // column.
    if (b < u || b - u >= indexes.size() || indexes[b - u] == city)
        return;
    // Searched before the assignment, which would put a second copy of the city in the list.
    const qsizetype p = indexes.indexOf(city);
    indexes[b - u] = city;
    m_table->gridModel().setColumn(b, {QString::number(city), cityName(city)});
    // A city that had a column elsewhere loses that one. With UTC shown, cities 4, 7, 9 and column
    // 3 selected, choosing 4 gives p = 0: the list goes from 4, 7, 4 to 7, 4, column 1 is removed,
    // and b drops to 2, where 4 now stands.
    if (p >= 0) {
        indexes.removeAt(p);
        m_table->gridModel().removeGridColumn(int(p) + u);
        if (p + u < b)
            --b;
    }
    setRecordValue(field::CityIndexes, arrayOfPositions(indexes));
    // A plain replacement keeps the number of columns, so their widths can stay.
    if (p >= 0)
        _adjustColumns(false);
    _calculateMeetingPlannerInfo();
    selectAndReveal(b);
}

bool MeetingPlanner::_removeCity() {
    int b = m_table->selectedColumn();
    const int u = utcShift();
    QList<qint64> indexes = cityIndexes();
    // The UTC column can't be removed this way, and false tells the caller that nothing was.
    if (b < u || b - u >= indexes.size())
        return false;
    // Noted before the removal, which can disable the button and so take its focus away.
    const bool buttonFocused = m_removeCity->hasFocus();
    m_table->gridModel().removeGridColumn(b);
    indexes.removeAt(b - u);
    setRecordValue(field::CityIndexes, arrayOfPositions(indexes));
    _adjustColumns(false);
    const int n = m_table->gridModel().columnCount();
    if (!indexes.isEmpty()) {
        // The next city moves into the freed place and gets selected; after the last column it is
        // the one before. With columns 0 to 3, removing 3 leaves n = 3 and selects 2.
        if (b == n)
            --b;
        // UTC in column 0 is not selected in place of a city.
        if (!(b < 1 && hasUTCColumn()))
            m_table->selectColumn(b);
    } else {
        // UTC isn't left standing alone. m_showUTC keeps its value, so the column returns with the
        // next city.
        _hideUTC();
    }
    _calculateMeetingPlannerInfo();
    if (buttonFocused) {
        // Repeated clicks or key presses can go on while the button stays enabled; otherwise the
        // window takes the focus.
        if (m_removeCity->isEnabled())
            m_removeCity->setFocus();
        else if (QWidget* w = mainWindow())
            w->setFocus();
    }
    return true;
}

void MeetingPlanner::onColumnDragged(int from, int to) {
    const int u = utcShift();
    // The UTC column stays first.
    if (u == 1 && (from == 0 || to == 0))
        return;
    QList<qint64> indexes = cityIndexes();
    if (from - u < 0 || from - u >= indexes.size() || to - u < 0 || to - u >= indexes.size())
        return;
    const int selected = m_table->selectedColumn();
    // Both moves use the final position. With UTC shown, dragging column 1 to 3 moves entry 0 to
    // 2, so 4, 7, 9 becomes 7, 9, 4, and the grid model follows.
    indexes.move(from - u, to - u);
    setRecordValue(field::CityIndexes, arrayOfPositions(indexes));
    m_table->gridModel().moveGridColumn(from, to);
    if (selected == from)
        m_table->selectColumn(to);
    m_table->scrollTo(m_table->gridModel().index(0, to));
    _calculateMeetingPlannerInfo();
}

// --- Favourites -------------------------------------------------------------------------

void MeetingPlanner::reloadFavorites() {
    QStringList names;
    for (qint64 f : favorites())
        names << cityName(f);
    // Row n stands for favourite n, which removal and typed selection depend on. Setting the list
    // resets the model, and that clears the selection without a selectionChanged signal, so the
    // button is updated by a direct call.
    m_favoritesModel->setStringList(names);
    onFavoritesSelectionChanged();
}

void MeetingPlanner::onFavoritesSelectionChanged() {
    m_removeFromFavorites->setEnabled(m_favoritesTable->selectionModel()->hasSelection());
}

// Puts the favourites back in order after a city's name has changed; an empty list is not written.
void MeetingPlanner::_sortFavorites() {
    const QList<qint64> favs = favorites();
    if (favs.isEmpty())
        return;
    gPreferences->setArray(key::FavoriteCities,
                           arrayOfPositions(sortedFavorites(favs, [this](qint64 c) { return cityName(c); })));
}

void MeetingPlanner::onAddToFavorites(bool fromCitySheet) {
    // Stays -1 unless a source below gives a city, and a negative value is turned away before the
    // list is touched.
    qint64 city = -1;
    if (fromCitySheet) {
        const QList<int> rows = m_cityTable->selectedRowList();
        if (rows.isEmpty())
            return;
        city = m_cityTable->indexForLocationInRow(rows.first());
    } else {
        const int b = m_table->selectedColumn();
        const int u = utcShift();
        const QList<qint64> indexes = cityIndexes();
        if (b < u || b - u >= indexes.size())
            return;
        city = indexes[b - u];
    }
    QList<qint64> favs = favorites();
    // A city is a favourite once at most.
    if (city < 0 || favs.contains(city))
        return;
    // The place is looked up by name in a list already in order, so nothing else has to move;
    // _sortFavorites restores that order when a name changes.
    favs.insert(favoriteInsertionPosition(favs, cityName(city), [this](qint64 c) { return cityName(c); }), city);
    gPreferences->setArray(key::FavoriteCities, arrayOfPositions(favs));
}

void MeetingPlanner::onRemoveFromFavorites(bool fromFavoritesSheet) {
    // The command has two uses: the sheet's button removes the selected rows, while the menu
    // command opens the sheet to choose them.
    if (fromFavoritesSheet) {
        _removeFavorites();
        return;
    }
    // The sheet lives on between uses, so its list is refreshed before it opens.
    reloadFavorites();
    if (m_favoritesModel->rowCount() > 0) {
        m_favoritesTable->selectRow(0);
        m_favoritesTable->scrollTo(m_favoritesModel->index(0, 0));
    }
    openSheet(*m_favoritesSheet, mainWindow());
}

void MeetingPlanner::onDone() {
    if (m_favoritesSheet->isVisible())
        m_favoritesSheet->done(QDialog::Accepted);
}

bool MeetingPlanner::_removeFavorites() {
    QList<int> rows;
    for (const QModelIndex& i : m_favoritesTable->selectionModel()->selectedRows())
        rows << i.row();
    if (rows.isEmpty())
        return false;
    // selectedRows promises no order, and the code below needs the highest row last.
    std::sort(rows.begin(), rows.end());
    const bool buttonFocused = m_removeFromFavorites->hasFocus();
    QList<qint64> favs = favorites();
    // Taken before the removal, while the size still matches the rows.
    const bool lastSelected = rows.last() == favs.size() - 1;
    // Removing from the bottom up keeps the rows still to be removed at their positions.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (*it < favs.size())
            favs.removeAt(*it);
    // Stored first, because reloadFavorites fetches the list anew.
    gPreferences->setArray(key::FavoriteCities, arrayOfPositions(favs));
    reloadFavorites();
    if (!favs.isEmpty()) {
        // Selects the row that followed the removed run: removing rows 1 and 2 of 6 gives 2 - 2 +
        // 1 = 1, where the old row 3 now stands. If the end was removed, the new last row is
        // taken: without rows 4 and 5 of 6 that is row 3.
        const int row = lastSelected ? int(favs.size()) - 1
                                     : std::min(int(favs.size()) - 1, rows.last() - int(rows.size()) + 1);
        m_favoritesTable->selectRow(row);
        m_favoritesTable->scrollTo(m_favoritesModel->index(row, 0));
    }
    // An emptied list has disabled the button, so the sheet gets the focus to keep the keyboard in
    // it.
    if (buttonFocused) {
        if (m_removeFromFavorites->isEnabled())
            m_removeFromFavorites->setFocus();
        else
            m_favoritesSheet->setFocus();
    }
    return true;
}

bool MeetingPlanner::deleteRowInTable(VLTableView& table) {
    // The result tells the table whether anything was removed.
    return &table == m_table ? _removeCity() : _removeFavorites();
}

bool MeetingPlanner::selectString(const QString& typed, VLTableView& table) {
    // Typed text selects nothing in the grid; the favourites alone are searched by name.
    if (&table == m_table)
        return false;
    const QList<qint64> favs = favorites();
    const qsizetype row = favoriteForTypedString(favs, typed, [this](qint64 c) { return cityName(c); });
    if (row < 0)
        return false;
    m_favoritesTable->selectRow(int(row));
    m_favoritesTable->scrollTo(m_favoritesModel->index(int(row), 0));
    return true;
}

// --- Menus ------------------------------------------------------------------------------

bool MeetingPlanner::validateMenuItem(QAction* item) const {
    // The action's name is kept in the item's data. Names not listed here, and a null item, count
    // as enabled.
    const QString action = item ? item->data().toString() : QString();
    // A city column must be selected: with UTC shown the shift is 1, so column 0 fails.
    if (action == u"onChangeCity" || action == u"onAddToFavorites")
        return m_table->selectedColumn() >= utcShift() && m_table->selectedColumn() >= 0;
    if (action == u"onRemoveFromFavorites")
        return !favorites().isEmpty();
    return true;
}

void MeetingPlanner::menuNeedsUpdate(QMenu& menu) {
    // A menu other than the add-city menu is taken to be the share menu.
    if (&menu != m_addCityMenu) {
        shareMenuNeedsUpdate();
        return;
    }
    // Item 0 opens the city sheet; the favourites and the clocks' cities follow.
    const QList<QAction*> items = menu.actions();
    // Runs over a copy of the action list, so removing from the menu doesn't disturb the loop.
    // Titles and separators of the last build go as well.
    for (qsizetype i = 1; i < items.size(); ++i) {
        menu.removeAction(items[i]);
        delete items[i];
    }
    const QList<qint64> favs = favorites();
    if (!favs.isEmpty()) {
        menu.addSeparator();
        // A disabled item serves as the section's title.
        menu.addAction(L("Favorites"))->setEnabled(false);
        for (qint64 f : favs) {
            QAction* item = menu.addAction(cityName(f));
            item->setProperty("tag", f);
            connect(item, &QAction::triggered, this, [this, f] { onAddFavoriteCity(f); });
        }
    }
    // Without a clock list the menu ends with the favourites.
    if (!gClocksList)
        return;
    // The clocks' section starts here; the sorting below and the title inserted at the end both
    // count from it.
    const qsizetype p = menu.actions().size();
    QList<qint64> handled;
    bool inserted = false;
    // Runs from the last clock to the first, so when several clocks show one city, the name of the
    // last of them is used.
    for (qsizetype c = gClocksList->numClocks() - 1; c >= 0; --c) {
        const Dict& clock = gClocksList->clockAtIndex(c);
        const qint64 city = clock.value(field::Index).integerValue();
        // Skips clocks that aren't cities or have no position, and cities already listed in this
        // section. A favourite may still appear here too.
        if (!HRLClockIsCity(clock) || city == -1 || handled.contains(city))
            continue;
        handled << city;
        const QString name = gClocksList->trueNameAtIndex(c);
        const QList<QAction*> now = menu.actions();
        QAction* before = nullptr;
        // Compares just with the clocks' own entries, so the favourites above stay apart. London
        // goes before Paris; if no entry is equal or later, before stays null and insertAction
        // appends.
        for (qsizetype i = p; i < now.size(); ++i)
            if (finderCompare(now[i]->text(), name) >= 0) {
                before = now[i];
                break;
            }
        auto* item = new QAction(name, &menu);
        item->setProperty("tag", city);
        connect(item, &QAction::triggered, this, [this, city] { onAddClockCity(city); });
        menu.insertAction(before, item);
        inserted = true;
    }
    // The separator and title come last, since earlier they would have been compared as city
    // names. Both go in before the first entry, the separator first, so the title ends up between
    // them.
    if (inserted) {
        QAction* first = menu.actions().at(p);
        menu.insertSeparator(first);
        auto* title = new QAction(L("Clocks"), &menu);
        title->setEnabled(false);
        menu.insertAction(first, title);
    }
}

// --- City notices -----------------------------------------------------------------------

void MeetingPlanner::onCitiesAdded() {
    std::optional<qint64> noted;
    // The selection matters while the sheet is in use for an add or a change; otherwise it isn't
    // kept.
    if (m_currentCityIndex) {
        const QList<int> rows = m_cityTable->selectedRowList();
        if (!rows.isEmpty())
            noted = m_cityTable->indexForLocationInRow(rows.first());
    }
    m_cityTable->synchronizeLocations();
    if (noted) {
        // The noted city is looked up again because its row can differ once the table has taken in
        // the new cities.
        const int row = m_cityTable->rowForLocationAtIndex(*noted);
        if (row >= 0) {
            m_cityTable->selectRows({row});
            m_cityTable->scrollTo(m_cityTable->model()->index(row, 0));
        }
    }
}

void MeetingPlanner::onCityEdited(qint64 city) {
    m_cityTable->synchronizeLocations();
    const int column = m_table->gridModel().columnWithIdentifier(QString::number(city));
    if (column >= 0) {
        // The identifier stays the same; the title is what changes.
        m_table->gridModel().setColumn(column, {QString::number(city), cityName(city)});
        _calculateMeetingPlannerInfo();
    }
    // Done even without a column for the city, because a new name can change its place among the
    // favourites.
    _sortFavorites();
}

void MeetingPlanner::onCitiesDeleted(const QList<qint64>& deleted) {
    m_cityTable->synchronizeLocations();
    // These are still the old positions, as are the column identifiers and the deleted list, so
    // the three can be compared until the columns are renumbered.
    const QList<qint64> before = cityIndexes();
    const QList<qint64> after = positionsAfterDeletion(before, deleted);
    // The column that stays selected, by its city.
    const int selected = m_table->selectedColumn();
    const int u = utcShift();
    std::optional<qint64> selectedCity;
    if (selected >= u && selected - u < before.size())
        selectedCity = before[selected - u];
    // The lists also differ when no shown city was deleted but the positions behind a deleted one
    // moved up.
    if (after != before) {
        // The columns of the cities that remain, renumbered.
        QList<qint64> kept;
        for (qint64 c : before)
            if (!deleted.contains(c))
                kept << c;
        MeetingPlannerGridModel& model = m_table->gridModel();
        // Goes from right to left so that a removal doesn't shift the columns still to be checked,
        // and stops before UTC, whose identifier is no position.
        for (int c = model.columnCount() - 1; c >= u; --c)
            if (deleted.contains(model.columns()[c].identifier.toLongLong()))
                model.removeGridColumn(c);
        // Runs after the removals, when column c and after[c - u] stand for the same city.
        for (int c = u; c < model.columnCount(); ++c)
            model.setColumn(c, {QString::number(after[c - u]), model.columns()[c].title});
        setRecordValue(field::CityIndexes, arrayOfPositions(after));
        _adjustColumns(false);
        // Looks in kept, which holds old positions like selectedCity. For 2, 5, 8 with 5 deleted,
        // UTC shown and 8 selected in column 3, kept is 2, 8, so the selection goes to 1 + 1 = 2.
        // A deleted city's selection is not passed on.
        if (selectedCity && !deleted.contains(*selectedCity))
            m_table->selectColumn(int(kept.indexOf(*selectedCity)) + u);
        if (after.isEmpty())
            _hideUTC();
        _calculateMeetingPlannerInfo();
    }
    // Outside the condition above, since a favourite needs no column and may be deleted or
    // renumbered while the grid stays the same.
    gPreferences->setArray(key::FavoriteCities, arrayOfPositions(positionsAfterDeletion(favorites(), deleted)));
}

} // namespace hrl
