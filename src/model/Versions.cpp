/*
 * Parses dotted version strings and orders them. A comparison parses both sides, pads the shorter
 * one with "0" components, then goes through components, stage and stage number until one differs.
 * If either side does not parse, both are compared as text. Numbers stay digit strings throughout,
 * so a long one cannot overflow an integer.
 */
#include "Versions.h"

namespace hrl {

namespace {

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Maximal runs of digits and of non-digits, lower-cased.
QStringList runs(const QString& part) {
    QStringList out;
    for (qsizetype i = 0; i < part.size();) {
        const bool digit = isAsciiDigit(part[i]);
        qsizetype j = i;
        while (j < part.size() && isAsciiDigit(part[j]) == digit)
            ++j;
        out << part.mid(i, j - i).toLower();
        i = j;
    }
    return out;
}

// Stages arrive lower-cased from runs(). The "f" given to a version without a stage falls through
// to 3, so 2.0b3 sorts before 2.0.
int stageRank(const QString& stage) {
    if (stage == u"d" || stage == u"dev")
        return 0;
    if (stage == u"a" || stage == u"alpha")
        return 1;
    if (stage == u"b" || stage == u"beta")
        return 2;
    return 3;
}

int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

} // namespace

std::optional<ParsedVersion> HRLParseVersion(const QString& version) {
    const QStringList parts = version.split(u'.');
    ParsedVersion out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || !isAsciiDigit(part[0]))
            return std::nullopt;
        const QStringList r = runs(part);
        const bool last = i == parts.size() - 1;
        // "3b2" gives the runs 3, b, 2 and passes as a last part; "3b2c" gives four and is
        // refused, as is "3b" before a further dot.
        if ((!last && r.size() > 1) || r.size() > 3)
            return std::nullopt;
        out.components << r[0];
        if (last) {
            out.stage = r.size() >= 2 ? r[1] : QStringLiteral("f");
            out.stageNumber = r.size() == 3 ? r[2] : QStringLiteral("0");
        }
    }
    return out;
}

void HRLPadVersion(ParsedVersion& version, qsizetype count) {
    while (version.components.size() < count)
        version.components << QStringLiteral("0");
}

// Stripping keeps the last digit, so "000" becomes "0" and not an empty string. After it the
// longer run is the larger number: "010" against "9" compares 10 with 9 by length alone. Only runs
// of equal length need the text comparison.
int HRLCompareDigitStrings(const QString& a, const QString& b) {
    const auto strip = [](const QString& s) {
        qsizetype i = 0;
        while (i < s.size() - 1 && s[i] == u'0')
            ++i;
        return s.mid(i);
    };
    const QString x = strip(a), y = strip(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return sign(QString::compare(x, y));
}

int HRLCompareVersions(const QString& a, const QString& b) {
    auto pa = HRLParseVersion(a);
    auto pb = HRLParseVersion(b);
    if (!pa || !pb)
        return sign(QString::compare(a, b));
    const qsizetype n = std::max(pa->components.size(), pb->components.size());
    // Makes "2" equal to "2.0" and keeps the index below within both lists.
    HRLPadVersion(*pa, n);
    HRLPadVersion(*pb, n);
    for (qsizetype i = 0; i < n; ++i)
        if (const int c = HRLCompareDigitStrings(pa->components[i], pb->components[i]))
            return c;
    const int ra = stageRank(pa->stage), rb = stageRank(pb->stage);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    return HRLCompareDigitStrings(pa->stageNumber, pb->stageNumber);
}

VLVersionComparator& VLVersionComparator::defaultComparator() {
    static VLVersionComparator comparator; // thread-safe static initialisation
    return comparator;
}

} // namespace hrl
