#include "controls/text/KeptGlyphRuns.h"

#include "controls/text/TablesByFont.h"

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

ShapedText KeptGlyphRuns::end(QStringView text, const QFont& font) {
    constexpr size_t kKept = 256; // a minute's seconds, in a few forms
    auto& ends = useFont(font).ends;
    if (const auto known = ends.find(text); known != ends.end())
        return known->second;
    if (ends.size() == kKept)
        ends.clear();
    const QString copy = text.toString();
    return ends.emplace(copy, shapeText(copy, font)).first->second;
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

} // namespace

bool KeptGlyphRuns::joinsCleanly(QStringView start, QStringView end, const QFont& font) {
    if (start.isEmpty() || end.isEmpty())
        return true;
    auto& joins = useFont(font).joins;
    const quint32 join = quint32(start.back().unicode()) << 16 | end.front().unicode();
    if (const auto known = joins.find(join); known != joins.end())
        return known->second;
    constexpr size_t kKept = 64; // the joins of a few forms of time
    if (joins.size() == kKept)
        joins.clear();
    const ShapedText a = shapeText(start.toString(), font);
    std::vector<PlacedGlyph> apart, whole;
    appendGlyphs(apart, a, 0);
    appendGlyphs(apart, shapeText(end.toString(), font), a.advance);
    appendGlyphs(whole, shapeText(start.toString().append(end), font), 0);
    return joins[join] = apart == whole;
}

} // namespace hrl
