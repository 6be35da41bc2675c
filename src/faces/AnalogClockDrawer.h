#pragma once

#include "AnalogDialGeometry.h"
#include "ClockDrawer.h"

#include <QImage>
#include <QPointF>
#include <vector>

namespace hrl {

// Where the analog taskbar face puts its parts (y-up in the picture) for a line height L of
// its 16-pixel font: the dial square of side 112 - L touching the top of the 120 x 120 box,
// the city pill of 112 x L at its bottom, and the marks on the dial's vertical axis.
struct AnalogDockLayout {
    QRectF clock, label, ampm, dateChange, utcOffset;
    QPointF centre;
    double radius = 0; // of the dial
    // The centres of n dots on the circle 8 pixels inside the dial, from twelve o'clock
    // clockwise, without dot `skip` (-1: all).
    std::vector<QPointF> ticks(int n, int skip) const;
    // A hand's width and length.
    HandShape hand(Hand hand) const;
};
AnalogDockLayout analogDockLayout(const QRectF& drawRect, double lineHeight, QSizeF ampm,
                                  QSizeF dateChange, QSizeF utcOffset);

// The analog face of the taskbar icon: a dial with dots, hour and minute hands (and a
// second hand when the clock shows seconds), the AM/PM, date-change and UTC-offset marks,
// above a pill with the clock's taskbar text. A beats clock has ten dots, a picture behind
// its one hand, which turns once a day.
class AnalogClockDrawer final : public ClockDrawer {
public:
    static constexpr double kCityWidth = 102;

    AnalogClockDrawer(QRectF drawRect, qint64 labelStyle, bool darkBackground, bool truncateCity,
                      ClocksList* clocks = nullptr);

    QString clockName() const override { return QStringLiteral("AnalogClockDrawer"); }
    QSizeF clockSize() const override { return {120, 120}; }
    bool isDigital() const override { return false; }

    using ClockDrawer::drawClockAtIndex;
    void drawClockAtIndex(QPainter& painter, qsizetype index, Date date, bool darkBackground,
                          bool truncateCity, qint64 labelStyle) override;

    const AnalogDockLayout& layout() const { return m_layout; }
    double defaultLineHeight() const { return m_defaultLineHeight; }
    // The font size that fits the text into `width`, starting from `maximumSize`; never
    // below 9.
    double _fontSizeForString(const QString& string, double maximumSize, double width) const;
    // The pill's text as drawn: its font and y-up rectangle.
    struct CityLine {
        QString text;
        QFont font;
        QRectF rect;
    };
    CityLine cityLine(const QString& text, bool isCity, bool truncateCity) const;
    // Whether the beats dots and picture were made (on the first beats clock).
    bool hasBeatsPicture() const { return !m_beatsTicks.empty(); }

    QBrush frameColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                   bool dark) const;
    QBrush ticksColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                   bool dark) const;
    QBrush centerColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                    bool dark) const;
    QBrush beatsColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                   bool dark) const;
    QBrush utcOffsetColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                       bool dark) const;
    QBrush handsColor(bool dark) const;

private:
    // Everything a tick does not move: dial, pill, dots, beats picture, marks and city.
    struct Background {
        std::optional<QBrush> label;
        qint64 style = 0;
        bool dark = false, truncate = false, beats = false, pm = false, isCity = false;
        double opacity = 0;
        QString dateChange, utcOffset, text;
        QSize pixels;
        double ratio = 0;
        bool operator==(const Background&) const = default;
    };
    void drawBackground(QPainter& painter, const Background& look, double height);
    void drawHands(QPainter& painter, QPointF z, int seconds, const std::vector<Hand>& hands,
                   const QBrush& color);

    double m_defaultLineHeight;
    AnalogDockLayout m_layout;
    std::vector<QPointF> m_ticks, m_beatsTicks;
    Background m_backgroundFor;
    QImage m_background;
    // The beats picture tinted in the colour it was last drawn in.
    QImage m_beats;
    QBrush m_beatsTint;
    // The hands' shadows, for the pixel ratio they were made at.
    double m_shadowsRatio = 0;
    std::vector<QImage> m_shadows; // by Hand
};

} // namespace hrl
