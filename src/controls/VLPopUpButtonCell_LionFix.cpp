/*
 * Works out where a menu opens and shows it there; QMenu::popup returns at once, without waiting
 * for a choice.
 */
#include "VLPopUpButtonCell_LionFix.h"

#include <QMenu>
#include <QWidget>
#include <cmath>

namespace hrl {

// A cell at left 10, top 4 with preferred height 22 gives (11, 26).
QPoint VLPopUpButtonCell_LionFix::menuLocation(const QRect& cellRect) const {
    const double height = m_preferredPopupHeight > 0 ? m_preferredPopupHeight : cellRect.height();
    return {cellRect.left() + _menuLocationHorizontalOffset(), cellRect.top() + int(std::lround(height))};
}

void VLPopUpButtonCell_LionFix::popUpMenu(QMenu& menu, QWidget& owner, const QRect& cellRect) const {
    menu.popup(owner.mapToGlobal(menuLocation(cellRect)));
}

} // namespace hrl
