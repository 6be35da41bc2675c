#pragma once

#include "controls/text/KeptLatest.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

namespace hrl {

// A text shaped into glyphs once, placed with its baseline's start at (0, 0), and how far
// it advances.
struct ShapedText {
    // Across where one glyph may leave ink, from the text's start.
    struct InkSpan {
        double left, right;
    };
    QList<QGlyphRun> runs;
    QList<InkSpan> ink; // each glyph's, in the order of the runs and their glyphs
    double advance = 0;
};
ShapedText shapeText(const QString& text, const QFont& font);
// Draws shaped text with its baseline starting at `baseline`; with `area`, only the glyphs
// that may leave ink in it (a new second draws its own digits, not the hours beside them).
void drawShapedText(QPainter& painter, QPointF baseline, const ShapedText& text,
                    const std::optional<QRectF>& area = std::nullopt);

// Glyphs kept in one font for a clock's time, which is shaped again and again while only its
// end changes: the last few times up to their last number (the hours and minutes) and the
// ends from the last number on (the seconds and what follows them, the same every minute).
// A different font empties it.
class KeptGlyphRuns {
public:
    ShapedText start(QStringView text, const QFont& font);
    ShapedText end(QStringView text, const QFont& font);
    // Whether `start` followed by `end`, shaped as one text, shows the same glyphs at the
    // same places as the two shaped apart: no kerning, ligature or other shaping across the
    // join. Worked out once for each pair of characters that meet at a join.
    bool joinsCleanly(QStringView start, QStringView end, const QFont& font);
    void clear();

private:
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(QStringView text) const { return qHash(text); }
    };
    // Shared by everything drawn in one font: the faces of a palette show the same seconds,
    // so they shape each end and check each join once between them.
    struct Shared {
        std::unordered_map<QString, ShapedText, ViewHash, std::equal_to<>> ends;
        std::unordered_map<quint32, bool> joins; // by the two characters at the join
    };
    static std::shared_ptr<Shared> sharedFor(const QFont& font);
    Shared& useFont(const QFont& font);

    QFont m_font;
    KeptLatest<ShapedText, 4> m_starts; // a few clocks' minutes
    std::shared_ptr<Shared> m_shared;
};

} // namespace hrl
