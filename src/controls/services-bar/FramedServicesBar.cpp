/*
 * Assembles a framed services bar with its three buttons and two menus, and wraps a bar in a row
 * layout. The returned struct holds plain pointers and deletes nothing: buttons and menus are
 * freed with the bar through Qt's parent chain, but the bar starts without a parent and the caller
 * has to give it one.
 */
#include "controls/services-bar/FramedServicesBar.h"

#include "controls/services-bar/VLServiceButton.h"
#include "controls/services-bar/VLServicePopUpButton.h"
#include "controls/services-bar/VLServicesBarAppearance.h"

#include <QHBoxLayout>
#include <QMenu>

namespace hrl {

FramedServicesBar makeFramedServicesBar() {
    FramedServicesBar parts;
    parts.bar = new VLServicesBar;
    parts.bar->setBottomBarStyle(VLServicesBar::Framed);
    // setBottomBarStyle returns early when the style is unchanged; this call applies the framed
    // height in either case, before the buttons read it.
    parts.bar->setBarIsAtContainerBottom(false);
    parts.bar->setMinimumHeight(int(VLServicesBarAppearance::bottomBarHeight()));
    parts.addButton = new VLServicePopUpButton(parts.bar);
    parts.addButton->setIcon(VLServicesBarAppearance::addTemplate());
    // setMenu does not take ownership, so the button is made the menu's parent.
    parts.addMenu = new QMenu(parts.addButton);
    parts.addButton->setMenu(parts.addMenu);
    parts.removeButton = new VLServiceButton(parts.bar);
    parts.removeButton->setIcon(VLServicesBarAppearance::removeTemplate());
    parts.actionButton = new VLServicePopUpButton(parts.bar);
    parts.actionButton->setIcon(VLServicesBarAppearance::actionTemplate());
    parts.actionMenu = new QMenu(parts.actionButton);
    parts.actionButton->setMenu(parts.actionMenu);
    nameServicesButtons(parts.addButton, parts.removeButton, parts.actionButton);
    int x = 0;
    for (QWidget* button : {static_cast<QWidget*>(parts.addButton),
                            static_cast<QWidget*>(parts.removeButton),
                            static_cast<QWidget*>(parts.actionButton)}) {
        // No layout manages the buttons: at a width of 27 they sit at x = 0, 27 and 54.
        button->move(x, 0);
        x += int(VLServicesBarAppearance::buttonWidth());
    }
    return parts;
}

QHBoxLayout* servicesBarRow(QWidget* bar, int bottomMargin) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(3, 0, 3, bottomMargin);
    row->addWidget(bar);
    return row;
}

} // namespace hrl
