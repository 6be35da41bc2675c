/*
 * Expands printf-like formats over typed arguments. formatText walks the format once, copying
 * plain text and parsing each specifier in the order position, flags, width, precision, length and
 * conversion. The conversion letter decides how the FormatArg is read, whatever type it holds, and
 * pad then applies the width. Substituted text goes straight to the output, so percent signs in an
 * argument are not interpreted.
 */
#include "platform/text/TextFormat.h"

#include "platform/process/Logging.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hrl {

QString FormatArg::text() const {
    if (const auto* s = std::get_if<QString>(&m_v))
        return *s;
    if (const auto* i = std::get_if<qint64>(&m_v))
        return QString::number(*i);
    return QString::number(std::get<double>(m_v), 'g', QLocale::FloatingPointShortest);
}

// A double is cut toward zero, so 3.9 gives 3. Infinity and NaN give 0 because converting them to
// an integer is undefined. Text that is not a whole number gives 0 too.
qint64 FormatArg::integer() const {
    if (const auto* i = std::get_if<qint64>(&m_v))
        return *i;
    if (const auto* d = std::get_if<double>(&m_v))
        return std::isfinite(*d) ? qint64(*d) : 0;
    return std::get<QString>(m_v).toLongLong();
}

double FormatArg::real() const {
    if (const auto* d = std::get_if<double>(&m_v))
        return *d;
    if (const auto* i = std::get_if<qint64>(&m_v))
        return double(*i);
    return std::get<QString>(m_v).toDouble();
}

namespace {

// Fills s up to width and never shortens it. Zeros go after a sign, so "-5" at width 4 becomes
// "-005"; left alignment takes precedence and fills with spaces.
QString pad(QString s, int width, bool zero, bool left) {
    if (s.size() >= width)
        return s;
    const qsizetype fill = width - s.size();
    if (left)
        return s + QString(fill, u' ');
    if (zero) {
        const qsizetype at = (s.startsWith(u'-') || s.startsWith(u'+')) ? 1 : 0;
        return s.insert(at, QString(fill, u'0'));
    }
    return QString(fill, u' ') + s;
}

} // namespace

QString formatText(const QString& format, const QList<FormatArg>& args) {
    QString out;
    out.reserve(format.size() + 16 * args.size());
    qsizetype nextArg = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        const qsizetype start = i;
        qsizetype j = i + 1;
        if (j < n && format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        // Optional position "n$".
        qsizetype k = j;
        // Leading digits may be a position or a flag and width, and only a following $ tells
        // which. In "%2$@" the position is 2 and j moves past the $; in "%05d" there is no $, so
        // position returns to 0 and j stays put for the flags to be read from the same digits.
        int position = 0;
        while (k < n && format[k].isDigit())
            position = position * 10 + format[k++].digitValue();
        if (k > j && k < n && format[k] == u'$' && position > 0)
            j = k + 1;
        else
            position = 0;
        bool zero = false, left = false, plus = false;
        for (; j < n; ++j) {
            if (format[j] == u'0') zero = true;
            else if (format[j] == u'-') left = true;
            else if (format[j] == u'+') plus = true;
            else break;
        }
        int width = 0;
        while (j < n && format[j].isDigit())
            width = width * 10 + format[j++].digitValue();
        int precision = -1;
        if (j < n && format[j] == u'.') {
            // A dot without digits means 0, so "%.f" gives a whole number, while no dot at all
            // leaves -1.
            precision = 0;
            ++j;
            while (j < n && format[j].isDigit())
                precision = precision * 10 + format[j++].digitValue();
        }
        // Length modifiers are skipped: integers are already held as 64 bits.
        while (j < n && (format[j] == u'l' || format[j] == u'h' || format[j] == u'q' ||
                         format[j] == u'z'))
            ++j;
        // The format ended before a conversion letter, so the unfinished specifier is copied as it
        // stands.
        if (j >= n) {
            out += format.mid(start);
            break;
        }
        const char16_t conv = format[j].unicode();
        const qsizetype argIndex = position > 0 ? position - 1 : nextArg;
        const bool known = conv == u'@' || conv == u's' || conv == u'd' || conv == u'i' ||
                           conv == u'u' || conv == u'x' || conv == u'X' || conv == u'f';
        // This comes before nextArg advances, so a specifier that is not understood uses up no
        // argument.
        if (!known || argIndex >= args.size()) {
            qCWarning(lcPlatform) << "format" << format << "has an unmatched specifier at" << start;
            out += format.mid(start, j - start + 1);
            i = j;
            continue;
        }
        // Positional specifiers leave the running index alone: in "%2$@ %@" the second specifier
        // takes the first argument.
        if (position == 0)
            ++nextArg;
        const FormatArg& a = args[argIndex];
        QString piece;
        switch (conv) {
        case u'@':
        case u's': piece = a.text(); break;
        case u'x': piece = QString::number(a.integer(), 16); break;
        case u'X': piece = QString::number(a.integer(), 16).toUpper(); break;
        case u'f': {
            // Rounded as printf rounds (to nearest, ties to even on the binary value).
            char buffer[512];
            // The largest double has 309 digits before the point; with a sign, the point and at
            // most 60 decimals that is 371 characters, which fits the buffer.
            std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(precision < 0 ? 6 : precision, 0, 60),
                          a.real());
            piece = QString::fromLatin1(buffer);
            break;
        }
        default:
            // A text argument is inserted as given, so a number already formatted by the caller
            // keeps its form.
            piece = a.isText() ? a.text() : QString::number(a.integer());
            if (plus && !piece.startsWith(u'-'))
                piece.prepend(u'+');
            if (precision >= 0) {
                // The minus sign is set aside so that precision counts digits only: "%.3d" with -5
                // gives "-005".
                const bool neg = piece.startsWith(u'-');
                QString digits = neg ? piece.mid(1) : piece;
                digits = pad(digits, precision, true, false);
                piece = neg ? u'-' + digits : digits;
            }
        }
        out += pad(piece, width, zero && !left, left);
        i = j;
    }
    return out;
}

} // namespace hrl
