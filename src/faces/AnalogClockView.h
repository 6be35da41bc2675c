#pragma once

#include "AnalogDialGeometry.h"
#include "ClockView.h"
#include "FaceColors.h"

#include "controls/text/TextLines.h"

#include <QPainterPath>
#include <QPixmap>

namespace hrl {

// The analog face: a framed box with a square dial at the top (dots, hour and minute hands,
// a second hand when the clock shows seconds, a centre disc, the AM/PM mark, the date-change
// mark and the UTC offset) and the clock's caption below. A beats clock has ten dots, one
// hand that turns once a day and a picture behind it. The dial follows the dial scale, the
// caption the palette font.
//
// Everything but the hands and the centre disc is kept in one picture at the pixel ratio of
// the screen, drawn again only when the size, the colours, the opacity, the scale or a text
// changes; a tick draws the hands over it.
class AnalogClockView : public ClockView {
    Q_OBJECT
public:
    AnalogClockView(std::optional<Date> date, qint64 index, qint64 tag, std::optional<QFont> font, double scale,
                    double opacity, QPointF origin, QSizeF fixedSize, QSizeF minSize,
                    ClocksList* clocks = nullptr, VLDateTimePreferences* dateTime = nullptr,
                    QWidget* parent = nullptr);

    QString description() const override { return QStringLiteral("PaletteAnalogClock"); }
    // The caption, then the time the dial shows.
    QString spokenText() const override;
    bool isDigital() const override { return false; }
    QSizeF requiredSizeWithFixedSize(QSizeF fixedSize, QSizeF minSize) const override;
    QSizeF requiredSizeForDate(std::optional<Date> date, qint64 index, QSizeF fixedSize,
                               QSizeF minSize) const override;
    using ClockView::setDate;
    void setDate(std::optional<Date> date, qint64 index) override;
    void setFont(std::optional<QFont> font) override;
    void setScale(double scale) override;
    void setUseBeats(bool use) override;
    void drawRect(QPainter& painter, const QRectF& rect, double opacity, bool highlight) const override;

    double frameThickness() const { return m_frameThickness; }
    double margin() const { return m_margin; }
    // Seconds since the clock's midnight; -1 without a time.
    qint64 seconds() const { return m_seconds; }
    const QString& dateChangeString() const { return m_dateChangeStr; }
    const QString& utcOffsetString() const { return m_utcOffsetStr; }
    // The localized "AM" before noon, "PM" from noon on.
    QString ampmString() const;
    double ampmPointSize() const { return m_ampmPointSize; }
    double dateChangeOffset() const { return m_dateChangeOffset; }
    QSizeF ampmSize() const { return m_ampmSize; }
    double utcOffsetPointSize() const { return m_utcOffsetPointSize; }
    QSizeF utcOffsetSize() const { return m_utcOffsetSize; }
    AnalogDialGeometry geometry() const;

    QBrush handsColor(double o, bool k) const;
    QBrush utcOffsetColor(double o, bool k) const;
    QBrush ticksColor(double o, bool k, bool useForText) const;
    QBrush centerColor(double o, bool k) const;
    QBrush beatsColor(double o, bool k) const;

private:
    void _setFrameThickness();
    void _setMargin();
    void _setAMPMPointSize();
    void _setUTCOffsetPointSize();
    QSizeF _requiredSize(const QString& caption, QSizeF fixedSize, QSizeF minSize) const;
    QString captionFor(std::optional<Date> date, qint64 index) const;
    QFont fontOfSize(double points) const;
    double captionHeightLimit() const;
    void drawBackground(QPainter& p, const AnalogDialGeometry& g, double o, bool k) const;
    // The hands given at that time about the centre z (Qt coordinates), each with its shadow
    // (all shadows first).
    void drawHands(QPainter& p, QPointF z, int seconds, double o, bool k, const std::vector<Hand>& hands) const;
    void drawCentre(QPainter& p, QPointF z, double o, bool k) const;
    // The second hand and the disc over it, from pictures made once per look; with
    // `clearDisc` nothing of the hand is left under a translucent disc.
    void drawSecondHandAndCentre(QPainter& p, QPointF z, double o, bool k, bool clearDisc) const;

    double m_frameThickness = 3, m_margin = 2;
    ParagraphStyle m_paragraphStyle{Qt::AlignHCenter, 0};
    qint64 m_seconds = -1;
    QString m_dateChangeStr, m_utcOffsetStr;
    double m_ampmPointSize = 0, m_ampmDescender = 0;
    QSizeF m_ampmSize, m_dateChangeSize;
    double m_dateChangeOffset = 0;
    double m_utcOffsetPointSize = 0, m_utcOffsetDescender = 0;
    QSizeF m_utcOffsetSize;

    struct Background {
        QSizeF size;
        double ratio = 0, scale = 0;
        FaceLook look;
        bool beats = false, hasTime = false, pm = false;
        QString caption, dateChange, utcOffset;
        std::optional<QFont> font;
        bool operator==(const Background&) const = default;
    };
    mutable Background m_cachedFor;
    mutable QPixmap m_background;
    // The background with the hands that move once a minute (a beats clock's day hand:
    // every second), for the minute they show.
    mutable qint64 m_handsCachedFor = -1;
    mutable qint64 m_handsBackgroundKey = 0;
    mutable QPixmap m_withHands;
    // The shadows of the hands, for the scale and pixel ratio they were made at.
    struct Shadows {
        double scale = 0, ratio = 0;
        QImage day, hour, minute, second;
    };
    mutable Shadows m_shadows;
    // The centre disc as last drawn.
    struct Disc {
        double radius = 0, ratio = 0;
        QPointF offset; // of the centre within the picture
        QBrush fill, stroke;
        QImage image;
    };
    mutable Disc m_disc;
};

// The bundle's picture behind a beats clock (120 x 180 pixels, drawn at 2:3).
const QImage& beatsImage();

} // namespace hrl
