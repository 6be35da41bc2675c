/*
 * Measures and draws text that is broken at newline characters only, and works out a cap on the
 * line height of a font. Drawing and the cap both take their sizes from measureText, so a function
 * installed with setTextMeasure affects both. That function is state shared by the whole process.
 */
#include "TextLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace hrl {

bool gAdjustMaximumLineHeight = true;

namespace {

// While this holds no function, measureText uses Qt's font metrics; installing an empty one goes
// back to them.
TextMeasure& installedMeasure() {
    static TextMeasure measure;
    return measure;
}

// Leading is left out of the natural height, and a maximum of 0 or less means no limit.
double lineHeight(const QFontMetricsF& metrics, double maximumLineHeight) {
    const double natural = metrics.ascent() + metrics.descent();
    return maximumLineHeight > 0 ? std::min(natural, maximumLineHeight) : natural;
}

} // namespace

double fontPointSize(const QFont& font) {
    // Qt reports a pixel size of -1 for a font that was set in points.
    return font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
}

QSizeF measureText(const QString& text, const QFont& font, double maximumLineHeight) {
    if (const TextMeasure& measure = installedMeasure())
        return measure(text, font, maximumLineHeight);
    const QFontMetricsF metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // Splitting an empty text still gives one line, so its height is one line and not 0.
    return {width, lines.size() * lineHeight(metrics, maximumLineHeight)};
}

void setTextMeasure(TextMeasure measure) { installedMeasure() = std::move(measure); }

void drawTextLines(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                   const ParagraphStyle& style, const QBrush& color) {
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(QPen(color, 0));
    double top = rect.top();
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Lines are measured one at a time, because alignment needs the width of each; an empty
        // line still moves the next one down.
        const QSizeF size = measureText(line, font, style.maximumLineHeight);
        double x = rect.left();
        if (style.alignment & Qt::AlignHCenter)
            x += (rect.width() - size.width()) / 2;
        else if (style.alignment & Qt::AlignRight)
            x += rect.width() - size.width();
        // A shortened line keeps its baseline above the descent: it loses room at the top.
        painter.drawText(QPointF(x, top + size.height() - metrics.descent()), line);
        top += size.height();
    }
    painter.restore();
}

double HRLDefaultLineHeight(const QFont& font) { return QFontMetricsF(font).lineSpacing(); }

// Compares the height of a sample with and without the default line height as limit. If the limit
// changes nothing, no maximum is set. With 13 points, a limit of 14 and a natural height of 18, 15
// exceeds 14 and the maximum is 15; with 10 points, 12 does not, and it stays 14.
void HRLAdjustMaximumLineHeight(ParagraphStyle& style, const QFont* font) {
    if (!font || font->family().contains(QLatin1String("Hebrew"), Qt::CaseInsensitive) ||
        font->family().compare(QLatin1String("Apple Symbols"), Qt::CaseInsensitive) == 0) {
        style.maximumLineHeight = 0;
        return;
    }
    const double limit = HRLDefaultLineHeight(*font);
    const double points = fontPointSize(*font);
    const QString sample = QStringLiteral("fg");
    const double unlimited = measureText(sample, *font, 0).height();
    const double limited = measureText(sample, *font, limit).height();
    if (limited == unlimited)
        style.maximumLineHeight = 0;
    else if (points + 2 > limited)
        style.maximumLineHeight = std::min(points + 2, unlimited);
    else
        style.maximumLineHeight = limit;
}

} // namespace hrl
