#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QSizeF>
#include <QString>

namespace hrl {

// The size a text takes when drawn with given attributes (font); a line feed starts a new
// line. The clock measures go through it so that they can be checked with fixed widths.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual QSizeF sizeOfText(const QString& text) const = 0;
};

// The program's measurer: the font's metrics.
class FontTextMeasurer final : public TextMeasurer {
public:
    explicit FontTextMeasurer(const QFont& font) : m_metrics(font) {}
    QSizeF sizeOfText(const QString& text) const override { return m_metrics.size(0, text); }

private:
    QFontMetricsF m_metrics;
};

} // namespace hrl
