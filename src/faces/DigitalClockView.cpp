/*
 * Lays out, sizes and paints a clock whose time is shown as text in a framed box. setDate turns a
 * date and an index into a string; the string, the font and the widget's size give the centred
 * lines that both the repaint area and the painting use. A font change has to refresh the frame
 * thickness, margin and digit widths, because the size calculation adds them to the measured text.
 * Lines, text measures and the painted background are kept between calls until what they were made
 * for changes.
 */
#include "DigitalClockView.h"

#include "model/ClockZone.h"
#include "model/ClocksList.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"

#include "controls/SafeColors.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace hrl {

DigitalClockView::DigitalClockView(std::optional<Date> date, qint64 index, qint64 tag, std::optional<QFont> font,
                                   double scale, double opacity, QPointF origin, QSizeF fixedSize,
                                   QSizeF minSize, ClocksList* clocks, VLDateTimePreferences* dateTime,
                                   QWidget* parent)
    : ClockView(clocks, dateTime, parent) {
    // The order matters: requiredSizeWithFixedSize reads the text and zone stored by setDate and
    // the thickness, margin and digit widths worked out by setFont, so the geometry comes last.
    setDate(date, index);
    setTag(tag);
    setFont(std::move(font));
    setScale(scale);
    setOpacity(opacity);
    const QSizeF size = requiredSizeWithFixedSize(fixedSize, minSize);
    setGeometry(QRect(origin.toPoint(), QSize(int(size.width()), int(size.height()))));
}

QString DigitalClockView::textFor(std::optional<Date> date, qint64 index, int32_t* zone) const {
    // Without a clock the result is a null string, which sizing and drawing test for, and `zone`
    // stays untouched; callers therefore ask hasClock again before they use the zone.
    if (!hasClock(date, index))
        return {};
    return clocksList().digitalClockAtIndex(index, *date, zone, paletteBool(key::CondenseClocks));
}

void DigitalClockView::setDate(std::optional<Date> date, qint64 index) {
    int32_t zone = 0;
    QString text = textFor(date, index, &zone);
    // Zone and date are stored ahead of the early return, so they follow the clock even while its
    // text stays the same.
    m_timeZone = hasClock(date, index) ? std::optional<int32_t>(zone) : std::nullopt;
    storeDate(date, index);
    // QString treats null and empty as equal, so the isNull test is needed to notice a change
    // between no clock and an empty text.
    if (text == m_string && text.isNull() == m_string.isNull())
        return;
    // Only what the new text changes is drawn again (a new second: its last digits).
    const std::vector<TextLine> before = textLines();
    // The lines from before are a copy on purpose: textLines() returns a reference to m_lines,
    // which the next call refills for the new string.
    m_string = std::move(text);
    spokenTextChanged();
    const std::vector<TextLine>& after = textLines();
    // Another number of lines moves the whole centred block, so the old and new lines no longer
    // pair up.
    if (before.size() != after.size()) {
        update();
        return;
    }
    // Without a font both vectors are empty, so the loop never reaches *font(). The area is
    // rounded outwards to whole pixels, so partly covered ones are repainted too.
    QRectF area;
    for (size_t i = 0; i < before.size(); ++i)
        area |= changedTextArea(before[i], after[i], *font(), layoutDirection(), &m_keptMeasures);
    update(area.toAlignedRect());
}

const std::vector<TextLine>& DigitalClockView::textLines() const {
    static const std::vector<TextLine> none;
    if (m_string.isNull() || !font())
        return none;
    // A tick asks for the lines before and after the new time, and its repaint again.
    if (m_linesFor.text == m_string && m_linesFor.size == size() && !m_lines.empty())
        return m_lines;
    // The frame rect runs along the middle of the frame's stroke. At width 100, thickness 4 and
    // margin 4 it is 96 wide and tw is 88, a little more than the 84 that _requiredSize leaves for
    // the text.
    const double t = m_frameThickness;
    const QRectF frame = QRectF(0, 0, width(), height()).adjusted(t / 2, t / 2, -t / 2, -t / 2);
    const double tw = frame.width() - 2 * m_margin;
    // The lines from the top, then moved into the centred block their heights make.
    std::vector<TextLine> lines =
        layTextLines(QRectF(0, 0, tw, 0), m_string, *font(), m_paragraphStyle, m_lines, &m_keptMeasures);
    double th = 0;
    for (const TextLine& line : lines)
        th += line.box.height();
    // The lines were laid from (0, 0), so their block's centre is (tw / 2, th / 2). A block higher
    // than the frame gets a negative offset and sticks out equally above and below.
    const QPointF offset = frame.center() - QPointF(tw / 2, th / 2);
    for (TextLine& line : lines) {
        line.baseline += offset;
        line.box.translate(offset);
    }
    m_lines = std::move(lines);
    m_linesFor = {m_string, size()};
    return m_lines;
}

