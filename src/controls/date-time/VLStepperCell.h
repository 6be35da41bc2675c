#pragma once

#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

namespace hrl {

// The small up/down part of the date and time entry control: its range, value and wrapping,
// and how it looks (the style's spin-box arrows over two buttons).
class VLStepperCell {
public:
    static constexpr QSize kSize{16, 22};
    enum class Part { None, Up, Down };

    // A new stepper: 0 of 0…0 in steps of 1, wrapping, repeating while held, disabled.
    double minValue = 0, maxValue = 0, value = 0, increment = 1;
    bool valueWraps = true;
    bool autorepeat = true;
    bool enabled = false;

    // value ± increment; past an end it wraps to the other end, or stops at it without wrapping.
    void step(bool up);
    int intValue() const { return int(value); }

    // Which half of `rect` the point falls on.
    static Part partAt(const QRect& rect, const QPoint& point);
    void draw(QPainter& painter, const QRect& rect, const QWidget& control, Part pressed) const;
};

} // namespace hrl
