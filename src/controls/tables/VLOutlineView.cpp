/*
 * Offers key presses and expansion signals of a tree view to whichever callback interfaces the
 * delegate also derives from, looked up by dynamic_cast at each event. A key whose callback is
 * absent or answers false goes on to QTreeView. Mouse presses and double clicks store their
 * modifier word before Qt handles them, so code run by a selection change in that handling already
 * reads the new word.
 */
#include "controls/tables/VLOutlineView.h"

#include "controls/ModifierFlags.h"
#include "controls/tables/VLOutlineViewDelegate.h"
#include "controls/tables/VLTableView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace hrl {

VLOutlineView::VLOutlineView(QWidget* parent) : QTreeView(parent) {}

void VLOutlineView::setDelegate(VLOutlineViewDelegate* delegate) {
    m_delegate = delegate;
    followExpansions(dynamic_cast<VLOutlineViewExpandCollapse*>(delegate) != nullptr);
}

void VLOutlineView::followExpansions(bool follow) {
    // A live connection counts as following, so replacing one delegate that takes expansions by
    // another does not connect the signals twice.
    if (follow == bool(m_expanded))
        return;
    if (follow) {
        m_expanded =
            connect(this, &QTreeView::expanded, this, &VLOutlineView::onItemDidExpandOrCollapse);
        m_collapsed =
            connect(this, &QTreeView::collapsed, this, &VLOutlineView::onItemDidExpandOrCollapse);
    } else {
        disconnect(m_expanded);
        disconnect(m_collapsed);
        m_expanded = m_collapsed = QMetaObject::Connection();
    }
}

void VLOutlineView::onItemDidExpandOrCollapse(const QModelIndex& item) {
    // The cast of a null delegate gives null, so a view without one makes no call.
    if (auto* d = dynamic_cast<VLOutlineViewExpandCollapse*>(m_delegate))
        d->itemExpandedOrCollapsedInOutlineView(item, *this);
}

void VLOutlineView::keyPressEvent(QKeyEvent* event) {
    if (isDeleteKey(*event)) {
        if (auto* d = dynamic_cast<VLOutlineViewDeleteRow*>(m_delegate);
            d && d->deleteRowInOutlineView(*this))
            return;
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        if (auto* d = dynamic_cast<VLOutlineViewChangeSelection*>(m_delegate)) {
            const quint32 flags = hrl::modifierFlags(event->modifiers());
            // Each masked flag converts to bool: Shift with the up arrow passes true, false, true.
            if (d->changeSelectionInOutlineView(*this, event->key() == Qt::Key_Up,
                                                flags & modifier::kOption,
                                                flags & modifier::kShift))
                return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void VLOutlineView::mousePressEvent(QMouseEvent* event) {
    m_modifiers = hrl::modifierFlags(event->modifiers(), event->button());
    QTreeView::mousePressEvent(event);
}

void VLOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_modifiers = hrl::modifierFlags(event->modifiers(), event->button());
    QTreeView::mouseDoubleClickEvent(event);
}

} // namespace hrl
