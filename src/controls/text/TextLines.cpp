#include "controls/text/TextLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace hrl {

bool gAdjustMaximumLineHeight = true;

namespace {

TextMeasure& installedMeasure() {
    static TextMeasure measure;
    return measure;
}

// How far a font reaches above and below its baseline, read once for all the lines of a call:
// the metrics look their font up again on every read.
struct FontReach {
    double ascent, descent;
    explicit FontReach(const QFontMetricsF& metrics) : ascent(metrics.ascent()), descent(metrics.descent()) {}
};

double lineHeight(FontReach reach, double maximumLineHeight) {
    const double natural = reach.ascent + reach.descent;
    return maximumLineHeight > 0 ? std::min(natural, maximumLineHeight) : natural;
}

} // namespace

double fontPointSize(const QFont& font) {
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
    return {width, lines.size() * lineHeight(FontReach(metrics), maximumLineHeight)};
}

void setTextMeasure(TextMeasure measure) { installedMeasure() = std::move(measure); }

std::vector<TextLine> layTextLines(const QRectF& rect, const QString& text, const QFont& font,
                                   const ParagraphStyle& style, const std::vector<TextLine>& known,
                                   KeptTextMeasures* kept) {
    const FontReach reach{QFontMetricsF(font)};
    std::vector<TextLine> lines;
    double top = rect.top();
    const auto measured = [&](const QString& line) {
        if (!kept || installedMeasure())
            return measureText(line, font, style.maximumLineHeight);
        return QSizeF(kept->lineWidth(line, font), lineHeight(reach, style.maximumLineHeight));
    };
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const auto same = std::find_if(known.begin(), known.end(), [&line](const TextLine& k) { return k.text == line; });
        const QSizeF size = same != known.end() ? same->box.size() : measured(line);
        double x = rect.left();
        if (style.alignment & Qt::AlignHCenter)
            x += (rect.width() - size.width()) / 2;
        else if (style.alignment & Qt::AlignRight)
            x += rect.width() - size.width();
        // A shortened line keeps its baseline above the descent: it loses room at the top.
        lines.push_back({line, QPointF(x, top + size.height() - reach.descent), QRectF(QPointF(x, top), size)});
        top += size.height();
    }
    return lines;
}

namespace {

// The most any glyph of the font reaches beyond its advance on either side (and a pixel).
double fontOverhang(const QFontMetricsF& metrics) {
    return std::max({0.0, -metrics.minLeftBearing(), -metrics.minRightBearing()}) + 1;
}

double charOverhang(QChar c, const QFontMetricsF& metrics) {
    return std::max(-metrics.leftBearing(c), -metrics.rightBearing(c));
}

// The same for the glyphs of some characters.
double overhangOf(QStringView text, const QFontMetricsF& metrics, KeptTextMeasures* kept) {
    double most = 0;
    for (const QChar c : text)
        most = std::max(most, kept ? kept->overhang(c, metrics) : charOverhang(c, metrics));
    return most + 1;
}

// Where a line's glyphs may leave ink: its box, the font's ascent and descent about the
// baseline, and `side` beyond the box on either side.
QRectF inkArea(const TextLine& line, FontReach reach, double side) {
    const double top = std::min(line.box.top(), line.baseline.y() - reach.ascent);
    const double bottom = std::max(line.box.bottom(), line.baseline.y() + reach.descent);
    return {QPointF(line.box.left() - side, top), QPointF(line.box.right() + side, bottom)};
}

// Text whose characters all read left to right in a left-to-right line, in logical order,
// without marks that combine with their neighbours.
bool readsLeftToRight(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        // Every printable ASCII character is one of the kinds below: a clock's text rarely
        // needs the Unicode tables.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            return true;
        switch (c.direction()) {
        case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET:
        case QChar::DirCS: case QChar::DirWS: case QChar::DirON:
            return !c.isSurrogate();
        default:
            return false;
        }
    });
}

// Where the last number of a line starts, from its last digit back to a non-digit: 0 when
// the line has no digit.
qsizetype startOfLastNumber(const QString& line) {
    qsizetype end = line.size();
    while (end > 0 && !line[end - 1].isDigit())
        --end;
    qsizetype start = end;
    while (start > 0 && line[start - 1].isDigit())
        --start;
    return end == 0 ? 0 : start;
}

