#include "ZoneTab.h"

#include <QFile>

#include <algorithm>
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

// Checked by hand rather than by a pattern: every start reads both tables, some 800 rows.
std::optional<std::pair<double, double>> parseIso6709(const QString& text) {
    const auto isSign = [](QChar c) { return c == u'+' || c == u'-'; };
    const auto allDigits = [](QStringView v) {
        return std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    const QStringView v(text);
    const qsizetype split = v.size() > 1 && isSign(v[0]) ? std::find_if(v.begin() + 1, v.end(), isSign) - v.begin() : 0;
    const QStringView lat = v.mid(1, split - 1), lon = v.mid(split + 1);
    if (split == 0 || split == v.size() || (lat.size() != 4 && lat.size() != 6) ||
        (lon.size() != 5 && lon.size() != 7) || !allDigits(lat) || !allDigits(lon))
        return std::nullopt;
    const double latitude = sexagesimal(lat, 2) * (v[0] == u'-' ? -1 : 1);
    const double longitude = sexagesimal(lon, 3) * (v[split] == u'-' ? -1 : 1);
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
