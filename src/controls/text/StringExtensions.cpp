/*
 * Tests strings for content other than blanks and shortens them by trial: each candidate is built
 * and measured whole until one fits or nothing more may be cut. The loops count characters, while
 * the offsets from graphemeBoundaries turn those counts into code units for slicing. The overloads
 * taking a font wrap its metrics in a width function and call the others.
 */
#include "controls/text/StringExtensions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QTextBoundaryFinder>
#include <vector>

namespace hrl {

namespace {

// Code-unit offsets of the grapheme boundaries: character i spans [b[i], b[i + 1]).
std::vector<qsizetype> graphemeBoundaries(const QString& s) {
    // An "e" with a combining accent followed by "x" gives 0, 2, 3: two characters in three code
    // units. An empty string gives only 0, so the count, size minus one, is zero.
    std::vector<qsizetype> b{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    while (finder.toNextBoundary() > 0)
        b.push_back(finder.position());
    if (b.back() != s.size())
        b.push_back(s.size());
    return b;
}

} // namespace

bool isValid(const QString& string) {
    // Going through UTF-32 classes a surrogate pair as one character. No-break spaces count as
    // spaces too, and an empty string is not valid.
    for (const char32_t c : QStringView(string).toUcs4())
        if (c != U'\t' && QChar::category(c) != QChar::Separator_Space)
            return true;
    return false;
}

TextWidth textWidthOf(const QFont& font) {
    // The metrics are held by value, so the function does not depend on the caller's font staying
    // alive.
    return [metrics = QFontMetricsF(font)](const QString& s) { return metrics.horizontalAdvance(s); };
}

QString middleTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                          const TextWidth& width, double maximumWidth) {
    const std::vector<qsizetype> b = graphemeBoundaries(string);
    const qsizetype n = qsizetype(b.size()) - 1;
    if (n < 3 || width(string) <= maximumWidth)
        return string;
    // Characters [0, left) stand before the ellipsis and [right, n) after it.
    qsizetype left = n / 2;
    // Five characters give left 2 and right 3, dropping the middle one; four give 2 and 2,
    // dropping none yet.
    qsizetype right = left + n % 2;
    auto candidate = [&] { return string.left(b[left]) + ellipsis + string.mid(b[right]); };
    QString result = candidate();
    bool fromLeft = true;
    while (width(result) > maximumWidth && (left > 0 || right < n)) {
        // A side with nothing left passes its turn to the other. With "abcde" the candidates run
        // ab…de, a…de, a…e, …e and the bare ellipsis.
        if ((fromLeft && left > 0) || right == n)
            --left;
        else
            ++right;
        fromLeft = !fromLeft;
        result = candidate();
    }
    return result;
}

QString middleTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                          const QFont& font, double maximumWidth) {
    return middleTruncatedStringWithEllipses(string, ellipsis, textWidthOf(font), maximumWidth);
}

QString endTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                       const TextWidth& width, double maximumWidth) {
    const std::vector<qsizetype> b = graphemeBoundaries(string);
    qsizetype kept = qsizetype(b.size()) - 1;
    if (kept < 2 || width(string) <= maximumWidth)
        return string;
    QString result = string + ellipsis;
    // "abc" goes through abc…, ab… and a…, where it stops even if that is still too wide.
    while (width(result) > maximumWidth && kept > 1) {
        --kept;
        result = string.left(b[kept]) + ellipsis;
    }
    return result;
}

QString endTruncatedStringWithEllipses(const QString& string, const QString& ellipsis,
                                       const QFont& font, double maximumWidth) {
    return endTruncatedStringWithEllipses(string, ellipsis, textWidthOf(font), maximumWidth);
}

} // namespace hrl
