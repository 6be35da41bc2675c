#pragma once

#include "panes/meeting-planner/MeetingPlannerGrid.h"

#include "controls/tables/EmbeddedVLTableView.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <functional>

class QMimeData;

namespace hrl {

// The rows a selection proposal leaves selected: a proposal of at most one row or of one
// unbroken run is taken; any other is replaced by the clicked row alone.
QList<int> contiguousRows(QList<int> proposed, int clickedRow);

// The grid's columns (their identifiers and titles, in column order) over the cells of the
// planner's last computation.
class MeetingPlannerGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Column {
        QString identifier, title;
    };
    const QList<Column>& columns() const { return m_columns; }
    QStringList identifiers() const;
    int columnWithIdentifier(const QString& identifier) const;
    void insertGridColumn(int position, const Column& column);
    void removeGridColumn(int position);
    void moveGridColumn(int from, int to);
    void setColumn(int position, const Column& column);
    // The cells of a new computation (rows follow its slots).
    void setInfo(const MeetingPlannerInfo* info);
    // The cell record under a column's identifier; null without one.
    const MeetingPlannerCellRecord* cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Column> m_columns;
    const MeetingPlannerInfo* m_info = nullptr;
};

// Keeps the grid's row selection one unbroken run.
class MeetingPlannerSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
};

// The meeting planner's grid: a centred "NoCities" message while it has no column, no
// selection highlight of its own (the cells darken themselves), a column selection of its
// own that never takes the "utc" column, "utc" kept at position 0, column widths within
// 100-300, and rows that drag out as the meeting's text to other programs.
class MeetingPlannerTableView : public EmbeddedVLTableView {
    Q_OBJECT
public:
    static constexpr int kMinimumColumnWidth = 100;
    static constexpr int kMaximumColumnWidth = 300;

    explicit MeetingPlannerTableView(QWidget* parent = nullptr);

    MeetingPlannerGridModel& gridModel() const { return *m_model; }
    MeetingPlannerSelectionModel& rowSelection() const { return *m_selection; }

    // The selected column; -1 for none. Selecting a column clears the rows and back.
    int selectedColumn() const { return m_selectedColumn; }
    void selectColumn(int column);
    QList<int> selectedRowList() const;
    void selectRows(int first, int last);
    void clearRowSelection();

    // What a drag of rows carries; null refuses the drag.
    void setDragData(std::function<QMimeData*(const QList<int>& rows)> dragData) { m_dragData = std::move(dragData); }
    // Sets a column's width within the allowed range.
    void setColumnWidthClamped(int column, int width);
    // The empty message's text.
    static QString emptyMessage();

Q_SIGNALS:
    void columnSelectionChanged();
    void rowSelectionChanged();
    // The user dragged the column at position `from` to `to` (the move is already undone
    // on screen; the owner moves the model's column when it allows it).
    void columnDragged(int from, int to);
    void doubleClicked(int row);
    // The table's width changed (the columns follow it evenly).
    void widthChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onSectionClicked(int logical);
    void onSectionMoved(int logical, int oldVisual, int newVisual);

    MeetingPlannerGridModel* m_model;
    MeetingPlannerSelectionModel* m_selection;
    int m_selectedColumn = -1;
    bool m_undoingMove = false;
    std::function<QMimeData*(const QList<int>&)> m_dragData;
};

} // namespace hrl
