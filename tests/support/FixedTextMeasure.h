#pragma once

// Text measures of fixed widths, so that layouts can be checked with exact numbers: each
// character `charWidth` wide (digits as the table says), each line `lineHeight` high or the
// line-height limit when that is lower. Installed for its lifetime.
#include "controls/text/TextLines.h"

#include <QFont>
#include <QStringList>
#include <algorithm>
#include <array>
#include <functional>

namespace hrl::test {

class FixedTextMeasure {
public:
    double charWidth = 5;
    double lineHeight = 15;
    std::array<double, 10> digitWidths{5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    // Widths grow with the font's size when set: charWidth per point of size.
    bool scaleWithFont = false;

    FixedTextMeasure() {
        setTextMeasure([this](const QString& text, const QFont& font, double limit) {
            double widest = 0;
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                double w = 0;
                for (const QChar c : line)
                    w += c.isDigit() && c.digitValue() >= 0 ? digitWidths[size_t(c.digitValue())] : charWidth;
                if (scaleWithFont)
                    w *= fontPointSize(font);
                widest = std::max(widest, w);
            }
            const double h = limit > 0 ? std::min(lineHeight, limit) : lineHeight;
            return QSizeF(widest, lines.size() * h);
        });
    }
    ~FixedTextMeasure() { setTextMeasure({}); }
    FixedTextMeasure(const FixedTextMeasure&) = delete;
    FixedTextMeasure& operator=(const FixedTextMeasure&) = delete;
};

} // namespace hrl::test
