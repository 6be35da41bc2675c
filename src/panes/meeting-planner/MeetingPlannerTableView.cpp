/*
 * Implements a grid from three cooperating parts: a table model over cell records computed
 * elsewhere, a selection model that reduces each row selection to one unbroken run, and a view
 * that adds a column selection. Cells are found by column identifier, so the order of columns is
 * independent of the computed data. Rows and a column exclude each other: selectColumn() clears
 * the rows, and the selectionChanged handler drops the column as soon as rows are selected. Header
 * drags are undone on screen and reported by a signal, which leaves the owner to change the model.
 */
#include "panes/meeting-planner/MeetingPlannerTableView.h"

#include "panes/meeting-planner/MeetingPlannerCell.h"

#include "controls/SafeColors.h"
#include "platform/bundles/Bundle.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace hrl {

// After sorting and removing duplicates, the rows form a run exactly when last - first + 1 equals
// their number: {3,4,5} gives 3 for 3 rows, while {2,4,5} gives 4 for 3. Duplicates have to go
// first, because {4,4,5} would otherwise count as broken.
QList<int> contiguousRows(QList<int> proposed, int clickedRow) {
    std::sort(proposed.begin(), proposed.end());
    proposed.erase(std::unique(proposed.begin(), proposed.end()), proposed.end());
    // An empty proposal stays empty, which is what lets a Clear command end with no row; the size
    // test also keeps last() and first() away from an empty list.
    if (proposed.size() <= 1 || proposed.last() - proposed.first() + 1 == proposed.size())
        return proposed;
    // The clicked row need not be in the proposal: taking row 4 out of 2 to 6 leaves {2,3,5,6},
    // and the result is row 4 alone.
    return {clickedRow};
}

// --- Model ------------------------------------------------------------------------------

QStringList MeetingPlannerGridModel::identifiers() const {
    QStringList out;
    for (const Column& c : m_columns)
        out << c.identifier;
    return out;
}

int MeetingPlannerGridModel::columnWithIdentifier(const QString& identifier) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].identifier == identifier)
            return i;
    return -1;
}

// The position must lie between 0 and the column count; it is not checked here. The list may
// change only between the begin and end calls, since attached views adjust themselves on those
// signals.
void MeetingPlannerGridModel::insertGridColumn(int position, const Column& column) {
    beginInsertColumns({}, position, position);
    m_columns.insert(position, column);
    endInsertColumns();
}

// The columnsRemoved signal goes out from endRemoveColumns(), so the view's handler sees the
// shortened list when it corrects its selected column.
void MeetingPlannerGridModel::removeGridColumn(int position) {
    beginRemoveColumns({}, position, position);
    m_columns.removeAt(position);
    endRemoveColumns();
}

void MeetingPlannerGridModel::moveGridColumn(int from, int to) {
    if (from == to)
        return;
    // Qt wants the column before which the moved one lands, counted before the move: 1 to 3 needs
    // 4, while 3 to 1 needs 1. Equal positions are refused by Qt, hence the early return above.
    beginMoveColumns({}, from, from, {}, to > from ? to + 1 : to);
    m_columns.move(from, to);
    endMoveColumns();
}

// The position must be an existing column. A new identifier leads cell() to other records, so the
// whole column is announced as changed along with its header.
void MeetingPlannerGridModel::setColumn(int position, const Column& column) {
    m_columns[position] = column;
    Q_EMIT headerDataChanged(Qt::Horizontal, position, position);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, position), index(rowCount() - 1, position));
}

// Only the pointer is kept, so the info must outlive its use here or be replaced first. The reset
// makes an attached selection model drop its selection without sending selectionChanged.
void MeetingPlannerGridModel::setInfo(const MeetingPlannerInfo* info) {
    beginResetModel();
    m_info = info;
    endResetModel();
}

// The result points into the info's own list and is good only while that list stays unchanged. A
// column without an entry, or with fewer records than there are slots, gives null, which data()
// turns into an empty value.
const MeetingPlannerCellRecord* MeetingPlannerGridModel::cell(int row, int column) const {
    if (!m_info || column < 0 || column >= m_columns.size())
        return nullptr;
    const auto it = m_info->columns.constFind(m_columns[column].identifier);
    if (it == m_info->columns.constEnd() || row < 0 || row >= it->size())
        return nullptr;
    return &(*it)[row];
}

int MeetingPlannerGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_info ? 0 : m_info->slotCount();
}

int MeetingPlannerGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant MeetingPlannerGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    const MeetingPlannerCellRecord* c = cell(index.row(), index.column());
    return c ? QVariant(c->time) : QVariant();
}

QVariant MeetingPlannerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags MeetingPlannerGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

// --- Selection --------------------------------------------------------------------------

void MeetingPlannerSelectionModel::select(const QItemSelection& selection, SelectionFlags command) {
    const QAbstractItemModel* m = model();
    // Without columns no range can be built, and NoUpdate changes nothing, so both go straight to
    // the base class.
    if (!m || m->columnCount() == 0 || (command & NoUpdate)) {
        QItemSelectionModel::select(selection, command);
        return;
    }
    // The command is replayed on plain row numbers, starting from the rows selected now unless
    // Clear is set. With 3 to 5 selected, toggling 6 gives 3 to 6; toggling 8 gives {3,4,5,8},
    // which falls back to row 8.
    QList<int> rows;
    if (!(command & Clear))
        for (const QModelIndex& i : selectedRows())
            rows << i.row();
    QList<int> touched;
    for (const QItemSelectionRange& range : selection)
        for (int r = range.top(); r <= range.bottom(); ++r)
            touched << r;
    for (int r : touched) {
        const bool selected = rows.contains(r);
        if ((command & Select) && !(command & Toggle) && !selected)
            rows << r;
        else if ((command & Deselect) && selected)
            rows.removeAll(r);
        else if (command & Toggle) {
            if (selected)
                rows.removeAll(r);
            else
                rows << r;
        }
    }
    // The view's current row counts as the clicked one, then the last row touched. With neither it
    // is -1, which the check on rows.first() below keeps out of the result.
    const int clicked = currentIndex().isValid() ? currentIndex().row() : (touched.isEmpty() ? -1 : touched.last());
    rows = contiguousRows(rows, clicked);
    QItemSelection result;
    if (!rows.isEmpty() && rows.first() >= 0)
        result.select(m->index(rows.first(), 0), m->index(rows.last(), m->columnCount() - 1));
    // The finished run replaces the old selection whatever the command was. The call names the
    // base class because a plain select() would come back here.
    QItemSelectionModel::select(result, ClearAndSelect);
}

// --- View -------------------------------------------------------------------------------

MeetingPlannerTableView::MeetingPlannerTableView(QWidget* parent)
    : EmbeddedVLTableView(parent), m_model(new MeetingPlannerGridModel(this)) {
    setModel(m_model);
    // This must follow setModel(), which installs a default selection model of its own.
    m_selection = new MeetingPlannerSelectionModel(m_model, this);
    setSelectionModel(m_selection);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(kMinimumColumnWidth);
    horizontalHeader()->setMaximumSectionSize(kMaximumColumnWidth);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setDragEnabled(true);
    setDragDropMode(DragOnly);
    setAcceptDrops(false);
    setDefaultDropAction(Qt::CopyAction);
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &MeetingPlannerTableView::onSectionClicked);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &MeetingPlannerTableView::onSectionMoved);
    // clearSelection() in selectColumn() also arrives here, but with nothing selected, so it does
    // not undo the column being chosen.
    connect(m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_selection->hasSelection() && m_selectedColumn >= 0) {
            m_selectedColumn = -1;
            viewport()->update();
            Q_EMIT columnSelectionChanged();
        }
        Q_EMIT rowSelectionChanged();
    });
    // With column 4 selected, removing column 2 leaves the same column selected at position 3, so
    // the number shifts without a signal. Removing the selected column itself clears the selection
    // and signals it.
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (m_selectedColumn >= first && m_selectedColumn <= last)
            selectColumn(-1);
        else if (m_selectedColumn > last)
            m_selectedColumn -= last - first + 1;
    });
}

QString MeetingPlannerTableView::emptyMessage() { return Bundle::mainBundle().localizedString(QStringLiteral("NoCities")); }

