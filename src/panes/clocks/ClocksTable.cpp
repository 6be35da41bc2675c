/*
 * Shows the global clock list as a table and turns mouse work on it into calls on the pane. The
 * model keeps only a row count, its columns and their titles, and reads cell values from
 * gClocksList when asked, so reload() has to follow a change in the number of clocks. A press on a
 * check box is remembered and reaches the pane at the release. In a drag the pane holds the rows:
 * the view hands them over before the drag starts, the model asks the pane about each drop
 * position, and the view reports the end.
 */
#include "panes/clocks/ClocksTable.h"

#include "panes/clocks/Clocks.h"

#include "controls/AccessibleNames.h"
#include "controls/ModifierFlags.h"
#include "faces/LabelImage.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace hrl {

namespace {

const QString kClockColumn = QStringLiteral("Clock");

} // namespace

ClocksTableModel::ClocksTableModel(Clocks& pane)
    : QAbstractTableModel(&pane),
      m_pane(pane), m_columns{field::Visible, field::VisibleInDock, field::VisibleInMenuBar,
                              kClockColumn, field::Label} {}

// Shared with ClocksTableView, which uses it to tell a click on a box from a click that selects.
bool ClocksTableModel::isCheckBoxColumn(const QString& identifier) {
    return identifier == field::Visible || identifier == field::VisibleInDock ||
           identifier == field::VisibleInMenuBar;
}

void ClocksTableModel::insertColumnWithIdentifier(const QString& identifier, int position) {
    if (m_columns.contains(identifier))
        return;
    // beginInsertColumns() needs a position from 0 to the column count. With five columns, 9
    // becomes 5 and appends, and -1 becomes 0.
    position = std::clamp(position, 0, int(m_columns.size()));
    beginInsertColumns({}, position, position);
    m_columns.insert(position, identifier);
    endInsertColumns();
}

void ClocksTableModel::removeColumnWithIdentifier(const QString& identifier) {
    const int c = columnOf(identifier);
    if (c < 0)
        return;
    beginRemoveColumns({}, c, c);
    m_columns.removeAt(c);
    endRemoveColumns();
}

// The title is kept even when no such column is present, so it can be set before the column is
// inserted and is still there if the column is removed and comes back.
void ClocksTableModel::setColumnTitle(const QString& identifier, const QString& title) {
    m_titles.insert(identifier, title);
    if (const int c = columnOf(identifier); c >= 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, c, c);
}

// A change in the number of clocks is reported as rows added or removed at the end, whichever
// clocks really came or went. From five clocks to three, rows 3 and 4 are removed and a selection
// on rows 0 to 2 survives. A model reset would drop it.
void ClocksTableModel::reload() {
    const int rows = gClocksList ? int(gClocksList->numClocks()) : 0;
    if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        // rowCount() reports m_rows, so it may change only between the begin and the end call.
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    // The remaining rows may now stand for other clocks, so each cell is announced as changed.
    // Without rows or columns there is no valid corner index to give.
    if (m_rows > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

int ClocksTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ClocksTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ClocksTableModel::data(const QModelIndex& index, int role) const {
    // The list can be shorter than m_rows until the next reload(); such a row reads as empty.
    if (!index.isValid() || !gClocksList || index.row() >= gClocksList->numClocks() ||
        index.column() >= columnCount())
        return {};
    const QString& id = m_columns.at(index.column());
    const int row = index.row();
    // Check boxes and label images show no text: they read as their column and clock.
    if (role == Qt::AccessibleTextRole && id != kClockColumn)
        return accessibleCellName(m_titles.value(id), gClocksList->nameAtIndex(row, false, 0));
    if (id == kClockColumn)
        return role == Qt::DisplayRole
                   ? QVariant(gClocksList->digitalClockAtIndex(row, m_pane.tableDate(), false))
                   : QVariant();
    if (id == field::Label) {
        if (role != Qt::DecorationRole)
            return {};
        // The label number picks the image. Where there is none the cell returns an invalid value,
        // and the delegate paints it as an ordinary cell.
        const LabelImage* image =
            labelImageForLabel(gClocksList->clockAtIndex(row).value(field::Label).integerValue());
        return image ? QVariant(image->image()) : QVariant();
    }
    // From here on the identifier itself is the key of a boolean in the clock.
    if (role == Qt::CheckStateRole)
        return gClocksList->clockAtIndex(row).value(id).boolValue() ? Qt::Checked : Qt::Unchecked;
    // The opposite of the test in flags(), so a box drawn disabled is also one that a click leaves
    // alone.
    if (role == LockedRole)
        return !m_pane.checkBoxEnabled(id, row);
    return {};
}

QVariant ClocksTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    const QString& id = m_columns.at(section);
    if (role == Qt::DisplayRole)
        return m_titles.value(id);
    if (role == Qt::TextAlignmentRole && id != kClockColumn)
        return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && isCheckBoxColumn(id))
        return Bundle::mainBundle().localizedString(QStringLiteral("VisibilityColumnToolTip"));
    return {};
}