// Where the time of a clock's line starts (after the last space before its last number, or
// at the line's start) and where that number starts; none when the line has no digit or
// does not simply read left to right.
struct TimeSplit {
    qsizetype time, number;
};
std::optional<TimeSplit> timeSplit(const QString& line) {
    const qsizetype number = startOfLastNumber(line);
    if (number >= line.size() || !line[number].isDigit() || !readsLeftToRight(line))
        return std::nullopt;
    qsizetype time = number;
    while (time > 0 && !line[time - 1].isSpace())
        --time;
    return TimeSplit{time, number};
}

// Whether a line's time is drawn as its kept glyphs up to its last number and from there on.
bool timeJoinsCleanly(KeptTextMeasures& kept, const QString& line, TimeSplit split, const QFont& font) {
    const QStringView text(line);
    return kept.glyphRuns().joinsCleanly(text.mid(split.time, split.number - split.time), text.mid(split.number),
                                         font);
}

// How many characters at the end of two ends of a time are the same glyphs in the same places:
// the longest run both end with, short of a character that differs, that the font shapes
// alone (nothing before it changes its glyphs). 0 when there is none.
qsizetype unchangedTail(KeptTextMeasures& kept, QStringView before, QStringView after, const QFont& font) {
    qsizetype tail = 0;
    while (tail < before.size() && tail < after.size() &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    if (tail == before.size() || tail == after.size())
        return 0;
    KeptGlyphRuns& glyphs = kept.glyphRuns();
    const auto joins = [&](QStringView text) {
        return glyphs.joinsCleanly(text.left(text.size() - tail), text.right(tail), font);
    };
    return tail > 0 && joins(before) && joins(after) ? tail : 0;
}

} // namespace

void drawTextLines(QPainter& painter, const std::vector<TextLine>& lines, const QFont& font, const QBrush& color,
                   const std::optional<QRectF>& area, KeptTextMeasures* kept) {
    const QFontMetricsF metrics(font);
    const double side = fontOverhang(metrics);
    const FontReach reach(metrics);
    const auto reaches = [&](const TextLine& part) { return !area || area->intersects(inkArea(part, reach, side)); };
    painter.save();
    painter.setFont(font);
    painter.setPen(QPen(color, 0));
    // The part of a line from `from` to `to` (from its start).
    const auto part = [](const TextLine& line, double from, double to) {
        return TextLine{{}, line.baseline + QPointF(from, 0),
                        QRectF(line.box.left() + from, line.box.top(), to - from, line.box.height())};
    };
    for (const TextLine& line : lines) {
        if (!reaches(line))
            continue;
        const std::optional<TimeSplit> split = kept && !installedMeasure() ? timeSplit(line.text) : std::nullopt;
        if (!split) {
            painter.drawText(line.baseline, line.text);
            continue;
        }
        const QStringView text(line.text);
        const double x = split->time > 0 ? kept->width(text.left(split->time), font) : 0;
        const double right = line.box.width();
        if (split->time > 0)
            if (const TextLine start = part(line, 0, x); reaches(start))
                painter.drawText(start.baseline, line.text.left(split->time));
        if (!timeJoinsCleanly(*kept, line.text, *split, font)) {
            if (const TextLine whole = part(line, x, right); reaches(whole))
                painter.drawText(whole.baseline, line.text.mid(split->time));
            continue;
        }
        KeptGlyphRuns& glyphs = kept->glyphRuns();
        const ShapedText timeGlyphs = glyphs.start(text.mid(split->time, split->number - split->time), font);
        if (const TextLine t = part(line, x, x + timeGlyphs.advance); reaches(t))
            drawShapedText(painter, t.baseline, timeGlyphs, area);
        if (const TextLine end = part(line, x + timeGlyphs.advance, right); reaches(end))
            drawShapedText(painter, end.baseline, glyphs.end(text.mid(split->number), font), area);
    }
    painter.restore();
}

void drawTextLines(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                   const ParagraphStyle& style, const QBrush& color) {
    drawTextLines(painter, layTextLines(rect, text, font, style), font, color);
}

double KeptTextMeasures::width(QStringView text, const QFont& font) {
    return m_kept.get(text, [&font](const QString& copy) { return measureText(copy, font).width(); });
}