void DigitalClockView::setFont(std::optional<QFont> font) {
    // textLines() compares only text and size, so lines and measures of the old font must be
    // dropped here. The three setters at the end read font() and so have to follow the base class
    // call.
    m_lines.clear();
    m_keptMeasures.clear();
    ClockView::setFont(std::move(font));
    if (gAdjustMaximumLineHeight)
        HRLAdjustMaximumLineHeight(m_paragraphStyle, this->font() ? &*this->font() : nullptr);
    _setFrameThickness();
    _setMargin();
    _setDigitWidths();
}

void DigitalClockView::_setFrameThickness() {
    if (!font()) {
        m_frameThickness = 3;
        return;
    }
    const double p = fontPointSize(*font());
    // The bounds are inclusive: 14 points give 3, 14.5 give 4, and sizes above 24 give 5.
    m_frameThickness = p <= 11 ? 2 : p <= 14 ? 3 : p <= 24 ? 4 : 5;
}

void DigitalClockView::_setMargin() {
    if (!font()) {
        m_margin = 2;
        return;
    }
    const double p = fontPointSize(*font());
    m_margin = p <= 11 ? 2 : p <= 18 ? 4 : 6;
}

void DigitalClockView::_setDigitWidths() {
    m_digitWidth.fill(0);
    m_digitWidthStandard.fill(0);
    // If the service has no standard digits, their maximum stays 0, which extraDigitWidth reads as
    // a sign to use the ordinary widths.
    m_maxDigitWidth = m_maxDigitWidthStandard = 0;
    if (!font())
        return;
    const auto measure = [this](const QStringList& digits, std::array<double, 10>& widths, double& widest) {
        widest = -1;
        for (int i = 0; i < 10 && i < digits.size(); ++i) {
            widths[size_t(i)] = measureText(digits[i], *font()).width();
            widest = std::max(widest, widths[size_t(i)]);
        }
    };
    VLDateTimePreferences& service = dateTimeService();
    measure(service.digits(), m_digitWidth, m_maxDigitWidth);
    if (const auto& standard = service.standardDigits())
        measure(*standard, m_digitWidthStandard, m_maxDigitWidthStandard);
}

double DigitalClockView::measureHeightLimit() const {
    return gAdjustMaximumLineHeight ? m_paragraphStyle.maximumLineHeight : 0;
}

// Sums, over the digits that change, the gap between the widest digit and the one shown now. If
// the widest is 10 and a "1" is 6, minute 11 without seconds gives 2 * 10 - 12 = 8. Hour digits
// are not counted, so a new hour may still change the width.
double DigitalClockView::extraDigitWidth(Date date, int32_t zone, qint64 index) const {
    const ClocksList& clocks = clocksList();
    const bool beats = clocks.useBeatsAtIndex(index);
    const bool standard = m_maxDigitWidthStandard != 0 && (beats || clocks.timeFormatAtIndex(index) >= 1);
    const std::array<double, 10>& w = standard ? m_digitWidthStandard : m_digitWidth;
    const double widest = standard ? m_maxDigitWidthStandard : m_maxDigitWidth;
    const int t = HRLSecondsOfDay(date, zone);
    const int minute = (t / 60) % 60, second = t % 60;
    if (beats) {
        // A beat is 86.4 seconds, so b is the whole beat and the three indexes are its digits: t =
        // 45,000 gives b = 520 and the digits 5, 2 and 0. t must stay below 86,400, or the first
        // index would reach 10.
        const int b = 10 * t / 864;
        return 3 * widest - w[size_t(t / 8640)] - w[size_t((t / 864) % 10)] - w[size_t(b % 10)];
    }
    const double minutes = w[size_t(minute / 10)] + w[size_t(minute % 10)];
    if (clocks.showSecondsAtIndex(index))
        return 4 * widest - minutes - w[size_t(second / 10)] - w[size_t(second % 10)];
    return 2 * widest - minutes;
}