Qt::ItemFlags ClocksTableModel::flags(const QModelIndex& index) const {
    // Drops go between rows only.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    const QString& id = m_columns.at(index.column());
    f |= Qt::ItemIsEnabled;
    // A locked box loses only the checkable flag. The item stays enabled, so its row can still be
    // selected and dragged; mouseReleaseEvent() looks at this flag before it changes a box.
    if (isCheckBoxColumn(id) && m_pane.checkBoxEnabled(id, index.row()))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// The way in for changes that Qt makes through the model. No mouse event is known here, so the
// pane gets 0 as modifier flags, whereas mouseReleaseEvent() calls the pane itself with the real
// ones.
bool ClocksTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() ||
        !isCheckBoxColumn(m_columns.at(index.column())))
        return false;
    m_pane.checkBoxClicked(m_columns.at(index.column()), index.row(), value.toInt() == Qt::Checked,
                           0);
    return true;
}

QStringList ClocksTableModel::mimeTypes() const {
    return {QString(Clocks::kTableDragType)};
}

// Qt passes an invalid parent for a drop between rows, and also for one on the empty area, where
// the row is -1. The pane gets that row unchanged and decides.
bool ClocksTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                       const QModelIndex& parent) const {
    return action == Qt::MoveAction &&
           m_pane.validateDrop(row, !parent.isValid(),
                               data && data->hasFormat(QString(Clocks::kTableDragType)));
}

// Asks the same question again before acting, then lets the pane move its own rows. Only the
// format of the mime data is tested; its content is not read.
bool ClocksTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                    int column, const QModelIndex& parent) {
    return canDropMimeData(data, action, row, column, parent) && m_pane.acceptDrop(row);
}

void ClocksTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const bool box = o.features & QStyleOptionViewItem::HasCheckIndicator;
    // The decoration is asked for directly as well, so an image counts even if the style option
    // has no icon for it.
    const bool image = !o.icon.isNull() || index.data(Qt::DecorationRole).canConvert<QImage>();
    if (!box && !image) {
        // The base class fills in a style option itself, so it gets the untouched one.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection, then the box or the image in its middle.
    QStyleOptionViewItem background = o;
    // Without these features, icon and text the style draws just the cell's background. Left in,
    // box or image would appear a second time at the style's usual place.
    background.features &=
        ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
    background.icon = QIcon();
    background.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    if (box) {
        QStyleOptionViewItem check = o;
        // The style supplies the size of the box; its position is then replaced by the centre of
        // the cell.
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, widget);
        check.rect.moveCenter(o.rect.center());
        check.state &= ~QStyle::State_HasFocus;
        // The primitive is drawn from the state flags, not from checkState, so the value has to be
        // carried over.
        check.state |= o.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        if (index.data(ClocksTableModel::LockedRole).toBool())
            check.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        return;
    }
    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    // Size in logical pixels: an image of 32 by 32 with a device pixel ratio of 2 is drawn 16 by
    // 16. It is centred and not scaled to the cell.
    const QSizeF size = picture.deviceIndependentSize();
    QRectF target(QPointF(), size);
    target.moveCenter(QRectF(o.rect).center());
    painter->drawImage(target, picture);
}

