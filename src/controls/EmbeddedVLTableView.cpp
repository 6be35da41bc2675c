#include "controls/EmbeddedVLTableView.h"

#include "controls/VLFocusDrawer.h"

#include <QFocusEvent>
#include <QStyleOptionFrame>

namespace hrl {

EmbeddedVLTableView::EmbeddedVLTableView(QWidget* parent) : VLTableView(parent) {}

EmbeddedVLTableView::~EmbeddedVLTableView() {
    if (m_focusDrawer)
        m_focusDrawer->resignFirstResponder();
}

void EmbeddedVLTableView::setFocusDrawer(VLFocusDrawer* drawer) {
    m_focusDrawer = drawer;
    update();
}

void EmbeddedVLTableView::initStyleOption(QStyleOptionFrame* option) const {
    VLTableView::initStyleOption(option);
    if (m_focusDrawer)
        option->state &= ~QStyle::State_HasFocus;
}

void EmbeddedVLTableView::focusInEvent(QFocusEvent* event) {
    if (m_focusDrawer)
        m_focusDrawer->becomeFirstResponder();
    VLTableView::focusInEvent(event);
}

void EmbeddedVLTableView::focusOutEvent(QFocusEvent* event) {
    // A window that stops being active keeps its focus widget: only the ring goes.
    if (m_focusDrawer) {
        if (event->reason() == Qt::ActiveWindowFocusReason ||
            event->reason() == Qt::PopupFocusReason)
            m_focusDrawer->update();
        else
            m_focusDrawer->resignFirstResponder();
    }
    VLTableView::focusOutEvent(event);
}

bool EmbeddedVLTableView::event(QEvent* event) {
    // The window became or stopped being the active one: the ring follows.
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
        m_focusDrawer)
        m_focusDrawer->update();
    // Leaving the drawer's window: the ring goes with the table.
    if (event->type() == QEvent::ParentChange && m_focusDrawer &&
        (!parentWidget() || window() != m_focusDrawer->window()))
        m_focusDrawer->resignFirstResponder();
    return VLTableView::event(event);
}

} // namespace hrl
