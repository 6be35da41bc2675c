#pragma once

#include "controls/services-bar/VLServicesBar.h"

class QHBoxLayout;
class QMenu;

namespace hrl {

class VLServiceButton;
class VLServicePopUpButton;

// A framed services bar (under a list, not at its container's bottom) with, from its left
// edge, an add pop-up button, a remove button and an action pop-up button; each pop-up
// button owns its menu.
struct FramedServicesBar {
    VLServicesBar* bar = nullptr;
    VLServicePopUpButton* addButton = nullptr;
    QMenu* addMenu = nullptr;
    VLServiceButton* removeButton = nullptr;
    VLServicePopUpButton* actionButton = nullptr;
    QMenu* actionMenu = nullptr;
};

FramedServicesBar makeFramedServicesBar();
// The bar in a row of its own, 3 in from the sides and `bottomMargin` above the bottom.
QHBoxLayout* servicesBarRow(QWidget* bar, int bottomMargin);

} // namespace hrl
