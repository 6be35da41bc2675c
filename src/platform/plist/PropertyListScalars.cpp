/*
 * Turns the text of an XML scalar into its value by scanning it by hand, apart from reals, which
 * go through std::from_chars. The integer and date parsers trim first, then move an index over the
 * text and accept it only when all of it was consumed, so trailing characters reject it. Numbers
 * too large for their type are saturated instead of rejected. Base64 decoding skips white space
 * wherever it stands instead of trimming.
 */
#include "platform/plist/PropertyListScalars.h"

#include <charconv>
#include <limits>

namespace hrl::plist {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (isDigit(c))
        return c - '0' + 52;
    // Both the '+' '/' and the '-' '_' spellings of the last two digits are taken, even mixed in
    // one text.
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

} // namespace

std::optional<qint64> integerFromText(QByteArrayView text) {
    const QByteArrayView t = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        ++i;
    // Needs at least one character after the prefix; a bare "0x" is read as decimal and fails at
    // the 'x'.
    const bool hex = t.size() - i > 2 && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X');
    if (hex)
        i += 2;
    const unsigned base = hex ? 16 : 10;
    quint64 magnitude = 0;
    bool overflow = false;
    const qsizetype firstDigit = i;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        const int d = isDigit(c)                    ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
        if (d < 0)
            break;
        // Tests before multiplying, since the product could wrap. After an overflow the loop goes
        // on only to check the remaining digits, so malformed text is still refused.
        if (magnitude > (std::numeric_limits<quint64>::max() - quint64(d)) / base)
            overflow = true;
        else
            magnitude = magnitude * base + quint64(d);
    }
    if (i == firstDigit || i != t.size())
        return std::nullopt;
    constexpr quint64 maxMagnitude = quint64(std::numeric_limits<qint64>::max());
    // The negative range reaches one further: for -9223372036854775808 the magnitude is
    // maxMagnitude + 1, and the unsigned 0 - magnitude wraps to the bit pattern of the smallest
    // qint64.
    if (negative)
        return overflow || magnitude > maxMagnitude + 1 ? std::numeric_limits<qint64>::min()
                                                        : qint64(0 - magnitude);
    return overflow || magnitude > maxMagnitude ? std::numeric_limits<qint64>::max() : qint64(magnitude);
}

std::optional<double> realFromText(QByteArrayView text) {
    const QByteArray t = text.trimmed().toByteArray().toLower();
    if (t == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == "inf" || t == "+inf" || t == "infinity" || t == "+infinity")
        return std::numeric_limits<double>::infinity();
    if (t == "-inf" || t == "-infinity")
        return -std::numeric_limits<double>::infinity();
    // Locale-independent; beyond the range of a double the value saturates to infinity or
    // zero like every other number in the file, rather than costing the whole file.
    const bool negative = t.startsWith('-');
    // from_chars takes a leading '-' but not a '+'.
    const char* first = t.constData() + (t.startsWith('+') ? 1 : 0);
    const char* last = t.constData() + t.size();
    double d = 0;
    const auto [end, error] = std::from_chars(first, last, d);
    if (end != last || (error != std::errc() && error != std::errc::result_out_of_range))
        return std::nullopt;
    // from_chars leaves `d` unchanged on a range error, so the exponent's sign decides: 1e-400
    // gives 0, -1e400 gives -infinity.
    if (error == std::errc::result_out_of_range) {
        const qsizetype e = std::max(t.indexOf('e'), t.indexOf('E'));
        const bool tiny = e >= 0 && e + 1 < t.size() && t[e + 1] == '-';
        d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (negative)
            d = -d;
    }
    return d;
}

std::optional<Date> dateFromText(QByteArrayView text) {
    const QByteArrayView t = text.trimmed();
    qsizetype i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (negative)
        ++i;
    const qsizetype yearStart = i;
    int64_t year = 0;
    bool yearTooLarge = false;
    while (i < t.size() && isDigit(t[i])) {
        // Stops growing long before int64_t could overflow, while the digits are still consumed so
        // that the rest of the text gets checked.
        if (year > 100'000'000'000'000)
            yearTooLarge = true;
        else
            year = year * 10 + (t[i] - '0');
        ++i;
    }
    if (i - yearStart < 4)
        return std::nullopt;
    // Two-digit fields, each introduced by its separator.
    int fields[5] = {1, 1, 0, 0, 0};
    const char separators[5] = {'-', '-', 'T', ':', ':'};
    // The text may stop after any field, and the rest keep their defaults: "2024-05Z" gives month
    // 5, day 1, 00:00:00.
    for (int f = 0; f < 5 && i < t.size() && t[i] == separators[f]; ++f) {
        if (t.size() - i < 3 || !isDigit(t[i + 1]) || !isDigit(t[i + 2]))
            return std::nullopt;
        fields[f] = (t[i + 1] - '0') * 10 + (t[i + 2] - '0');
        i += 3;
    }
    double fraction = 0;
    if (i < t.size() && t[i] == '.') {
        const qsizetype fractionStart = i;
        ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        if (i - fractionStart < 2)
            return std::nullopt;
        fraction = t.sliced(fractionStart, i - fractionStart).toByteArray().toDouble();
    }
    if (i != t.size() - 1 || t[i] != 'Z')
        return std::nullopt;
    const auto [month, day, hour, minute, second] = fields;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // Infinity is not representable, so readDate leaves out this one value, where std::nullopt
    // would fail the whole file.
    if (yearTooLarge)
        return Date(std::numeric_limits<double>::infinity());
    return Date::fromCivilUTC(negative ? -year : year, unsigned(month), unsigned(day), hour, minute,
                              second + fraction);
}

bool base64FromText(QByteArrayView text, QByteArray* out) {
    const char* p = text.data();
    const qsizetype n = text.size();
    if (out)
        out->reserve(n * 3 / 4);
    quint32 bits = 0;
    int have = 0;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char c = p[i];
        if (isSpace(c))
            continue;
        if (c == '=')
            break;
        const int d = base64Digit(c);
        if (d < 0)
            return false;
        // `have` counts the bits not yet written. "TWFu" gives 19, 22, 5, 46: the second digit
        // makes 12 bits, writes 'M' and leaves 4, the third leaves 2, the fourth 0. Older bits
        // shifted out of `bits` are already written.
        bits = (bits << 6) | quint32(d);
        have += 6;
        if (have >= 8) {
            have -= 8;
            if (out)
                out->append(char((bits >> have) & 0xFF));
        }
    }
    for (; i < n; ++i)
        if (p[i] != '=' && !isSpace(p[i]))
            return false;
    return have < 6; // a single base64 digit left over carries no whole byte
}

} // namespace hrl::plist
