/*
 * Runs the header of a table with togglable columns: it paints sections through the cells in
 * m_cells, keeps their mouse-over state current and opens a column's menu from its plate. Tracking
 * is only the flag m_hasTrackingRect; while it is set, enter, leave, move, resize and toolbar
 * events all end in _setMouseOver, which updates the popup cells and repaints. A press asks the
 * parent table and its controller before it lays out the cell and tests the plate.
 */
#include "controls/tables/PopupTableHeaderView.h"

#include "controls/VLPopUpButtonCell_LionFix.h"
#include "controls/tables/ColumnToggle.h"
#include "controls/tables/PopupTableHeaderCell.h"
#include "controls/windows/VLToolbar.h"

#include "platform/process/NotificationCenter.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace hrl {

PopupTableHeaderView::PopupTableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    for (const QLatin1String name : {VLToolbar::kShowNotification, VLToolbar::kHideNotification})
        NotificationCenter::defaultCenter().addObserver(this, name, std::nullopt,
                                                        [this](const Notification&) { _updateTrackingRect(); });
}

// The observers' callback captures this, so it has to be removed before the header is gone.
PopupTableHeaderView::~PopupTableHeaderView() { NotificationCenter::defaultCenter().removeObserver(this); }

// The header owns the cell; replacing or erasing it ends the pointer that headerCell gave out
// earlier.
void PopupTableHeaderView::setHeaderCell(int logicalIndex, std::unique_ptr<TruncatedTableHeaderCell> cell) {
    if (cell)
        m_cells[logicalIndex] = std::move(cell);
    else
        m_cells.erase(logicalIndex);
    viewport()->update();
}

TruncatedTableHeaderCell* PopupTableHeaderView::headerCell(int logicalIndex) const {
    const auto it = m_cells.find(logicalIndex);
    return it == m_cells.end() ? nullptr : it->second.get();
}

bool PopupTableHeaderView::tableAllowsColumnToggle() const {
    // Without a parent, or with one that is not a ColumnToggleTable, the cast gives null and
    // toggling counts as not allowed.
    const auto* table = dynamic_cast<const ColumnToggleTable*>(parentWidget());
    return table && table->allowColumnToggle();
}

bool PopupTableHeaderView::mouseIsInside() const {
    return viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos()));
}

void PopupTableHeaderView::installTracking() {
    m_hasTrackingRect = true;
    // A mouse already over the header sends no enter event, so its position is checked once at the
    // start.
    _setMouseOver(mouseIsInside());
}

void PopupTableHeaderView::setColumnToggleTracking(bool track) {
    if (track && !m_hasTrackingRect)
        installTracking();
    else if (!track && m_hasTrackingRect)
        m_hasTrackingRect = false;
}

void PopupTableHeaderView::_updateTrackingRect() {
    if (m_hasTrackingRect)
        _setMouseOver(mouseIsInside());
}

void PopupTableHeaderView::_setMouseOver(bool over) {
    // The state goes to the popup cells of all sections, not just the one under the mouse; plain
    // truncated cells have no such state and are skipped.
    for (auto& [index, cell] : m_cells)
        if (auto* popup = dynamic_cast<PopupTableHeaderCell*>(cell.get()))
            popup->setMouseOver(over);
    viewport()->repaint();
}

void PopupTableHeaderView::showEvent(QShowEvent* event) {
    QHeaderView::showEvent(event);
    // The table may have switched tracking on before the header was shown; the flag keeps it from
    // being installed twice.
    if (tableAllowsColumnToggle() && !m_hasTrackingRect)
        installTracking();
}

void PopupTableHeaderView::resizeEvent(QResizeEvent* event) {
    QHeaderView::resizeEvent(event);
    _updateTrackingRect();
}

void PopupTableHeaderView::moveEvent(QMoveEvent* event) {
    QHeaderView::moveEvent(event);
    _updateTrackingRect();
}

void PopupTableHeaderView::hideEvent(QHideEvent* event) {
    // Clearing the flag makes the next showEvent install tracking again and so look afresh at
    // where the mouse is.
    if (tableAllowsColumnToggle())
        m_hasTrackingRect = false;
    QHeaderView::hideEvent(event);
}

void PopupTableHeaderView::enterEvent(QEnterEvent* event) {
    QHeaderView::enterEvent(event);
    if (m_hasTrackingRect)
        _setMouseOver(true);
}

void PopupTableHeaderView::leaveEvent(QEvent* event) {
    QHeaderView::leaveEvent(event);
    if (m_hasTrackingRect)
        _setMouseOver(false);
}

void PopupTableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    TruncatedTableHeaderCell* cell = headerCell(logicalIndex);
    if (!cell) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section's background and sort indicator as the header draws them; the cell draws
    // the title over it.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // Ascending order maps to SortDown, the same pairing that QHeaderView uses for its own
    // sections.
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                           : QStyleOptionHeader::SortUp;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    if (option.sortIndicator != QStyleOptionHeader::None) {
        // The arrow needs its own rectangle, which the style derives from the whole section's
        // option, so a copy is changed.
        QStyleOptionHeader arrow = option;
        arrow.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &option, this);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
    painter->restore();
    // Comes last, because the section background would otherwise cover the title or plate.
    cell->drawInteriorWithFrame(*painter, rect, *this, logicalIndex);
}

void PopupTableHeaderView::popUpMenu(QMenu& menu, const QRect& below) {
    VLPopUpButtonCell_LionFix cell;
    menu.exec(viewport()->mapToGlobal(cell.menuLocation(below)));
}

// Handles a press on the plate of a togglable column itself; any other press goes on to
// QHeaderView, which sorts or resizes as usual.
void PopupTableHeaderView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int column = logicalIndexAt(at);
    const auto* table = dynamic_cast<const ColumnToggleTable*>(parentWidget());
    auto* cell = dynamic_cast<PopupTableHeaderCell*>(headerCell(column));
    if (column >= 0 && cell && table && table->allowColumnToggle() && table->columnToggleController() &&
        table->columnToggleController()->columnIsTogglable(table->columnIdentifier(column))) {
        const QRect header(sectionViewportPosition(column), 0, sectionSize(column), viewport()->height());
        // The cell may not have been laid out at this size yet, as painting does so only when it
        // draws the plate.
        cell->_calculateLayoutForFrame(QSizeF(header.size()));
        const int plate = int(cell->popUpCellSize());
        // A section at x 100 with a plate of 78 takes presses from x 103 to 180.
        const QRect hit(header.x() + 3, header.y(), plate, header.height());
        if (plate > 0 && hit.contains(at)) {
            cell->setPressed(true);
            // Painted at once, so that the pressed look is on screen before the menu's own event
            // loop starts.
            viewport()->repaint();
            // The menu is a QPointer: when it was never set or is already deleted, the press opens
            // nothing but still counts as handled.
            if (QMenu* menu = cell->toggleMenu().menu)
                popUpMenu(*menu, QRect(header.x(), header.y(), plate, header.height()));
            // popUpMenu returns only once the menu is closed, so the plate looks pressed for as
            // long as the menu is open.
            cell->setPressed(false);
            viewport()->repaint();
            if (parentWidget() && !parentWidget()->hasFocus())
                parentWidget()->setFocus(Qt::MouseFocusReason);
            // Skipping the base class keeps a press on the plate from also starting a sort or a
            // resize.
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

} // namespace hrl
