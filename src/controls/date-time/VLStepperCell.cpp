/*
 * Steps a number within its range, tells which half of a rectangle a point hits, and paints the
 * two halves as style-drawn buttons with arrows. Rectangle and pressed part come from the caller,
 * so the cell keeps no geometry or mouse state. partAt and draw both split at height / 2 and must
 * stay alike, or clicks would miss the arrow shown.
 */
#include "controls/date-time/VLStepperCell.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace hrl {

void VLStepperCell::step(bool up) {
    double next = value + (up ? increment : -increment);
    // Wrapping lands exactly on the other end and drops the overshoot: in 0…59 by 5, stepping up
    // from 58 gives 63 and so 0, not 4.
    if (valueWraps) {
        if (next > maxValue)
            next = minValue;
        else if (next < minValue)
            next = maxValue;
    } else {
        next = qBound(minValue, next, maxValue);
    }
    value = next;
}

VLStepperCell::Part VLStepperCell::partAt(const QRect& rect, const QPoint& point) {
    if (!rect.contains(point))
        return Part::None;
    return point.y() < rect.top() + rect.height() / 2 ? Part::Up : Part::Down;
}

void VLStepperCell::draw(QPainter& painter, const QRect& rect, const QWidget& control,
                         Part pressed) const {
    QStyle* style = control.style();
    const int half = rect.height() / 2;
    // The lower half takes the odd row: a height of 23 splits into 11 and 12.
    const QRect halves[2] = {
        QRect(rect.left(), rect.top(), rect.width(), half),
        QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOption option;
        option.initFrom(&control);
        option.rect = halves[i];
        // initFrom copies the whole control's focus and hover, which would otherwise show on both
        // halves.
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (enabled && control.isEnabled())
            option.state |= QStyle::State_Enabled;
        else
            option.state &= ~QStyle::State_Enabled;
        const bool down = pressed == (i == 0 ? Part::Up : Part::Down);
        option.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, &control);
        // initFrom chose the colour group from the control, so a disabled cell in an enabled
        // control needs it set here for its arrow.
        if (!(option.state & QStyle::State_Enabled))
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        style->drawPrimitive(i == 0 ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown,
                             &option, &painter, &control);
    }
}

} // namespace hrl
