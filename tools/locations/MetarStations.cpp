/*
 * Reads weather stations from a gzip-compressed INI-like list, converts their positions from
 * radians to degrees, and finds the one nearest to a point by scanning them all. read and
 * packageVersion share gunzip, which loads a whole file into memory. After read, every station has
 * a four-character code and a position within the valid degree ranges, which nearest relies on
 * when it calls distanceKilometres.
 */
#include "MetarStations.h"

#include <QFile>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>
#include <cmath>
#include <memory>
#include <numbers>

namespace hrl::locations {

namespace {

// The decompressed bytes of a gzip file (libarchive's raw format reads a bare stream).
std::optional<QByteArray> gunzip(const QString& path, QString* error) {
    // The deleter frees the archive on every return path, and the error string is copied into a
    // QString before that happens.
    std::unique_ptr<archive, int (*)(archive*)> a(archive_read_new(), archive_read_free);
    archive_read_support_filter_gzip(a.get());
    archive_read_support_format_raw(a.get());
    archive_entry* entry = nullptr;
    // The raw format presents the stream as a single entry, whose header must be read before its
    // data can be.
    if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK ||
        archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) {
        // `error` may be null here, because packageVersion treats an unreadable file as no version
        // and passes none.
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(archive_error_string(a.get())));
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
        // A stream that breaks off midway fails as a whole, so a truncated list is never mistaken
        // for a short one.
        if (n < 0) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(archive_error_string(a.get())));
            return std::nullopt;
        }
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

} // namespace

std::optional<MetarStations> MetarStations::read(const QString& stationsPath, QString* error) {
    const auto text = gunzip(stationsPath, error);
    if (!text)
        return std::nullopt;
    static const QRegularExpression section(QStringLiteral("^\\[([a-z0-9]{4})\\]$"));
    static const QRegularExpression location(
        QStringLiteral("^location = \\((-?[0-9.]+), (-?[0-9.]+)\\)$"));
    MetarStations s;
    // The station whose location is still awaited. It is set by a section line and cleared once a
    // location has been read, so a second location in the same section is ignored.
    QString code;
    for (const QByteArray& raw : text->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (const auto m = section.match(line); m.hasMatch()) {
            code = m.captured(1).toUpper();
        } else if (const auto l = location.match(line); l.hasMatch() && !code.isEmpty()) {
            const GeoPoint p{l.captured(1).toDouble() * kDegreesPerRadian,
                             l.captured(2).toDouble() * kDegreesPerRadian};
            // A position out of range drops the station, and the code is still cleared.
            if (std::fabs(p.latitude) <= 90 && std::fabs(p.longitude) <= 180)
                s.m_stations.push_back({code, p});
            code.clear();
        } else if (line.startsWith(u'[')) {
            code.clear();  // a section whose name is not a station code
        }
    }
    if (s.m_stations.empty()) {
        *error = QStringLiteral("%1 lists no stations with a location").arg(stationsPath);
        return std::nullopt;
    }
    return s;
}

QString MetarStations::packageVersion(const QString& changelogPath) {
    const auto text = gunzip(changelogPath, nullptr);
    if (!text)
        return QString();
    // Takes the text in the first parentheses of the newest entry, so "weather-util (2.4.4-2)
    // unstable" gives "2.4.4-2". Without a match, captured(1) is empty.
    static const QRegularExpression head(QStringLiteral("^\\S+ \\(([^)]+)\\)"));
    return head.match(QString::fromUtf8(text->left(text->indexOf('\n')))).captured(1);
}

QString MetarStations::nearest(const GeoPoint& p, double maxKilometres) const {
    QString best;
    double bestDistance = maxKilometres;
    for (const MetarStation& s : m_stations) {
        const double d = distanceKilometres(p, s.point);
        // The second test admits a station at exactly the limit. With a limit of 50 km and a
        // station at 50 km, 50 < 50 is false, but nothing has been found yet and 50 <= 50 holds.
        if (d < bestDistance || (best.isEmpty() && d <= maxKilometres)) {  // first of equals wins
            bestDistance = d;
            best = s.code;
        }
    }
    return best;
}

// The haversine formula, which stays accurate for nearby points. One degree of longitude on the
// equator gives about 111.2 km.
double distanceKilometres(const GeoPoint& a, const GeoPoint& b) {
    constexpr double kEarthRadius = 6371.0088;
    const double phi1 = a.latitude / kDegreesPerRadian, phi2 = b.latitude / kDegreesPerRadian;
    const double dPhi = phi2 - phi1, dLambda = (b.longitude - a.longitude) / kDegreesPerRadian;
    const double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
                     std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    // Rounding can push the root just above 1 for opposite points on the globe, where asin would
    // return NaN, hence the min.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

} // namespace hrl::locations
