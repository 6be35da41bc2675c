#pragma once

#include "controls/tables/TruncatedTableHeaderCell.h"

#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <memory>

class QMenu;

namespace hrl {

// The pull-down that holds a column's toggle menu.
struct PopUpMenuCell {
    QString title = QStringLiteral("PopUpCell");
    QFont font;
    QPointer<QMenu> menu;
};

// A header cell that, while the mouse is over the header of the active window, draws its
// title on a rounded plate with a small down arrow, like a pull-down button; a click on the
// plate opens the column-toggle menu (see PopupTableHeaderView). Headers here are flipped
// (y grows downwards).
class PopupTableHeaderCell : public TruncatedTableHeaderCell {
public:
    // 5 points text inset, 3 gap, 6 arrow, 4 right inset.
    static constexpr double kPlateExtra = 18;

    explicit PopupTableHeaderCell(const QString& title);
    // A copy shares the menu cell, the paths and the font with this cell and never shows the
    // plate.
    std::unique_ptr<PopupTableHeaderCell> copy() const;

    // A null menu is ignored.
    void setPopUpMenu(QMenu* menu);
    PopUpMenuCell& toggleMenu() const { return *m_toggleMenuCell; }
    // The plate's width; 0 when the column is too narrow for one.
    double popUpCellSize() const { return m_labelRect.width(); }
    bool drawIndicator() const { return m_drawIndicator; }
    bool mouseOver() const { return m_mouseOver; }
    void setMouseOver(bool over) { m_mouseOver = over; }
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed) { m_pressed = pressed; }
    const QPainterPath& backgroundPath() const { return *m_backgroundPath; }
    const QPainterPath& arrowPath() const { return *m_arrowPath; }
    QRectF labelRect() const { return m_labelRect; }
    double defaultLineHeight() const { return m_defaultLineHeight; }

    void setTitle(const QString& title) override;
    void setFont(const QFont& font) override;

    void drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QHeaderView& view,
                               int logicalIndex) override;
    // Lays the plate and the arrow out for a cell of that size.
    void _calculateLayoutForFrame(QSizeF size);

private:
    bool m_drawIndicator = true;
    std::shared_ptr<PopUpMenuCell> m_toggleMenuCell;
    bool m_mouseOver = false, m_pressed = false;
    QSizeF m_lastFrameSize;
    QRectF m_labelRect;
    double m_defaultLineHeight = 0;
    std::shared_ptr<QPainterPath> m_backgroundPath, m_arrowPath;
};

} // namespace hrl
