/*
 * Reads a tzdata zone table into rows of countries, coordinates and zone name. Each line is cut at
 * its tabs, and its second column goes through parseIso6709, which splits it at the second sign
 * and converts both halves to degrees. One malformed row makes the whole read fail, so a caller
 * gets the full table or nothing.
 */
#include "ZoneTab.h"

#include <QFile>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

namespace hrl {

namespace {

// The degree width tells latitude from longitude: "4723" with 2 gives 47 + 23/60, about 47.383,
// and "0083200" with 3 gives 8 + 32/60, about 8.533.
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
    // The search starts after the leading sign. 0 means there was no leading sign, and the full
    // size means there was no second one; both are refused below.
    const qsizetype split = v.size() > 1 && isSign(v[0]) ? std::find_if(v.begin() + 1, v.end(), isSign) - v.begin() : 0;
    const QStringView lat = v.mid(1, split - 1), lon = v.mid(split + 1);
    if (split == 0 || split == v.size() || (lat.size() != 4 && lat.size() != 6) ||
        (lon.size() != 5 && lon.size() != 7) || !allDigits(lat) || !allDigits(lon))
        return std::nullopt;
    // The sign is applied to the finished sum, so "-0030" gives -0.5; read together with the
    // degrees it would be lost in -0.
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
    // Read whole and cut by hand: every start reads both tables. The columns a row needs are
    // ASCII; only the comments after them may not be.
    const QString text = QString::fromUtf8(file.readAll());
    std::vector<ZoneTabEntry> rows;
    // The tokens and the pieces cut from them are views into text, so what a row keeps is copied
    // with toString().
    for (const QStringView raw : QStringTokenizer(text, u'\n')) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab1 = line.indexOf(u'\t');
        const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf(u'\t', tab1 + 1);
        const auto point = tab2 < 0 ? std::nullopt : parseIso6709(line.mid(tab1 + 1, tab2 - tab1 - 1).toString());
        if (!point) {
            if (error)
                *error = QStringLiteral("%1: malformed row \"%2\"").arg(path, line);
            return std::nullopt;
        }
        // The comments column is optional: without a third tab the zone runs to the end of the
        // line.
        const qsizetype tab3 = line.indexOf(u'\t', tab2 + 1);
        const QStringView zone = tab3 < 0 ? line.mid(tab2 + 1) : line.mid(tab2 + 1, tab3 - tab2 - 1);
        rows.push_back({line.left(tab1).toString().split(u','), point->first, point->second, zone.toString()});
    }
    return rows;
}

} // namespace hrl