ClocksTableView::ClocksTableView(Clocks& pane, QWidget* parent)
    : EmbeddedVLTableView(parent), m_pane(pane) {
    setItemDelegate(new ClocksTableDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionsClickable(true); // a press focuses the table
    horizontalHeader()->setHighlightSections(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    // canDropMimeData() takes nothing but a move, so the default action has to be one.
    setDefaultDropAction(Qt::MoveAction);
}

// Replaces Qt's own version, which removes the dragged rows from the model after a move. Here the
// pane does the moving.
void ClocksTableView::startDrag(Qt::DropActions) {
    const QList<int> rows = m_pane.selectedRows();
    // The pane must hold the rows before the drag runs, because ownDrag() asks it for them on
    // every drag event.
    if (rows.isEmpty() || !m_pane.writeRows(rows))
        return;
    auto* data = new QMimeData;
    data->setData(QString(Clocks::kTableDragType), {});
    QDrag drag(this);
    // The drag object owns the mime data from here on.
    drag.setMimeData(data);
    // Returns only when the drag is over, so a drop on this table has already been handled, with
    // the rows still held, when dragEnded() is called.
    drag.exec(Qt::MoveAction, Qt::MoveAction);
    // Dropped, refused or cancelled: the rows are no longer in flight.
    m_pane.dragEnded();
}

// The mime data is empty and proves nothing about its origin, so the source widget and the rows
// held by the pane are tested instead. A drag from another application has a null source.
bool ClocksTableView::ownDrag(const QDropEvent* event) const {
    return event->source() == this && m_pane.draggedRows();
}

void ClocksTableView::dragEnterEvent(QDragEnterEvent* event) {
    if (!ownDrag(event)) {
        event->ignore();
        return;
    }
    EmbeddedVLTableView::dragEnterEvent(event);
}

void ClocksTableView::dragMoveEvent(QDragMoveEvent* event) {
    if (!ownDrag(event)) {
        event->ignore();
        return;
    }
    EmbeddedVLTableView::dragMoveEvent(event);
}

void ClocksTableView::dropEvent(QDropEvent* event) {
    if (!ownDrag(event)) {
        event->ignore();
        return;
    }
    EmbeddedVLTableView::dropEvent(event);
}

// The index is set even when the answer is false. A locked box counts as a box too: a click on it
// neither changes it nor selects its row.
bool ClocksTableView::isBoxClick(const QMouseEvent& event, QModelIndex* index) const {
    *index = indexAt(event.position().toPoint());
    return index->isValid() &&
           ClocksTableModel::isCheckBoxColumn(
               m_pane.clocksModel().columnIdentifiers().value(index->column())) &&
           (event.button() == Qt::LeftButton || event.button() == Qt::RightButton) &&
           !(event.modifiers() & Qt::ControlModifier); // Ctrl-click selects
}

void ClocksTableView::mousePressEvent(QMouseEvent* event) {
    QModelIndex index;
    if (!isBoxClick(*event, &index)) {
        // Forgets an earlier press on a box, so that the release of this one goes to the base
        // class as well.
        m_pressedBox = QPersistentModelIndex();
        EmbeddedVLTableView::mousePressEvent(event);
        return;
    }
    // A box takes the click; the selection stays as it is.
    m_pressedBox = index;
    event->accept();
}

void ClocksTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    QModelIndex index;
    if (!isBoxClick(*event, &index)) {
        EmbeddedVLTableView::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a quick pair arrives as a double click. Remembering the box again lets
    // the second release change it back.
    m_pressedBox = index;
    event->accept();
}

void ClocksTableView::mouseReleaseEvent(QMouseEvent* event) {
    // The remembered index is persistent: if its row or column was removed since the press it is
    // invalid, and the release is handled as an ordinary one.
    if (!m_pressedBox.isValid()) {
        EmbeddedVLTableView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    const QModelIndex pressed = m_pressedBox;
    // Cleared before the pane is called, so that no press is pending whatever the click sets off
    // there.
    m_pressedBox = QPersistentModelIndex();
    event->accept();
    // Releasing over another cell cancels the click, and a locked box ends here.
    if (index != pressed || !(model()->flags(index) & Qt::ItemIsUserCheckable))
        return;
    // The pane is told the new state, the opposite of what the model shows now.
    const bool on = model()->data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    m_pane.checkBoxClicked(m_pane.clocksModel().columnIdentifiers().at(index.column()), index.row(),
                           !on, hrl::modifierFlags(event->modifiers(), event->button()));
}

} // namespace hrl
