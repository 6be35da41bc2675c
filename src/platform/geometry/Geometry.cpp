/*
 * Writes rectangles as text and reads them back. The reader is a small cursor over the string:
 * each step skips white space, consumes one mark or number and moves on, and the first mismatch
 * abandons the whole parse, so no partly filled rectangle is returned.
 */
#include "platform/geometry/Geometry.h"

#include <QLocale>
#include <cmath>
#include <utility>

namespace hrl {

namespace {
// The shortest digits that read back as the same double, so 0.1 stays "0.1" and a round trip loses
// nothing.
QString num(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
} // namespace

QString rectToString(const Rect& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(num(r.origin.x), num(r.origin.y), num(r.size.width), num(r.size.height));
}

namespace {

bool isAsciiSpace(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Reads "{{x, y}, {w, h}}" from the left, white space allowed around every part.
struct RectText {
    QStringView s;
    qsizetype at = 0;

    void skipSpace() {
        while (at < s.size() && isAsciiSpace(s[at]))
            ++at;
    }
    bool take(char16_t c) {
        skipSpace();
        if (at == s.size() || s[at] != c)
            return false;
        ++at;
        return true;
    }
    std::optional<double> number() {
        skipSpace();
        const qsizetype start = at;
        while (at < s.size() && !isAsciiSpace(s[at]) && s[at] != u',' && s[at] != u'{' && s[at] != u'}')
            ++at;
        bool ok = false;
        const double v = s.sliced(start, at - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
        return v;
    }
    // "{a, b}"
    std::optional<std::pair<double, double>> pair() {
        if (!take(u'{'))
            return std::nullopt;
        const auto a = number();
        if (!a || !take(u','))
            return std::nullopt;
        const auto b = number();
        if (!b || !take(u'}'))
            return std::nullopt;
        return std::pair(*a, *b);
    }
};

} // namespace

std::optional<Rect> rectFromString(const QString& s) {
    RectText text{s};
    if (!text.take(u'{'))
        return std::nullopt;
    const auto origin = text.pair();
    if (!origin || !text.take(u','))
        return std::nullopt;
    const auto size = text.pair();
    if (!size || !text.take(u'}'))
        return std::nullopt;
    text.skipSpace();
    // Text left after the closing brace makes the whole string invalid.
    if (text.at != s.size())
        return std::nullopt;
    return Rect{{origin->first, origin->second}, {size->first, size->second}};
}

} // namespace hrl
