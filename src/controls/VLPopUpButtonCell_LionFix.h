#pragma once

#include <QPoint>
#include <QRect>

class QMenu;
class QWidget;

namespace hrl {

// Places a pull-down menu: just below a cell of the preferred height (the height of the
// view the menu belongs to, not of the cell's own frame) and one point further right than
// the toolkit would put it.
class VLPopUpButtonCell_LionFix {
public:
    void vl_setPreferredPopupHeight(double height) { m_preferredPopupHeight = height; }
    double _preferredPopupHeight() const { return m_preferredPopupHeight; }
    int _menuLocationHorizontalOffset() const { return kInheritedHorizontalOffset + 1; }

    // The menu's top-left corner, in the coordinates of the widget that holds the cell.
    QPoint menuLocation(const QRect& cellRect) const;
    // Opens the menu there.
    void popUpMenu(QMenu& menu, QWidget& owner, const QRect& cellRect) const;

private:
    static constexpr int kInheritedHorizontalOffset = 0; // Qt opens menus at the cell's left edge
    double m_preferredPopupHeight = 0;
};

} // namespace hrl
