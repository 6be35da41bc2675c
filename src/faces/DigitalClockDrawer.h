#pragma once

#include "ClockDrawer.h"

namespace hrl {

// One line of a taskbar face: the text as it is drawn (shortened where it must be), its
// font and its y-up rectangle in the picture.
struct DockTextLine {
    QString text;
    QFont font;
    QRectF rect;
};

// The digital face of the taskbar icon: a 120 x 80 box with the clock's taskbar text (city,
// or weekday and date) above a line and its time below, each line shrunk to fit 104 pixels.
class DigitalClockDrawer final : public ClockDrawer {
public:
    static constexpr double kTextWidth = 104;

    DigitalClockDrawer(QRectF drawRect, qint64 labelStyle, bool darkBackground, bool truncateCity,
                       ClocksList* clocks = nullptr);

    QString clockName() const override { return QStringLiteral("DigitalClockDrawer"); }
    QSizeF clockSize() const override { return {120, 80}; }
    bool isDigital() const override { return true; }

    using ClockDrawer::drawClockAtIndex;
    void drawClockAtIndex(QPainter& painter, qsizetype index, Date date, bool darkBackground,
                          bool truncateCity, qint64 labelStyle) override;

    // The box in the picture: the clock size centred in the draw rectangle.
    QRectF box() const;
    double defaultLineHeight() const { return m_defaultLineHeight; }
    // The font size that fits the text into `width`: the drawer's own size when it fits,
    // else the size in proportion, never below 9.
    double _fontSizeForString(const QString& string, double width) const;
    // The upper line (the taskbar text, a city when `isCity`) and the lower one (the time).
    DockTextLine upperLine(const QString& text, bool isCity, bool truncateCity) const;
    DockTextLine lowerLine(const QString& time) const;

    QBrush frameColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                   bool dark) const;

private:
    double m_defaultLineHeight;
};

} // namespace hrl
