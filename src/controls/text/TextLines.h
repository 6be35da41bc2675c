#pragma once

#include "controls/text/KeptGlyphRuns.h"
#include "controls/text/KeptLatest.h"

#include "model/TextMeasurer.h"

#include <QBrush>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <array>
#include <limits>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QFontMetricsF;
class QPainter;

namespace hrl {

// How a block of text is set: its alignment and the most a line may be high (0: no limit).
struct ParagraphStyle {
    Qt::Alignment alignment = Qt::AlignLeft;
    double maximumLineHeight = 0;
};

// The size of a font in design points (pixel sizes are points here).
double fontPointSize(const QFont& font);

// Text laid out line by line (a line feed starts a line): each line as high as the font's
// ascent and descent, or the style's maximum when that is lower; as wide as its widest line.
// Every measure of the faces and headers goes through one measure, which tests can replace
// by fixed widths.
using TextMeasure = std::function<QSizeF(const QString& text, const QFont& font, double maximumLineHeight)>;
QSizeF measureText(const QString& text, const QFont& font, double maximumLineHeight = 0);
// Installs another measure (an empty one restores the fonts' own metrics).
void setTextMeasure(TextMeasure measure);

// The measure above as a TextMeasurer, for the clock list's measures.
class TextLinesMeasurer final : public TextMeasurer {
public:
    TextLinesMeasurer(const QFont& font, double maximumLineHeight = 0)
        : m_font(font), m_maximumLineHeight(maximumLineHeight) {}
    QSizeF sizeOfText(const QString& text) const override {
        return measureText(text, m_font, m_maximumLineHeight);
    }

private:
    QFont m_font;
    double m_maximumLineHeight;
};

// One line of a block as drawTextLines sets it: its text, where its baseline starts and the
// line's box (as high as measureText makes a line, as wide as the line's text).
struct TextLine {
    QString text;
    QPointF baseline;
    QRectF box;
    bool operator==(const TextLine&) const = default;
};
class KeptTextMeasures;
// The lines from the top of `rect` (Qt coordinates), each aligned in its width as the style
// says. A line with the text of one of `known` (laid out before in the same font and style)
// takes its size from there instead of being measured again; with `kept`, a new line's width
// comes from the measures kept there.
std::vector<TextLine> layTextLines(const QRectF& rect, const QString& text, const QFont& font,
                                   const ParagraphStyle& style, const std::vector<TextLine>& known = {},
                                   KeptTextMeasures* kept = nullptr);
// Draws laid-out lines; with `area`, only those whose glyphs may reach into it. With `kept`,
// a line is drawn as its start up to the space before its last number, its time up to
// that number and the rest, and with `area` only the parts (of the time, the glyphs) that
// reach into it, which the painter's clip is to cover; the time's
// two parts come from glyphs kept there where they join as they would in one piece, so a
// new second shapes nothing.
void drawTextLines(QPainter& painter, const std::vector<TextLine>& lines, const QFont& font, const QBrush& color,
                   const std::optional<QRectF>& area = std::nullopt, KeptTextMeasures* kept = nullptr);
// Draws the lines from the top of `rect` (Qt coordinates), laid out as above.
void drawTextLines(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                   const ParagraphStyle& style, const QBrush& color);
// Measures kept in one font for texts measured again and again: the widths of the last few
// texts (a clock's line up to its seconds), how far each character's glyph reaches beyond
// its advance, and the glyphs of the times drawn, whose advances are the widths of the ends
// of lines from their last number on (the seconds and what follows them, the same every
// minute). Clear it when the font changes.
class KeptTextMeasures {
public:
    double width(QStringView text, const QFont& font);
    // A line's width as the width of its start up to its last number and that of the rest,
    // so that a clock's line is not shaped anew every second: exact unless the font kerns
    // across that boundary, where the line moves by that fraction of a pixel. Lines that
    // do not simply read left to right, and any line while another measure is installed,
    // are measured whole.
    double lineWidth(const QString& line, const QFont& font);
    // The width of a line's end from its last number on, or of some of that number's
    // digits: the advance of its kept glyphs.
    double endWidth(QStringView text, const QFont& font);
    double overhang(QChar c, const QFontMetricsF& metrics);
    KeptGlyphRuns& glyphRuns() { return m_glyphRuns; }
    void clear() {
        m_glyphRuns.clear();
        m_kept.clear();
        m_asciiOverhangs.fill(kUnknown);
        m_overhangs.clear();
    }

private:
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    KeptLatest<double, 4> m_kept;
    std::array<double, 128> m_asciiOverhangs = filledArray(kUnknown);
    std::unordered_map<char16_t, double> m_overhangs;
    KeptGlyphRuns m_glyphRuns;

    static std::array<double, 128> filledArray(double value) {
        std::array<double, 128> a;
        a.fill(value);
        return a;
    }
};

// The area where a line drawn as `after` can differ from one drawn as `before` in that font
// and direction: empty when they are the same; from the first character that differs to the
// line's end when both start at the same place and read left to right (the common start
// stays); else both lines whole. Glyphs reaching beyond their advance are allowed for.
QRectF changedTextArea(const TextLine& before, const TextLine& after, const QFont& font,
                       Qt::LayoutDirection direction, KeptTextMeasures* kept = nullptr);

// The default line height of a font: its line spacing.
double HRLDefaultLineHeight(const QFont& font);
// Limits the style's line height for the font where that makes a difference, so that tall
// scripts do not push the lines apart: no limit without a font and for Hebrew and symbol
// fonts; else the default line height, or the point size + 2 when that is higher and still
// below the unlimited height.
void HRLAdjustMaximumLineHeight(ParagraphStyle& style, const QFont* font);

// Whether the faces limit their line heights ("AdjustMaximumLineHeight", read at opening).
extern bool gAdjustMaximumLineHeight;

} // namespace hrl
