#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace hrl {

// A parsed version: the numeric components as digit strings, then the stage and its number
// ("4.15.4" → {"4","15","4"}, "f", "0"; "2.0b3" → {"2","0"}, "b", "3").
struct ParsedVersion {
    QStringList components;
    QString stage;
    QString stageNumber;
    bool operator==(const ParsedVersion&) const = default;
};

// Nothing when the string is not a version (an empty part, a part that does not begin with
// an ASCII digit, a stage before the last part, more than number-stage-number in the last).
std::optional<ParsedVersion> HRLParseVersion(const QString& version);
// Inserts "0" components (before the stage) until there are `count` of them.
void HRLPadVersion(ParsedVersion& version, qsizetype count);
// −1 when a is older than b, 0 when they are the same version, 1 when a is newer. Strings
// that are not versions compare as plain text.
int HRLCompareVersions(const QString& a, const QString& b);
// Compares two runs of ASCII digits by value, however long they are.
int HRLCompareDigitStrings(const QString& a, const QString& b);

// The updater's name for the same comparison.
class VLVersionComparator {
public:
    static VLVersionComparator& defaultComparator();
    int compareVersion(const QString& a, const QString& b) const { return HRLCompareVersions(a, b); }
    std::optional<ParsedVersion> decomposeVersion(const QString& v) const { return HRLParseVersion(v); }
    void conformVersion(ParsedVersion& v, qsizetype maxCount) const { HRLPadVersion(v, maxCount); }

private:
    VLVersionComparator() = default;
};

} // namespace hrl
