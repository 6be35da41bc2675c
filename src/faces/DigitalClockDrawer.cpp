/*
 * Draws a clock into the icon as two centred lines of text in a framed box, parted by a rule, with
 * the time below. drawClockAtIndex fetches the texts, clears the draw rectangle, paints
 * background, frame and rule, and then the lines that upperLine and lowerLine have laid out. Both
 * lay out y-up from the box and make text fit by shrinking its font, then by cutting it. The fixed
 * offsets, 40 to the rule and 120 across, must agree with clockSize().
 */
#include "DigitalClockDrawer.h"

#include "FaceColors.h"

#include "controls/PathExtensions.h"
#include "controls/SafeColors.h"
#include "controls/text/StringExtensions.h"
#include "controls/text/TextLines.h"
#include "model/ClocksList.h"
#include "model/OperatingSystem.h"

#include <QPainter>
#include <cmath>

namespace hrl {

namespace {

// Text that is too wide even at this size is cut instead of shrunk further.
constexpr double kSmallestFontSize = 9;

TextWidth widthIn(const QFont& font) {
    // The font is captured by value, so the measure does not depend on the caller's font staying
    // alive.
    return [font](const QString& s) { return textWidth(s, font); };
}

} // namespace

DigitalClockDrawer::DigitalClockDrawer(QRectF drawRect, qint64 labelStyle, bool darkBackground,
                                       bool truncateCity, ClocksList* clocks)
    : ClockDrawer(drawRect, labelStyle, darkBackground, truncateCity, clocks) {
    setFont(systemFontOfSize(24));
    // Measured once, after the font is set; a later setFont leaves this height as it is.
    m_defaultLineHeight = HRLDefaultLineHeight(font());
}

QRectF DigitalClockDrawer::box() const {
    const QSizeF size = clockSize();
    const QRectF& r = drawRect();
    // Half of the spare room goes to each side: a 120 by 80 face in a 128 by 128 rectangle at the
    // origin starts at (4, 24).
    return {r.topLeft() + QPointF((r.width() - size.width()) / 2, (r.height() - size.height()) / 2),
            size};
}

double DigitalClockDrawer::_fontSizeForString(const QString& string, double width) const {
    const double points = fontPointSize(font());
    const double measured = textWidth(string, font());
    if (measured <= width)
        return points;
    // From size 24, a text measuring 150 for a width of 100 gets 16; one measuring 300 would get 8
    // and is held at 9. If 16 proves too wide in the check below, the answer is 15, which is not
    // measured again.
    const double r = std::floor(points * width / measured);
    if (r < kSmallestFontSize)
        return kSmallestFontSize;
    // Text does not shrink in proportion to its size: check the size found.
    if (r > kSmallestFontSize && VLOperatingSystem::is10_10orLater() &&
        textWidth(string, systemFontOfSize(r)) > width)
        return r - 1;
    return r;
}

DockTextLine DigitalClockDrawer::upperLine(const QString& text, bool isCity,
                                           bool truncateCity) const {
    const QRectF b = box();
    const double mid = b.y() + 40, x = b.x() + 8, L = m_defaultLineHeight;
    DockTextLine line;
    // Only a city keeps the full font and is cut; other text shrinks even with truncateCity set.
    if (truncateCity && isCity) {
        line.font = font();
        line.rect = QRectF(x, mid + 5, kTextWidth, L);
    } else {
        line.font = systemFontOfSize(_fontSizeForString(text, kTextWidth));
        const double Lf = HRLDefaultLineHeight(line.font);
        // Centres a smaller line in the height of a full one: with L = 30 and Lf = 20 it moves up
        // by 5.
        line.rect = QRectF(x, mid + 5 + std::floor((L - Lf) / 2), kTextWidth, Lf);
    }
    line.text = middleTruncatedStringWithEllipses(text, QString::fromLatin1(kEllipsis),
                                                  widthIn(line.font), kTextWidth);
    return line;
}

DockTextLine DigitalClockDrawer::lowerLine(const QString& time) const {
    const QRectF b = box();
    const double mid = b.y() + 40, L = m_defaultLineHeight;
    DockTextLine line;
    line.font = systemFontOfSize(_fontSizeForString(time, kTextWidth));
    const double Lg = HRLDefaultLineHeight(line.font);
    // The rectangle starts at its lower edge, so its own height is taken off too: mid 40, L = 30
    // and Lg = 20 give y = 10.
    line.rect = QRectF(b.x() + 8, mid - 5 - Lg - std::floor((L - Lg) / 2), kTextWidth, Lg);
    // Cut at the end, so the start of the time stays readable.
    line.text = endTruncatedStringWithEllipses(time, QString::fromLatin1(kEllipsis),
                                               widthIn(line.font), kTextWidth);
    return line;
}

QBrush DigitalClockDrawer::frameColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                                   bool dark) const {
    return faceColor({label, style, dark}, style != 2,
                     {LevelOperation::Highlight, 0.3, calibratedGrey(0.35),
                      LevelOperation::Brightness, 0.95, calibratedGrey(0.8), 0},
                     opacity());
}

void DigitalClockDrawer::drawClockAtIndex(QPainter& painter, qsizetype index, Date date, bool dark,
                                          bool truncate, qint64 style) {
    const ClocksList& clocks = clocksList();
    const std::optional<QBrush> label = labelColorAtIndex(index);
    int32_t zone = 0;
    // Must run before dockStringAtIndex, which takes the zone filled in here.
    const QString time = clocks.timeAtIndex(index, date, &zone);
    bool isCity = false;
    const QString text = clocks.dockStringAtIndex(index, date, zone, &isCity);

    const double H = pictureHeight(painter);
    painter.save();
    // The background is translucent, so the previous picture would show through it if it were not
    // cleared first.
    clearDrawRect(painter, H);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF b = box();
    const QRectF boxQt = flippedRect(b, H);
    painter.fillRect(boxQt, backgroundColorForLabelColor(label, style, dark));

    const QBrush frame = frameColorForLabelColor(label, style, dark);
    // The pen is centred on the box's edge, so 2 of its 4 pixels lie outside the box;
    // clearDrawRect reaches them only if the draw rectangle leaves that margin.
    QPen border(frame, 4);
    border.setJoinStyle(Qt::RoundJoin);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(boxQt);
    const double mid = b.y() + 40;
    painter.setPen(QPen(frame, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(flippedPoint({b.x() + 8, mid}, H), flippedPoint({b.x() + 120 - 8, mid}, H));

    const QBrush color = textColorForLabelColor(label, style, dark);
    const ParagraphStyle centred{Qt::AlignHCenter, 0};
    // The rectangles are flipped, not the painter, which keeps the letters upright.
    for (const DockTextLine& line : {upperLine(text, isCity, truncate), lowerLine(time)})
        drawTextLines(painter, flippedRect(line.rect, H), line.text, line.font, centred, color);
    painter.restore();
}

} // namespace hrl
