#include "controls/text/KeptGlyphRuns.h"

#include "controls/text/TablesByFont.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <array>

namespace hrl {

ShapedText shapeText(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedText shaped{line.glyphRuns(), {}, line.horizontalAdvance()};
    // The layout puts the baseline at the line's ascent.
    const QPointF up(0, -line.ascent());
    // A glyph's pixels may lie a little beyond its outline: hinting and antialiasing.
    constexpr double kBleed = 2;
    for (QGlyphRun& run : shaped.runs) {
        QList<QPointF> positions = run.positions();
        const QList<quint32> indexes = run.glyphIndexes();
        const QRawFont font = run.rawFont();
        for (QPointF& p : positions)
            p += up;
        // One span for each glyph index, as the drawing counts them.
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const double x = i < positions.size() ? positions[i].x() : 0;
            const QRectF outline = font.boundingRect(indexes[i]);
            shaped.ink.append({x + outline.left() - kBleed, x + outline.right() + kBleed});
        }
        run.setPositions(positions);
    }
    return shaped;
}

void drawShapedText(QPainter& painter, QPointF baseline, const ShapedText& text, const std::optional<QRectF>& area) {
    qsizetype glyph = 0; // the run's first in text.ink
    for (const QGlyphRun& run : text.runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const qsizetype count = indexes.size();
        qsizetype first = 0, last = count;
        if (area && glyph + count <= text.ink.size()) {
            const auto reaches = [&](qsizetype i) {
                const ShapedText::InkSpan ink = text.ink[glyph + i];
                return baseline.x() + ink.right > area->left() && baseline.x() + ink.left < area->right();
            };
            while (first < count && !reaches(first))
                ++first;
            while (last > first && !reaches(last - 1))
                --last;
        }
        glyph += count;
        if (first == 0 && last == count) {
            painter.drawGlyphRun(baseline, run);
        } else if (first < last) {
            const QList<QPointF> positions = run.positions();
            QGlyphRun part = run;
            part.setRawData(indexes.constData() + first, positions.constData() + first, int(last - first));
            painter.drawGlyphRun(baseline, part);
        }
    }
}

std::shared_ptr<KeptGlyphRuns::Shared> KeptGlyphRuns::sharedFor(const QFont& font) {
    return tableForFont<Shared>(font);
}

KeptGlyphRuns::Shared& KeptGlyphRuns::useFont(const QFont& font) {
    if (!m_shared || !(font == m_font)) {
        m_starts.clear();
        m_font = font;
        m_shared = sharedFor(font);
    }
    return *m_shared;
}

void KeptGlyphRuns::clear() {
    m_starts.clear();
    m_shared.reset();
}

ShapedText KeptGlyphRuns::start(QStringView text, const QFont& font) {
    useFont(font);
    return m_starts.get(text, [&font](const QString& copy) { return shapeText(copy, font); });
}

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The texts an end that starts with a two-digit number runs through in a minute, the
// number from 00 to 59 (a clock's seconds, or its minutes), and the end itself.
std::vector<QString> endsOfTheMinute(QStringView text) {
    std::vector<QString> ends{text.toString()};
    if (text.size() < 2 || !isAsciiDigit(text[0]) || !isAsciiDigit(text[1]) ||
        (text.size() > 2 && isAsciiDigit(text[2])))
        return ends;
    for (char16_t n = 0; n < 60; ++n) {
        QString other = ends.front();
        other[0] = QChar(u'0' + n / 10);
        other[1] = QChar(u'0' + n % 10);
        if (other != ends.front())
            ends.push_back(other);
    }
    return ends;
}

} // namespace

ShapedText KeptGlyphRuns::end(QStringView text, const QFont& font) {
    constexpr size_t kKept = 256; // a minute's seconds, in a few forms
    auto& ends = useFont(font).ends;
    if (const auto known = ends.find(text); known != ends.end())
        return known->second;
    // The first new second of a form shapes the rest of its minute too, while the shaper is
    // at hand, rather than one a second for the next minute.
    const std::vector<QString> minute = endsOfTheMinute(text);
    if (ends.size() + minute.size() > kKept)
        ends.clear();
    for (const QString& end : minute)
        if (ends.find(end) == ends.end())
            ends.emplace(end, shapeText(end, font));
    return ends.find(text)->second;
}

namespace {

struct PlacedGlyph {
    QRawFont font;
    quint32 index;
    QPointF position;
    bool operator==(const PlacedGlyph&) const = default;
};

void appendGlyphs(std::vector<PlacedGlyph>& glyphs, const ShapedText& text, double x) {
    for (const QGlyphRun& run : text.runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            glyphs.push_back({run.rawFont(), indexes[i], positions[i] + QPointF(x, 0)});
    }
}

// Whether `start` and `end` shaped apart and set side by side show the glyphs they show
// shaped as one text.
bool shapesAsApart(const ShapedText& start, const ShapedText& end, const QString& whole, const QFont& font) {
    std::vector<PlacedGlyph> apart, together;
    appendGlyphs(apart, start, 0);
    appendGlyphs(apart, end, start.advance);
    appendGlyphs(together, shapeText(whole, font), 0);
    return apart == together;
}

quint32 joinOf(QChar before, QChar after) { return quint32(before.unicode()) << 16 | after.unicode(); }

} // namespace

bool KeptGlyphRuns::joinsCleanly(QStringView start, QStringView end, const QFont& font) {
    if (start.isEmpty() || end.isEmpty())
        return true;
    auto& joins = useFont(font).joins;
    const quint32 join = joinOf(start.back(), end.front());
    if (const auto known = joins.find(join); known != joins.end())
        return known->second;
    constexpr size_t kKept = 256; // the joins of a few forms of time, and of their digits
    // Two digits meet at every new second: the first such join works out all hundred.
    const bool digits = isAsciiDigit(start.back()) && isAsciiDigit(end.front());
    if (joins.size() + (digits ? 100 : 1) > kKept)
        joins.clear();
    if (!digits)
        return joins[join] = shapesAsApart(shapeText(start.toString(), font), shapeText(end.toString(), font),
                                           start.toString().append(end), font);
    std::array<ShapedText, 10> alone;
    for (char16_t d = 0; d < 10; ++d)
        alone[d] = shapeText(QString(QChar(u'0' + d)), font);
    for (char16_t a = 0; a < 10; ++a)
        for (char16_t b = 0; b < 10; ++b)
            joins[joinOf(QChar(u'0' + a), QChar(u'0' + b))] =
                shapesAsApart(alone[a], alone[b], QString(QChar(u'0' + a)).append(QChar(u'0' + b)), font);
    return joins[join];
}

} // namespace hrl
