#pragma once

#include "controls/tables/TypeSelect.h"
#include "controls/tables/VLTableView.h"
#include "platform/plist/Value.h"

#include <QPointer>
#include <optional>

class QMenu;

namespace hrl {

class LocationsTableModel;
class LocationsTableViewController;
class PopupTableHeaderView;

// The table of cities or time zones that every pane of the main window picks or lists
// locations with. It shows the "Cities" or the "Time Zones" table of the settings in two
// columns ("City" and "Country", or "Time Zone" and "Abbreviation"; an identifier is also
// the strings table of its values and the key of its title), keeps its own sorted copy of
// the records, sorts by a primary and a secondary column and then "Index", re-sorts on
// header clicks, moves columns, selects rows by typed text and tells its controller about
// double clicks, Delete, selection changes and changes of its state. Its last column takes
// the width the first leaves, as the table grows or shrinks. It never edits the
// records. Rows are rows of the sorted copy; a "position" is an index into the stored
// array; a column's "position" is its visual index.
class LocationsTableView : public VLTableView {
    Q_OBJECT
public:
    explicit LocationsTableView(QWidget* parent = nullptr);
    ~LocationsTableView() override;

    // When `switched` is true, moves the column at position 0 to position 1; keeps the width
    // for adjustColumns.
    void switchColumns(std::optional<bool> switched, std::optional<double> firstColumnWidth);
    // Applies the kept first-column width (at least 50, at most the table's width less 50),
    // then sizes the last column to fill the table. A table that has never been given its
    // size (a pane or sheet not shown yet) does this when it is first shown: fitted earlier,
    // the width would be cut to a layout's guess.
    void adjustColumns();
    // The first column's width as a saved state keeps it: the kept width while the table
    // waits to be fitted, else the width of the column at position 0.
    double firstColumnWidthToSave() const;
    // Shows another table or re-sorts; the caller reloads.
    void setContents(const QString& contents, const QString& primarySortKey,
                     const QString& secondarySortKey, bool ascending);

    const QString& contents() const { return m_contents; }
    // The sorted copy, sorted when its records are first read.
    const Array& locations() const;
    qsizetype locationCount() const;
    const QString& primarySortKey() const { return m_primarySortKey; }
    const QString& secondarySortKey() const { return m_secondarySortKey; }
    bool isAscending() const { return m_isAscending; }
    bool isSwitched() const { return m_isSwitched; }
    LocationsTableViewController* controller() const { return m_controller; }

    // Makes the column primary (the former primary becomes secondary), keeping the direction.
    void toggleSortOrder(int logicalColumn);
    // Reverses the direction.
    void toggleSortKey();

    // Not owned; asks once which callbacks it has and sets up the header cells.
    void setController(LocationsTableViewController* controller);
    bool allowColumnTruncate() const { return m_allowColumnTruncate; }
    void setColumnToggleTracking(bool track);
    // The name column's toggle menu; null unless columns may be toggled.
    QMenu* toggleMenu() const;

    // The row of the record stored at `position`, the position of the record in `row`; -1
    // when there is none (a stale copy, a position or row out of range).
    int rowForLocationAtIndex(qint64 position) const;
    qint64 indexForLocationInRow(int row) const;
    // Reads the stored table again, re-sorts and reloads.
    void synchronizeLocations();
    void reloadData();

    // The logical column at a position (0 or 1) and the column of the sort indicator.
    int columnAtPosition(int position) const;
    int highlightedColumn() const { return m_highlighted; }
    // The selected rows, ascending.
    QList<int> selectedRowList() const;
    void selectRows(const QList<int>& rows);

    // ColumnToggleTable
    bool allowColumnToggle() const override { return m_allowColumnToggle; }
    const ColumnToggleController* columnToggleController() const override;

    PopupTableHeaderView& popupHeader() const { return *m_header; }
    // Selects the row a typed text names; false without rows.
    bool _selectTypedString();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The viewport's size: the last column follows it.
    void resizeEvent(QResizeEvent* event) override;
    void keyboardSearch(const QString&) override {}
    void restartTypeSelect() override { m_typeSelect.restart(); }

private:
    void didClickTableColumn(int logicalColumn);
    void columnDidMove();
    void columnDidResize(int logicalColumn);
    void fitColumns();
    // The last column takes the width the first leaves.
    void fillLastColumn();
    void save();
    void setColumn(int logicalColumn, const QString& identifier);
    void showIndicator(int logicalColumn);
    void _configureColumns();
    void doubleClick(const QModelIndex& index);
    void sortStored();

    LocationsTableModel* m_model;
    PopupTableHeaderView* m_header;
    LocationsTableViewController* m_controller = nullptr;
    bool m_allowColumnToggle = false, m_allowColumnTruncate = false;
    QString m_contents;
    // The stored records taken when the rows last changed, until they are sorted.
    mutable Array m_unsorted;
    mutable bool m_isSorted = true;
    mutable Array m_locations;
    std::optional<double> m_firstColumnWidth;
    // Whether adjustColumns has fitted the columns, or waits for the table to be shown.
    enum class Fit { NotAsked, Pending, Done } m_fit = Fit::NotAsked;
    // Set while the table sizes its own columns: no change of the user's to save.
    bool m_fitting = false;
    QString m_primarySortKey, m_secondarySortKey;
    bool m_isAscending = true;
    bool m_isSwitched = false;
    int m_highlighted = -1;
    TypeSelect m_typeSelect;
};

} // namespace hrl