QSizeF DigitalClockView::_requiredSize(std::optional<Date> date, std::optional<int32_t> zone, qint64 index,
                                       const QString& string, QSizeF fixed, QSizeF min) const {
    double w = 0, h = 0;
    // A negative fixed side is free and comes from the text; with both sides fixed nothing is
    // measured.
    if (fixed.width() >= 0 && fixed.height() >= 0) {
        w = fixed.width();
        h = fixed.height();
    } else if (string.isNull() || !font()) {
        // With no text to measure, a free side counts as 0 and the box shrinks to its frame and
        // margins.
        w = std::max(fixed.width(), 0.0);
        h = std::max(fixed.height(), 0.0);
    } else {
        const double limit = measureHeightLimit();
        const QSizeF text = measureText(string, *font(), limit);
        h = fixed.height() >= 0 ? fixed.height() : text.height();
        if (fixed.width() >= 0) {
            w = fixed.width();
        } else {
            const double extra = date && zone ? std::ceil(extraDigitWidth(*date, *zone, index)) : 0;
            const QStringList lines = string.split(QLatin1Char('\n'));
            // On two lines the time is on the second.
            w = lines.size() == 2 ? std::max(measureText(lines[0], *font(), limit).width(),
                                             measureText(lines[1], *font(), limit).width() + extra)
                                  : text.width() + extra;
        }
    }
    // Fixed sizes describe the content, so frame and margin are added to them as well: with
    // thickness 3 and margin 4 a fixed width of 80 becomes 94. The minimum is compared with this
    // finished size, and a negative minimum side is ignored.
    const double d = 2 * (m_frameThickness + m_margin);
    double width = std::ceil(w + d), height = std::ceil(h + d);
    if (min.width() >= 0)
        width = std::max(min.width(), width);
    if (min.height() >= 0)
        height = std::max(min.height(), height);
    return {width, height};
}

QSizeF DigitalClockView::requiredSizeWithFixedSize(QSizeF fixedSize, QSizeF minSize) const {
    return _requiredSize(date(), timeZone(), index(), m_string, fixedSize, minSize);
}

QSizeF DigitalClockView::requiredSizeForDate(std::optional<Date> date, qint64 index, QSizeF fixedSize,
                                             QSizeF minSize) const {
    int32_t zone = 0;
    const QString text = textFor(date, index, &zone);
    return _requiredSize(date, hasClock(date, index) ? std::optional<int32_t>(zone) : std::nullopt, index, text,
                         fixedSize, minSize);
}

void DigitalClockView::drawRect(QPainter& painter, const QRectF& rect, double o, bool k) const {
    const QRectF bounds(0, 0, width(), height());
    const double t = m_frameThickness;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const Background wanted{bounds.size(), ratio, look(o, k)};
    if (!(wanted == m_cachedFor) || m_background.isNull()) {
        // Both colours are refreshed together with the picture, so whatever they depend on must be
        // part of the key compared above.
        m_backgroundColor = backgroundColor(o, k);
        m_background = QPixmap((bounds.size() * ratio).toSize());
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter p(&m_background);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(bounds.adjusted(t, t, -t, -t), m_backgroundColor);
        QPen frame(frameColor(o, k), t);
        frame.setJoinStyle(Qt::RoundJoin);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        // The stroke is centred on its path, so an inset of half the thickness puts its outer edge
        // on the widget's edge and its inner edge where the fill begins.
        p.drawRect(bounds.adjusted(t / 2, t / 2, -t / 2, -t / 2));
        m_cachedFor = wanted;
        m_textColor = textColor(o, k);
    }
    // Inside the frame the background is one colour, filled where the rect is all inside
    // (a new second) rather than copied from the picture.
    const QRectF inside = bounds.adjusted(t, t, -t, -t);
    // A gradient or pattern is not one colour, and a fractional thickness would blend frame and
    // background along the inner edge; both cases need the picture.
    if (m_backgroundColor.style() == Qt::SolidPattern && t == std::floor(t) && inside.contains(rect))
        painter.fillRect(rect, m_backgroundColor);
    else
        painter.drawPixmap(QPointF(0, 0), m_background);

    if (m_string.isNull() || !font())
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawTextLines(painter, textLines(), *font(), m_textColor, rect, &m_keptMeasures);
}

} // namespace hrl
