#include "controls/tables/FocusDrawerLink.h"

#include "controls/tables/VLFocusDrawer.h"

#include <QFocusEvent>

namespace hrl {

VLFocusDrawer* FocusDrawerLink::drawer() const {
    return m_drawer;
}

void FocusDrawerLink::setDrawer(VLFocusDrawer* drawer) {
    m_drawer = drawer;
}

void FocusDrawerLink::focusIn() {
    if (m_drawer)
        m_drawer->becomeFirstResponder();
}

void FocusDrawerLink::focusOut(const QFocusEvent& event) {
    if (!m_drawer)
        return;
    // A window that stops being active keeps its focus widget: only the ring goes.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        m_drawer->update();
    else
        m_drawer->resignFirstResponder();
}

void FocusDrawerLink::event(const QEvent& event, const QWidget& table) {
    if (!m_drawer)
        return;
    // The window became or stopped being the active one: the ring follows.
    if (event.type() == QEvent::WindowActivate || event.type() == QEvent::WindowDeactivate)
        m_drawer->update();
    // Leaving the drawer's window: the ring goes with the table.
    if (event.type() == QEvent::ParentChange &&
        (!table.parentWidget() || table.window() != m_drawer->window()))
        m_drawer->resignFirstResponder();
}

void FocusDrawerLink::tableGoes() {
    if (m_drawer)
        m_drawer->resignFirstResponder();
}

} // namespace hrl