double KeptTextMeasures::lineWidth(const QString& line, const QFont& font) {
    if (installedMeasure() || !readsLeftToRight(line))
        return measureText(line, font).width();
    const qsizetype start = startOfLastNumber(line);
    if (start == 0)
        return measureText(line, font).width();
    return width(QStringView(line).left(start), font) + endWidth(QStringView(line).mid(start), font);
}

double KeptTextMeasures::endWidth(QStringView text, const QFont& font) {
    return m_glyphRuns.end(text, font).advance;
}

double KeptTextMeasures::overhang(QChar c, const QFontMetricsF& metrics) {
    if (c.unicode() < m_asciiOverhangs.size()) {
        double& known = m_asciiOverhangs[c.unicode()];
        if (std::isnan(known))
            known = charOverhang(c, metrics);
        return known;
    }
    constexpr size_t kKept = 256; // a clock shows far fewer characters
    if (const auto known = m_overhangs.find(c.unicode()); known != m_overhangs.end())
        return known->second;
    if (m_overhangs.size() == kKept)
        m_overhangs.clear();
    return m_overhangs[c.unicode()] = charOverhang(c, metrics);
}

QRectF changedTextArea(const TextLine& before, const TextLine& after, const QFont& font,
                       Qt::LayoutDirection direction, KeptTextMeasures* kept) {
    if (before == after)
        return {};
    const QFontMetricsF metrics(font);
    const FontReach reach(metrics);
    const auto whole = [reach](const TextLine& a, const TextLine& b, double side) {
        return inkArea(a, reach, side).united(inkArea(b, reach, side));
    };
    if (direction != Qt::LeftToRight || !readsLeftToRight(before.text) || !readsLeftToRight(after.text))
        return whole(before, after, fontOverhang(metrics));
    if (before.baseline != after.baseline)
        return whole(before, after,
                     std::max(overhangOf(before.text, metrics, kept), overhangOf(after.text, metrics, kept)));
    // Two characters before the first that differs: kerning and ligatures may change the
    // glyphs of their neighbours.
    qsizetype first = 0;
    while (first < before.text.size() && first < after.text.size() && before.text[first] == after.text[first])
        ++first;
    qsizetype same = std::max<qsizetype>(0, first - 2);
    // Where only a time's last number and what follows it changed and its glyphs join
    // cleanly there, its hours and minutes stay as they were drawn, up to that number.
    // What follows the number unchanged (" AM") stays too, where it joins cleanly as well
    // and the number kept its width.
    qsizetype tail = 0;
    qsizetype number = -1; // where the time's last number starts, when digits of it stay
    if (kept && !installedMeasure())
        if (const auto b = timeSplit(before.text), a = timeSplit(after.text);
            b && a && b->number == a->number && first >= b->number && same < b->number &&
            timeJoinsCleanly(*kept, before.text, *b, font) && timeJoinsCleanly(*kept, after.text, *a, font)) {
            same = b->number;
            // Within the number, the digits before the first that changed stay too where
            // they join cleanly with it (a new second mostly changes one digit).
            const QStringView was(before.text), is(after.text);
            if (KeptGlyphRuns& glyphs = kept->glyphRuns();
                first > same && glyphs.joinsCleanly(was.mid(same, first - same), was.mid(first), font) &&
                glyphs.joinsCleanly(is.mid(same, first - same), is.mid(first), font)) {
                number = same;
                same = first;
            }
            tail = unchangedTail(*kept, was.mid(same), is.mid(same), font);
            if (before.box.width() != after.box.width())
                tail = 0;
        }
    const double side =
        std::max(overhangOf(QStringView(before.text).mid(same), metrics, kept),
                 overhangOf(QStringView(after.text).mid(same), metrics, kept));
    QRectF both = whole(before, after, side);
    if (tail > 0)
        both.setRight(before.box.right() - kept->width(QStringView(before.text).right(tail), font) + side);
    if (same == 0)
        return both;
    const QStringView text(before.text);
    double x = before.baseline.x();
    if (number >= 0) // the digits kept stand where their glyphs, shaped apart, put them
        x += kept->width(text.left(number), font) + kept->endWidth(text.mid(number, same - number), font);
    else
        x += kept ? kept->width(text.left(same), font) : measureText(text.left(same).toString(), font).width();
    return both.adjusted(x - before.box.left(), 0, 0, 0);
}

double HRLDefaultLineHeight(const QFont& font) { return QFontMetricsF(font).lineSpacing(); }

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
