#pragma once

#include "ClockView.h"
#include "FaceColors.h"

#include "controls/text/TextLines.h"

#include <QPixmap>
#include <array>

namespace hrl {

// The digital face: a framed box with the clock's text (one or two lines) centred in it. Its
// width allows for the widest digit wherever the minutes, seconds or beats change, so the
// box keeps its size while the time runs.
class DigitalClockView : public ClockView {
    Q_OBJECT
public:
    // `origin`: the face's top-left corner in its parent; `fixedSize` and `minSize` as for
    // requiredSizeWithFixedSize.
    DigitalClockView(std::optional<Date> date, qint64 index, qint64 tag, std::optional<QFont> font, double scale,
                     double opacity, QPointF origin, QSizeF fixedSize, QSizeF minSize,
                     ClocksList* clocks = nullptr, VLDateTimePreferences* dateTime = nullptr,
                     QWidget* parent = nullptr);

    QString description() const override { return QStringLiteral("PaletteDigitalClock"); }
    QSizeF requiredSizeWithFixedSize(QSizeF fixedSize, QSizeF minSize) const override;
    QSizeF requiredSizeForDate(std::optional<Date> date, qint64 index, QSizeF fixedSize,
                               QSizeF minSize) const override;
    using ClockView::setDate;
    void setDate(std::optional<Date> date, qint64 index) override;
    void setFont(std::optional<QFont> font) override;
    void drawRect(QPainter& painter, const QRectF& rect, double opacity, bool highlight) const override;

    double frameThickness() const { return m_frameThickness; }
    double margin() const { return m_margin; }
    const ParagraphStyle& paragraphStyle() const { return m_paragraphStyle; }
    // The extra width the changing digits of the clock may need at the date in the zone.
    double extraDigitWidth(Date date, int32_t zone, qint64 index) const;
    // The lines of the text as the face sets them, centred in its frame.
    const std::vector<TextLine>& textLines() const;

private:
    void _setFrameThickness();
    void _setMargin();
    void _setDigitWidths();
    QSizeF _requiredSize(std::optional<Date> date, std::optional<int32_t> zone, qint64 index, const QString& string,
                         QSizeF fixedSize, QSizeF minSize) const;
    QString textFor(std::optional<Date> date, qint64 index, int32_t* zone) const;
    double measureHeightLimit() const;

    ParagraphStyle m_paragraphStyle{Qt::AlignHCenter, 0};
    double m_frameThickness = 3, m_margin = 2;
    std::array<double, 10> m_digitWidth{}, m_digitWidthStandard{};
    double m_maxDigitWidth = 0, m_maxDigitWidthStandard = 0;

    // The background and frame, kept at the pixel ratio they were drawn for, and the text's
    // and background's colours in the same look.
    struct Background {
        QSizeF size;
        double ratio = 0;
        FaceLook look;
        bool operator==(const Background&) const = default;
    };
    mutable Background m_cachedFor;
    mutable QPixmap m_background;
    mutable QBrush m_textColor, m_backgroundColor;
    // The lines last set, for the text and size they were set for; their sizes serve again
    // while their texts stay.
    mutable std::vector<TextLine> m_lines;
    struct LinesFor {
        QString text;
        QSize size;
    };
    mutable LinesFor m_linesFor;
    // The widths of the lines' unchanged starts (they stay while a minute lasts), of their
    // ends and the overhangs of their characters.
    mutable KeptTextMeasures m_keptMeasures;
};

} // namespace hrl
