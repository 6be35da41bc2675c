/*
 * Writes a rectangle as nested braces, origin before size, and reads it back, refusing text that
 * does not give four finite numbers.
 */
#include "Geometry.h"

#include <QLocale>
#include <QRegularExpression>

namespace hrl {

namespace {
// The fewest digits that read back as the same double: 0.1 stays 0.1.
QString num(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }
} // namespace

QString rectToString(const Rect& r) {
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(num(r.origin.x), num(r.origin.y), num(r.size.width), num(r.size.height));
}

std::optional<Rect> rectFromString(const QString& s) {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*\{\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*,\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*\}\s*$)"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = m.captured(i + 1).toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    return Rect{{v[0], v[1]}, {v[2], v[3]}};
}

} // namespace hrl