void MeetingPlannerTableView::selectColumn(int column) {
    if (column >= m_model->columnCount())
        column = -1;
    // A refused column returns before anything is cleared, so the present row or column selection
    // survives.
    if (column >= 0 && m_model->columns()[column].identifier == planner::UTCColumn)
        return;
    if (column >= 0)
        m_selection->clearSelection();
    if (column == m_selectedColumn)
        return;
    m_selectedColumn = column;
    viewport()->update();
    // The header paints in a viewport of its own, which updating the table's viewport does not
    // reach.
    horizontalHeader()->viewport()->update();
    Q_EMIT columnSelectionChanged();
}

QList<int> MeetingPlannerTableView::selectedRowList() const {
    QList<int> rows;
    for (const QModelIndex& i : m_selection->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A range that does not fit the model clears the selection instead of being cut to size.
void MeetingPlannerTableView::selectRows(int first, int last) {
    if (first < 0 || last < first || last >= m_model->rowCount() || m_model->columnCount() == 0) {
        clearRowSelection();
        return;
    }
    m_selection->setCurrentIndex(m_model->index(first, 0), QItemSelectionModel::NoUpdate);
    m_selection->select(QItemSelection(m_model->index(first, 0), m_model->index(last, m_model->columnCount() - 1)),
                        QItemSelectionModel::ClearAndSelect);
}

void MeetingPlannerTableView::clearRowSelection() { m_selection->clearSelection(); }

// A width of 80 becomes 100 and one of 450 becomes 300.
void MeetingPlannerTableView::setColumnWidthClamped(int column, int width) {
    setColumnWidth(column, std::clamp(width, kMinimumColumnWidth, kMaximumColumnWidth));
}

void MeetingPlannerTableView::onSectionClicked(int logical) {
    // Qt selects the column's rows on a header click; the grid selects the column itself.
    selectColumn(logical);
}

void MeetingPlannerTableView::onSectionMoved(int, int oldVisual, int newVisual) {
    // moveSection() below sends sectionMoved again; without this flag the undoing would itself be
    // undone, over and over.
    if (m_undoingMove)
        return;
    // Columns stay in model order on screen: the model moves, never only the header.
    m_undoingMove = true;
    horizontalHeader()->moveSection(newVisual, oldVisual);
    m_undoingMove = false;
    // Since the header is kept in model order, these visual positions are also model columns.
    Q_EMIT columnDragged(oldVisual, newVisual);
}

void MeetingPlannerTableView::paintEvent(QPaintEvent* event) {
    if (m_model->columnCount() > 0) {
        EmbeddedVLTableView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const QRect clip = viewport()->rect();
    painter.fillRect(clip, calibratedGrey(0.9));
    QFont font = this->font();
    font.setPixelSize(24);
    painter.setFont(font);
    painter.setPen(calibratedGrey(0.5));
    const QFontMetrics metrics(font);
    const QString text = metrics.elidedText(emptyMessage(), Qt::ElideMiddle, clip.width());
    QRect r = clip;
    // In a viewport 200 high with text 30 high, the top moves down by 85. setY() keeps the bottom
    // edge, so the height has to be set afterwards. A viewport lower than the text draws from its
    // top.
    if (r.height() > metrics.height()) {
        r.setY(r.y() + qRound((r.height() - metrics.height()) / 2.0));
        r.setHeight(metrics.height());
    }
    painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void MeetingPlannerTableView::startDrag(Qt::DropActions) {
    const QList<int> rows = selectedRowList();
    // The callback gets the rows in ascending order and is not asked when none is selected. QDrag
    // takes ownership of the data it returns.
    QMimeData* data = m_dragData && !rows.isEmpty() ? m_dragData(rows) : nullptr;
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void MeetingPlannerTableView::resizeEvent(QResizeEvent* event) {
    EmbeddedVLTableView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        Q_EMIT widthChanged();
}

void MeetingPlannerTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Below the last row this is -1, and the signal still goes out, so receivers have to expect
    // it.
    const int row = rowAt(int(event->position().y()));
    EmbeddedVLTableView::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked(row);
}

} // namespace hrl
