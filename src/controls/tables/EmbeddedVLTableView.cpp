/*
 * Hands the table's focus, activation and parent changes to its FocusDrawerLink, then lets
 * VLTableView handle them as usual.
 */
#include "controls/tables/EmbeddedVLTableView.h"

#include <QStyleOptionFrame>

namespace hrl {

EmbeddedVLTableView::EmbeddedVLTableView(QWidget* parent) : VLTableView(parent) {}

EmbeddedVLTableView::~EmbeddedVLTableView() {
    // Runs while m_focus still exists, so the drawer does not keep a ring for a table that is
    // gone.
    m_focus.tableGoes();
}

void EmbeddedVLTableView::setFocusDrawer(VLFocusDrawer* drawer) {
    m_focus.setDrawer(drawer);
    // The frame's look depends on whether a drawer is set, so it needs repainting.
    update();
}

void EmbeddedVLTableView::initStyleOption(QStyleOptionFrame* option) const {
    VLTableView::initStyleOption(option);
    // The base class fills in the state first; clearing the flag before that would be undone.
    if (m_focus.drawer())
        option->state &= ~QStyle::State_HasFocus;
}

void EmbeddedVLTableView::focusInEvent(QFocusEvent* event) {
    m_focus.focusIn();
    VLTableView::focusInEvent(event);
}

void EmbeddedVLTableView::focusOutEvent(QFocusEvent* event) {
    m_focus.focusOut(*event);
    VLTableView::focusOutEvent(event);
}

bool EmbeddedVLTableView::event(QEvent* event) {
    m_focus.event(*event, *this);
    return VLTableView::event(event);
}

} // namespace hrl
