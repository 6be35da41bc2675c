/*
 * Reports focus changes and other events to a FocusDrawerLink before the base class handles them,
 * so that a drawer can show the focus in the table's place.
 */
#include "panes/locations-table/EmbeddedLocationsTableView.h"

#include <QStyleOptionFrame>

namespace hrl {

EmbeddedLocationsTableView::EmbeddedLocationsTableView(QWidget* parent)
    : LocationsTableView(parent) {}

EmbeddedLocationsTableView::~EmbeddedLocationsTableView() {
    // The link hears of the end while it is still a living member of the table.
    m_focus.tableGoes();
}

void EmbeddedLocationsTableView::setFocusDrawer(VLFocusDrawer* drawer) {
    m_focus.setDrawer(drawer);
    update();
}

void EmbeddedLocationsTableView::initStyleOption(QStyleOptionFrame* option) const {
    // The base class comes first, since it may set the flag that is cleared next.
    LocationsTableView::initStyleOption(option);
    if (m_focus.drawer())
        option->state &= ~QStyle::State_HasFocus;
}

void EmbeddedLocationsTableView::focusInEvent(QFocusEvent* event) {
    m_focus.focusIn();
    LocationsTableView::focusInEvent(event);
}

void EmbeddedLocationsTableView::focusOutEvent(QFocusEvent* event) {
    m_focus.focusOut(*event);
    LocationsTableView::focusOutEvent(event);
}

bool EmbeddedLocationsTableView::event(QEvent* event) {
    m_focus.event(*event, *this);
    return LocationsTableView::event(event);
}

} // namespace hrl
