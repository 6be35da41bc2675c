#include "ZoneTab.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace hrl {

namespace {

double sexagesimal(QStringView digits, int degreeDigits) {
    const double degrees = digits.left(degreeDigits).toInt();
    const double minutes = digits.mid(degreeDigits, 2).toInt();
    const double seconds = digits.size() > degreeDigits + 2 ? digits.mid(degreeDigits + 2, 2).toInt() : 0;
    return degrees + minutes / 60.0 + seconds / 3600.0;
}

} // namespace

QString zoneinfoDirectory() {
    return QStringLiteral("/usr/share/zoneinfo");
}

std::optional<std::pair<double, double>> parseIso6709(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^([+-])(\\d{4}|\\d{6})([+-])(\\d{5}|\\d{7})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const double latitude = sexagesimal(match.capturedView(2), 2) * (match.capturedView(1) == u"-" ? -1 : 1);
    const double longitude = sexagesimal(match.capturedView(4), 3) * (match.capturedView(3) == u"-" ? -1 : 1);
    if (std::fabs(latitude) > 90 || std::fabs(longitude) > 180)
        return std::nullopt;
    return std::pair{latitude, longitude};
}

std::optional<std::vector<ZoneTabEntry>> readZoneTab(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    std::vector<ZoneTabEntry> rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList columns = line.split(u'\t');
        const auto point = columns.size() >= 3 ? parseIso6709(columns[1]) : std::nullopt;
        if (!point) {
            if (error)
                *error = QStringLiteral("%1: malformed row \"%2\"").arg(path, line);
            return std::nullopt;
        }
        rows.push_back({columns[0].split(u','), point->first, point->second, columns[2]});
    }
    return rows;
}

} // namespace hrl
