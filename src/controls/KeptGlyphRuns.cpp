/*
 * Shapes text into glyph runs that can be drawn again without a new layout. KeptGlyphRuns keeps
 * shaped starts and ends of texts, for one font at a time, so a text whose end changes often need
 * not be shaped whole. The two pieces may be drawn side by side, the end placed at the start's
 * advance, where joinsCleanly says the result matches the whole text.
 */
#include "KeptGlyphRuns.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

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
    ShapedText shaped{line.glyphRuns(), line.horizontalAdvance()};
    // The layout puts the baseline at the line's ascent.
    const QPointF up(0, -line.ascent());
    for (QGlyphRun& run : shaped.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions)
            p += up;
        run.setPositions(positions);
    }
    return shaped;
}

void drawShapedText(QPainter& painter, QPointF baseline, const ShapedText& text) {
    for (const QGlyphRun& run : text.runs)
        painter.drawGlyphRun(baseline, run);
}

void KeptGlyphRuns::useFont(const QFont& font) {
    // The kept entries do not record their font, so a change of font must drop them all before any
    // lookup.
    if (font == m_font)
        return;
    clear();
    m_font = font;
}

void KeptGlyphRuns::clear() {
    m_starts.clear();
    m_ends.clear();
    m_joins.clear();
}

ShapedText KeptGlyphRuns::start(QStringView text, const QFont& font) {
    constexpr size_t kKept = 4; // a few clocks' minutes
    useFont(font);
    const auto known = std::find_if(m_starts.begin(), m_starts.end(), [&text](const auto& k) { return k.first == text; });
    if (known != m_starts.end())
        return known->second;
    // The entry added first goes; a hit does not move an entry back, so this is order of arrival,
    // not of last use.
    if (m_starts.size() == kKept)
        m_starts.erase(m_starts.begin());
    const QString copy = text.toString();
    return m_starts.emplace_back(copy, shapeText(copy, font)).second;
}

ShapedText KeptGlyphRuns::end(QStringView text, const QFont& font) {
    constexpr size_t kKept = 128; // a minute's seconds, in a form or two
    useFont(font);
    if (const auto known = m_ends.find(text); known != m_ends.end())
        return known->second;
    // A full table is emptied at once and refills as texts are asked for again.
    if (m_ends.size() == kKept)
        m_ends.clear();
    const QString copy = text.toString();
    return m_ends.emplace(copy, shapeText(copy, font)).first->second;
}

namespace {

struct PlacedGlyph {
    QRawFont font;
    quint32 index;
    QPointF position;
    bool operator==(const PlacedGlyph&) const = default;
};

// Flattens the runs into single glyphs shifted right by x, so that two shapings compare equal even
// when they split their runs differently.
void appendGlyphs(std::vector<PlacedGlyph>& glyphs, const ShapedText& text, double x) {
    for (const QGlyphRun& run : text.runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            glyphs.push_back({run.rawFont(), indexes[i], positions[i] + QPointF(x, 0)});
    }
}

} // namespace

bool KeptGlyphRuns::joinsCleanly(QStringView start, QStringView end, const QFont& font) {
    if (start.isEmpty() || end.isEmpty())
        return true;
    useFont(font);
    // The answer is kept per pair of touching UTF-16 units, the start's last in the high half and
    // the end's first in the low half: "5" before ":" gives 0x0035003A. Later texts with the same
    // pair reuse it without shaping.
    const quint32 join = quint32(start.back().unicode()) << 16 | end.front().unicode();
    if (const auto known = m_joins.find(join); known != m_joins.end())
        return known->second;
    constexpr size_t kKept = 64; // the joins of a few forms of time
    if (m_joins.size() == kKept)
        m_joins.clear();
    const ShapedText a = shapeText(start.toString(), font);
    std::vector<PlacedGlyph> apart, whole;
    appendGlyphs(apart, a, 0);
    appendGlyphs(apart, shapeText(end.toString(), font), a.advance);
    appendGlyphs(whole, shapeText(start.toString().append(end), font), 0);
    // Kerning or a ligature across the join changes a glyph or a position, and the comparison then
    // fails.
    return m_joins[join] = apart == whole;
}

} // namespace hrl
