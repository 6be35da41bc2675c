/*
 * Draws a header title either plainly, through TruncatedTableHeaderCell, or on a pull-down plate
 * while the mouse is over the header. _calculateLayoutForFrame turns the cell size, title and font
 * into the plate and arrow paths, which drawInteriorWithFrame then paints. The layout is kept
 * until the size, title or font changes. PopupTableHeaderView sets the mouse-over and pressed
 * states and uses the plate's width for its hit test.
 */
#include "controls/tables/PopupTableHeaderCell.h"

#include "controls/PathExtensions.h"
#include "controls/tables/VLColors.h"
#include "controls/text/TextLines.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <QMenu>
#include <QValidator>

namespace hrl {

PopupTableHeaderCell::PopupTableHeaderCell(const QString& title)
    : TruncatedTableHeaderCell(title), m_toggleMenuCell(std::make_shared<PopUpMenuCell>()),
      m_backgroundPath(std::make_shared<QPainterPath>()), m_arrowPath(std::make_shared<QPainterPath>()) {
    m_toggleMenuCell->font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The base constructor cannot reach this class's override, so this call is what gives
    // m_defaultLineHeight its first value.
    setFont(font());
}

std::unique_ptr<PopupTableHeaderCell> PopupTableHeaderCell::copy() const {
    auto c = std::make_unique<PopupTableHeaderCell>(*this);
    // Without the indicator, drawInteriorWithFrame takes the plain branch whatever the mouse
    // state.
    c->m_drawIndicator = false;
    return c;
}

void PopupTableHeaderCell::setPopUpMenu(QMenu* menu) {
    if (menu)
        m_toggleMenuCell->menu = menu;
}

void PopupTableHeaderCell::setTitle(const QString& title) {
    // A default QSizeF is invalid (-1 by -1), so it matches no real frame and the next plate
    // drawing lays out again.
    m_lastFrameSize = QSizeF();
    TruncatedTableHeaderCell::setTitle(title);
}

void PopupTableHeaderCell::setFont(const QFont& font) {
    m_lastFrameSize = QSizeF();
    TruncatedTableHeaderCell::setFont(font);
    m_defaultLineHeight = HRLDefaultLineHeight(font);
}

// Coordinates are relative to the point 2 right of and below the frame's corner. With a 60 wide
// title, a 120 wide cell gets a plate of 60 + 18 = 78, an 80 wide cell one of 80 - 18 = 62, and a
// 15 wide cell none.
void PopupTableHeaderCell::_calculateLayoutForFrame(QSizeF size) {
    m_lastFrameSize = size;
    const double w = size.width(), h = size.height();
    const double t = std::ceil(measureText(title(), font()).width());
    // A column narrower than the plate's own parts has no plate.
    const double plate = std::max(0.0, w - kPlateExtra > t + kPlateExtra ? t + kPlateExtra : w - kPlateExtra);
    m_labelRect = QRectF(0, -2, plate, h - 3 + 4);
    *m_backgroundPath = plate > 0 ? bezierPathWithLabelInRect(m_labelRect) : QPainterPath();
    // For plate 78 and height 20 the label is 21 high, so c = 8, y = 6 and tip = 12. The arrow
    // spans x 68 to 74, leaving 4 to the plate's right edge.
    const double x0 = plate - 10, c = std::ceil((m_labelRect.height() - 6) / 2);
    const double y = c - 2, tip = y + 6;
    QPainterPath arrow;
    if (plate > 0) {
        arrow.moveTo(x0, y);
        arrow.lineTo(x0 + 6, y);
        arrow.lineTo(x0 + 3, tip);
        arrow.closeSubpath();
    }
    *m_arrowPath = arrow;
}

void PopupTableHeaderCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QHeaderView& view,
                                                 int logicalIndex) {
    const bool active = view.window() && view.window()->isActiveWindow();
    if (!(m_mouseOver && m_drawIndicator && active)) {
        TruncatedTableHeaderCell::drawInteriorWithFrame(painter, frame, view, logicalIndex);
        return;
    }
    if (QSizeF(frame.size()) != m_lastFrameSize)
        _calculateLayoutForFrame(QSizeF(frame.size()));
    // Tested only after the layout above, since the width of an earlier size could be stale.
    if (popUpCellSize() <= 0) {
        TruncatedTableHeaderCell::drawInteriorWithFrame(painter, frame, view, logicalIndex);
        return;
    }
    // The empty title leaves only the label's other parts, such as the icon, so the text is not
    // drawn twice under the plate.
    drawPlainInterior(painter, frame, view, logicalIndex, QString());

    const VLColors& colors = VLColors::colors();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(frame.x() + 2, frame.y() + 2);
    painter.setPen(QPen(m_pressed ? colors.pressedFrameColor() : colors.mouseOverFrameColor(), 1));
    painter.setBrush(m_pressed ? colors.pressedPlateColor() : colors.mouseOverPlateColor());
    painter.drawPath(*m_backgroundPath);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_pressed ? colors.pressedArrowColor() : colors.mouseOverArrowColor());
    painter.drawPath(*m_arrowPath);
    painter.restore();

    // On a plate limited by the column the title gets less than its full width and is cut: a plate
    // of 62 leaves 44.
    const double plate = popUpCellSize(), titleWidth = plate - kPlateExtra;
    const double ty = frame.y() + 2 + m_labelRect.height() - m_defaultLineHeight - 4;
    drawTextLines(painter, QRectF(frame.x() + 7, ty, titleWidth, m_defaultLineHeight),
                  endTruncatedTitle(title(), font(), titleWidth), font(), ParagraphStyle{},
                  m_pressed ? colors.pressedTextColor() : colors.mouseOverTextColor());
}

} // namespace hrl
