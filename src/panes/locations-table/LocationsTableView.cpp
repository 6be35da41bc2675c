/*
 * Shows stored cities or time zones in two columns, sorted by either one. Setting contents or
 * clicking a header copies the records from the preferences; they are sorted when locations() is
 * first called, usually by the model reading a row. setContents() does not notify the model, so
 * its caller must follow it with reloadData(). Moves, resizes and sort clicks by the user end in
 * save(). The controller is cast to small interfaces at each use, so it implements just the
 * abilities it has.
 */
#include "panes/locations-table/LocationsTableView.h"

#include "panes/locations-table/LocationsOrdering.h"
#include "panes/locations-table/LocationsTableViewController.h"

#include "controls/tables/CellExtensions.h"
#include "controls/tables/PopupTableHeaderCell.h"
#include "controls/tables/PopupTableHeaderView.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"

#include <QAbstractTableModel>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <algorithm>

namespace hrl {

namespace {

QString headerTitle(const QString& identifier) {
    return Bundle::mainBundle().localizedString(identifier);
}

QString nameIdentifier(const QString& contents) {
    return contents == key::Cities ? QString(field::City) : QString(field::TimeZone);
}

// Without contents or preferences the table is simply empty.
Array storedLocations(const QString& contents) {
    return contents.isEmpty() || !gPreferences ? Array{} : gPreferences->locationsForKey(contents);
}

} // namespace

// The rows of the sorted copy, each value localized as it is shown.
class LocationsTableModel final : public QAbstractTableModel {
public:
    explicit LocationsTableModel(LocationsTableView& view)
        : QAbstractTableModel(&view), m_view(view) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        // locationCount() answers without sorting, so a hidden table can report its rows while the
        // sort is still pending.
        return parent.isValid() ? 0 : int(m_view.locationCount());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Other roles leave before locations() is reached, so they do not set off the pending
        // sort.
        if (role != Qt::DisplayRole || index.row() >= rowCount())
            return {};
        return localizedLocationValue(m_view.locations().at(index.row()).dict(),
                                      m_view.columnIdentifier(index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return headerTitle(m_view.columnIdentifier(section));
    }
    // The rows changed, the columns did not: the header keeps its moved and sized columns.
    void rowsChanged() {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    void titlesChanged() { Q_EMIT headerDataChanged(Qt::Horizontal, 0, 1); }

private:
    LocationsTableView& m_view;
};

LocationsTableView::LocationsTableView(QWidget* parent)
    : VLTableView(parent), m_model(new LocationsTableModel(*this)),
      m_header(new PopupTableHeaderView(this)) {
    // Has to precede setModel(): the model finds its titles and values through these identifiers.
    setColumnIdentifiers({field::City, field::Country});
    setHorizontalHeader(m_header);
    setModel(m_model);
    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setSortIndicatorShown(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(m_header, &QHeaderView::sectionPressed, this, [this](int) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    });
    connect(m_header, &QHeaderView::sectionClicked, this, &LocationsTableView::didClickTableColumn);
    connect(m_header, &QHeaderView::sectionMoved, this, &LocationsTableView::columnDidMove);
    connect(m_header, &QHeaderView::sectionResized, this,
            [this](int logicalColumn) { columnDidResize(logicalColumn); });
    connect(this, &QAbstractItemView::doubleClicked, this, &LocationsTableView::doubleClick);
    // Connected after setModel(), which creates the selection model. The controller is looked up
    // at each change, so one that is set later is told too.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auto* c = dynamic_cast<LocationsTableSelection*>(m_controller))
            c->selectionChangedInTableView(*this);
    });
}

LocationsTableView::~LocationsTableView() = default;

void LocationsTableView::switchColumns(std::optional<bool> switched,
                                       std::optional<double> firstColumnWidth) {
    // Moving the section emits sectionMoved, and columnDidMove() then flips m_isSwitched, so it is
    // not set here. Meant for a table still in its first order: a second call with true would move
    // the columns back.
    if (switched.value_or(false))
        m_header->moveSection(0, 1);
    m_firstColumnWidth = firstColumnWidth;
}

// From the place on screen to the model's column number: once the columns are switched, position 0
// gives column 1.
int LocationsTableView::columnAtPosition(int position) const {
    return m_header->logicalIndex(position);
}

void LocationsTableView::adjustColumns() {
    // A table placed by its layout (or sized by hand) knows its width; one never shown does not.
    if (isVisible() || testAttribute(Qt::WA_Resized))
        fitColumns();
    else
        m_fit = Fit::Pending;
}

void LocationsTableView::fitColumns() {
    m_fit = Fit::Done;
    // Keeps columnDidResize() from saving widths that the table sets itself. The rollback restores
    // the earlier value, so the nested guard in fillLastColumn() does not end this one.
    const QScopedValueRollback fitting(m_fitting, true);
    // The two columns span the table first: the kept width is bounded by the table's width.
    fillLastColumn();
    if (m_firstColumnWidth) {
        const int first = columnAtPosition(0), last = columnAtPosition(1);
        const double w = *m_firstColumnWidth;
        const int sum = m_header->sectionSize(first) + m_header->sectionSize(last);
        // Leaves 50 pixels to each column where the table is wide enough: with 300 in all, a kept
        // width of 280 is cut to 250 and one of 20 is raised to 50.
        m_header->resizeSection(first, w < 50 ? 50 : int(std::min(w, double(sum - 50))));
    }
    fillLastColumn();
}

void LocationsTableView::fillLastColumn() {
    const QScopedValueRollback fitting(m_fitting, true);
    // The last column takes what the first leaves of the viewport, or 0 if the first is wider than
    // the viewport.
    m_header->resizeSection(columnAtPosition(1),
                            std::max(viewport()->width() - m_header->sectionSize(columnAtPosition(0)), 0));
}

// Until the columns have been fitted, the header shows widths that nobody chose. The restored
// width is returned instead, so saving a table that was not yet shown does not lose it.
double LocationsTableView::firstColumnWidthToSave() const {
    if (m_fit != Fit::Done && m_firstColumnWidth)
        return *m_firstColumnWidth;
    return m_header->sectionSize(columnAtPosition(0));
}

void LocationsTableView::showEvent(QShowEvent* event) {
    VLTableView::showEvent(event);
    // Carries out the fit that adjustColumns() put off, now that the table is on screen.
    if (m_fit == Fit::Pending)
        fitColumns();
}

void LocationsTableView::resizeEvent(QResizeEvent* event) {
    VLTableView::resizeEvent(event);
    fillLastColumn();
}

// Renames one of the two columns. The title is kept by the header cell and also given by the
// model, so both are updated.
void LocationsTableView::setColumn(int logicalColumn, const QString& identifier) {
    QStringList ids{columnIdentifier(0), columnIdentifier(1)};
    ids[logicalColumn] = identifier;
    setColumnIdentifiers(ids);
    if (TruncatedTableHeaderCell* cell = m_header->headerCell(logicalColumn))
        cell->setTitle(headerTitle(identifier));
    m_model->titlesChanged();
}

// A column of -1 hides the indicator and makes setContents() treat the table as one that has not
// been filled before.
void LocationsTableView::showIndicator(int logicalColumn) {
    m_highlighted = logicalColumn;
    m_header->setSortIndicatorShown(logicalColumn >= 0);
    m_header->setSortIndicator(logicalColumn,
                               m_isAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The first call replaces the initial City and Country columns if time zones are wanted, then
// marks the primary column. Later calls reuse the two columns, whatever their order on screen, and
// rename them for the new contents.
void LocationsTableView::setContents(const QString& contents, const QString& primarySortKey,
                                     const QString& secondarySortKey, bool ascending) {
    const int h = m_highlighted;
    if (h < 0) {
        if (contents == key::TimeZones) {
            if (const int c = columnWithIdentifier(field::City); c >= 0)
                setColumn(c, field::TimeZone);
            if (const int c = columnWithIdentifier(field::Country); c >= 0)
                setColumn(c, field::Abbreviation);
        }
        m_isAscending = ascending;
        showIndicator(columnWithIdentifier(primarySortKey));
    } else {
        const bool byOther = primarySortKey != nameIdentifier(contents);
        // Finds the column for the primary key. The name stands at position 0, or at 1 when
        // switched, and the other key opposite. Sorted by Country in a switched table, both
        // conditions hold, so position 0 is used, which is column 1.
        const int x = columnAtPosition(byOther != m_isSwitched ? 1 : 0);
        m_isAscending = ascending;
        if (x == h) {
            showIndicator(h);
            // The highlighted column stays and only the names change. From City and Country to
            // TimeZone and Abbreviation, h becomes TimeZone, then the column still called Country
            // is found by the old secondary key and becomes Abbreviation. The test s != h protects
            // the name just given to h.
            const QString oldSecondary = m_secondarySortKey;
            setColumn(h, primarySortKey);
            if (!oldSecondary.isEmpty())
                if (const int s = columnWithIdentifier(oldSecondary); s >= 0 && s != h)
                    setColumn(s, secondarySortKey);
        } else {
            // The highlight moves to the other column. With just two columns, the one that had it
            // takes the secondary key.
            showIndicator(x);
            setColumn(x, primarySortKey);
            setColumn(h, secondarySortKey);
        }
    }
    m_contents = contents;
    m_primarySortKey = primarySortKey;
    m_secondarySortKey = secondarySortKey;
    // Reads m_contents, so it has to follow the assignment above.
    sortStored();
}

// Sorting thousands of cities is the costliest part of building a pane, and most tables are
// built hidden: a table sorts the records it was given when a row is first read. The sort keys only
// change together with the records, so they are the ones in effect when the rows changed.
void LocationsTableView::sortStored() {
    // A copy from this moment: later changes in the preferences show only after
    // synchronizeLocations() or another sort.
    m_unsorted = storedLocations(m_contents);
    m_isSorted = false;
    m_locations.clear();
}

// The first call after sortStored() does the sorting, though the method is const. The reference is
// to the member itself, so its contents change with the next sort; copy records that have to
// outlive one.
const Array& LocationsTableView::locations() const {
    if (!m_isSorted) {
        m_locations = sortedLocations(m_unsorted, m_primarySortKey, m_secondarySortKey, m_isAscending);
        // The unsorted copy has served its purpose, and locationCount() now counts the sorted one.
        m_unsorted.clear();
        m_isSorted = true;
    }
    return m_locations;
}

qsizetype LocationsTableView::locationCount() const {
    return m_isSorted ? m_locations.size() : m_unsorted.size();
}

void LocationsTableView::reloadData() {
    const QList<int> rows = selectedRowList();
    // The selection is cleared before the rows change and set again by row number afterwards. With
    // rows 2 and 5 selected and four rows left, only row 2 is selected again, whichever location
    // it now shows. A controller that follows the selection also hears of the clearing.
    selectionModel()->clearSelection();
    m_model->rowsChanged();
    // A reload keeps the selected rows that still exist, as a table does.
    QList<int> kept;
    for (int r : rows)
        if (r < m_model->rowCount())
            kept << r;
    selectRows(kept);
}

// For changed records in the preferences: contents, sort keys and direction stay as they are.
void LocationsTableView::synchronizeLocations() {
    sortStored();
    reloadData();
}

void LocationsTableView::save() {
    if (auto* c = dynamic_cast<LocationsTableSaving*>(m_controller))
        c->saveLocationsTable(*this);
}

// Makes the clicked column the primary key and the former primary key the secondary one; the
// direction stays. Does nothing until setContents() has supplied contents and both keys.
void LocationsTableView::toggleSortOrder(int logicalColumn) {
    if (m_contents.isEmpty() || m_primarySortKey.isEmpty() || m_secondarySortKey.isEmpty())
        return;
    m_secondarySortKey = m_primarySortKey;
    m_primarySortKey = columnIdentifier(logicalColumn);
    sortStored();
    showIndicator(logicalColumn);
    save();
    reloadData();
}

// Reverses the direction and leaves both keys alone.
void LocationsTableView::toggleSortKey() {
    if (m_contents.isEmpty() || m_primarySortKey.isEmpty() || m_secondarySortKey.isEmpty())
        return;
    m_isAscending = !m_isAscending;
    sortStored();
    showIndicator(m_highlighted);
    save();
    reloadData();
}

void LocationsTableView::didClickTableColumn(int logicalColumn) {
    // The records are copied before the sort, because row numbers mean other locations after it.
    Array remembered;
    for (int row : selectedRowList())
        remembered << locations().at(row);
    if (columnIdentifier(logicalColumn) == m_primarySortKey)
        toggleSortKey();
    else
        toggleSortOrder(logicalColumn);
    // The header keeps the indicator where the table put it, not where the click was.
    showIndicator(m_highlighted);
    if (remembered.isEmpty())
        return;
    // reloadData() has just selected the old row numbers again. Each remembered record is now
    // looked up by value in the new order, and its row replaces them; a record no longer stored is
    // left out.
    QList<int> rows;
    for (const Value& record : remembered)
        if (const qsizetype row = locations().indexOf(record); row >= 0)
            rows << int(row);
    // In rising order the first row is the topmost one to scroll to, and selectRows() makes the
    // last one current.
    std::sort(rows.begin(), rows.end());
    selectRows(rows);
    if (!rows.isEmpty())
        scrollTo(m_model->index(rows.first(), 0));
}

void LocationsTableView::columnDidMove() {
    // With two columns a move can only be an exchange, so the flag flips.
    m_isSwitched = !m_isSwitched;
    save();
}

void LocationsTableView::columnDidResize(int logicalColumn) {
    // Set while the table itself sizes columns; only other resizes are saved.
    if (m_fitting)
        return;
    save();
    // Widening the first column narrows the last by as much. fillLastColumn() sets m_fitting, so
    // its own resize does not come back here.
    if (logicalColumn == columnAtPosition(0))
        fillLastColumn();
}

void LocationsTableView::setController(LocationsTableViewController* controller) {
    const bool first = !m_controller;
    m_controller = controller;
    // Both interfaces are needed: one supplies the menu, the other says which columns get it.
    m_allowColumnToggle = dynamic_cast<LocationsTablePopUpMenus*>(controller) &&
                          dynamic_cast<ColumnToggleController*>(controller);
    m_allowColumnTruncate = dynamic_cast<LocationsTableTruncation*>(controller) != nullptr;
    // Header cells are built only when the first controller arrives; a later one finds the
    // existing cells and their menus.
    if (first && (m_allowColumnToggle || m_allowColumnTruncate))
        _configureColumns();
}

const ColumnToggleController* LocationsTableView::columnToggleController() const {
    return dynamic_cast<const ColumnToggleController*>(m_controller);
}

void LocationsTableView::_configureColumns() {
    auto* menus = dynamic_cast<LocationsTablePopUpMenus*>(m_controller);
    auto* toggles = dynamic_cast<ColumnToggleController*>(m_controller);
    auto* truncation = dynamic_cast<LocationsTableTruncation*>(m_controller);
    for (int column = 0; column < 2; ++column) {
        const QString id = columnIdentifier(column);
        // Carries the settings from the present header cell to its replacement. The title and font
        // set here serve where the column has no cell yet.
        VLCell old;
        old.setTitle(headerTitle(id));
        old.setFont(m_header->font());
        if (TruncatedTableHeaderCell* current = m_header->headerCell(column))
            applySettingsToCell(*current, old);
        // A column that is both togglable and truncable gets the menu. The pointers used in each
        // branch are not null when its flag is set, since setController() tests the same
        // interfaces.
        if (m_allowColumnToggle && toggles->columnIsTogglable(id)) {
            auto cell = std::make_unique<PopupTableHeaderCell>(old.title());
            applySettingsToCell(old, *cell);
            cell->setPopUpMenu(menus->popUpMenuForColumn(id, *this));
            m_header->setHeaderCell(column, std::move(cell));
        } else if (m_allowColumnTruncate && truncation->columnIsTruncable(id)) {
            auto cell = std::make_unique<TruncatedTableHeaderCell>(old.title());
            applySettingsToCell(old, *cell);
            m_header->setHeaderCell(column, std::move(cell));
        }
    }
}

void LocationsTableView::setColumnToggleTracking(bool track) {
    if (m_allowColumnToggle)
        m_header->setColumnToggleTracking(track);
}

QMenu* LocationsTableView::toggleMenu() const {
    if (!m_allowColumnToggle)
        return nullptr;
    // The menu is taken from the name column, called City or TimeZone according to the contents.
    // It is null if that column has no pop-up cell.
    int column = columnWithIdentifier(field::City);
    if (column < 0)
        column = columnWithIdentifier(field::TimeZone);
    auto* cell =
        column < 0 ? nullptr : dynamic_cast<PopupTableHeaderCell*>(m_header->headerCell(column));
    return cell ? cell->toggleMenu().menu.data() : nullptr;
}

// From a place in the stored order to a row of the sorted table. The preferences are read anew, so
// a record added since the last sort has no row and gives -1.
int LocationsTableView::rowForLocationAtIndex(qint64 position) const {
    const Array stored = storedLocations(m_contents);
    if (position < 0 || position >= stored.size())
        return -1;
    return int(locations().indexOf(stored.at(position)));
}

// The way back, from a row to the stored order, with -1 for a row out of range or a record that is
// no longer stored.
qint64 LocationsTableView::indexForLocationInRow(int row) const {
    if (row < 0 || row >= locations().size())
        return -1;
    return storedLocations(m_contents).indexOf(locations().at(row));
}

QList<int> LocationsTableView::selectedRowList() const {
    QList<int> rows;
    // There is no selection model before a model is set.
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // Qt promises no order for the selected rows, and callers rely on a rising one.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection in a single step, skipping rows that do not exist; an empty list clears
// it.
void LocationsTableView::selectRows(const QList<int>& rows) {
    QItemSelection selection;
    for (int row : rows)
        if (row >= 0 && row < m_model->rowCount())
            selection.select(m_model->index(row, 0), m_model->index(row, 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The last row becomes current for the keyboard. NoUpdate keeps this from altering the
    // selection just made.
    if (!rows.isEmpty() && rows.last() < m_model->rowCount())
        selectionModel()->setCurrentIndex(m_model->index(rows.last(), 0),
                                          QItemSelectionModel::NoUpdate);
}

bool LocationsTableView::_selectTypedString() {
    const int n = int(locations().size());
    // From the smallest name up: row order when ascending, reverse order when descending.
    auto walkRow = [this, n](int i) { return m_isAscending ? i : n - 1 - i; };
    // The search counts from the smallest name. In a descending table of ten rows its first
    // candidate is row 9, and a hit at 2 means row 7, so the result goes through walkRow() again
    // below.
    const std::optional<int> i = rowForTypedString(m_typeSelect.string(), n, [&](int k) {
        return localizedLocationValue(locations().at(walkRow(k)).dict(), m_primarySortKey);
    });
    if (!i)
        return false;
    const int row = walkRow(*i);
    selectRows({row});
    scrollTo(m_model->index(row, 0));
    return true;
}

void LocationsTableView::keyPressEvent(QKeyEvent* event) {
    // Return on one selected row opens it, as a double-click does.
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && event->modifiers() == Qt::NoModifier) {
        const QList<int> rows = selectedRowList();
        auto* c = dynamic_cast<LocationsTableDoubleClick*>(m_controller);
        // With no row or several selected, or a controller that opens nothing, Return goes on to
        // the handling below.
        if (c && rows.size() == 1) {
            c->doubleClickedRow(rows.first(), *this);
            return;
        }
    }
    const QString text = event->text();
    if (text.size() == 1 || isDeleteKey(*event)) {
        // Tested before the text is used: a delete key may carry a control character or no text.
        // If the controller deletes nothing, the key goes to the base class.
        if (isDeleteKey(*event)) {
            if (auto* c = dynamic_cast<LocationsTableDeleteRow*>(m_controller);
                c && c->deleteLocationInTableView(*this))
                return;
        } else if (const QChar ch = text.front();
                   ch.isLetterOrNumber() || ch.isPunct() || ch == u' ') {
            // The event counts milliseconds and the typed string takes seconds, so 1500 becomes
            // 1.5.
            m_typeSelect.add(ch, double(event->timestamp()) / 1000.0);
            // A character that finds no location is kept in the typed string, but the event still
            // goes to the base class.
            if (_selectTypedString())
                return;
        }
    }
    VLTableView::keyPressEvent(event);
}

void LocationsTableView::doubleClick(const QModelIndex& index) {
    auto* c = dynamic_cast<LocationsTableDoubleClick*>(m_controller);
    if (!c || !index.isValid())
        return;
    // Of several selected rows only the clicked one is opened, so the selection is narrowed to it
    // before the controller is called.
    if (selectedRowList().size() > 1)
        selectRows({index.row()});
    c->doubleClickedRow(index.row(), *this);
}

} // namespace hrl
