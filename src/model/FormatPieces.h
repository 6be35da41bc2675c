#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <unicode/locid.h>

namespace hrl {

class Bundle;

// The user's short date and medium time patterns cut into elements (year, month, day; hour,
// minute, second, AM/PM) and the texts between them, as the date and time service hands
// them out and the date and time entry control lays them out.

// The localized fallbacks for a pattern that lacks an element.
struct FormatDefaults {
    QString yearFormat, monthFormat, dayFormat; // patterns, such as "yyyy", "MM", "dd"
    QString dateSeparator;
    QString dateOrder; // the letters "D", "M", "Y" in order
    QString hourFormat;
    QString timeSeparator;

    // "DefaultYearFormat" … "DefaultTimeSeparator" of the bundle's default strings table.
    static FormatDefaults fromBundle(const Bundle& bundle);
    // Each pattern replaced by a built-in one unless it is a run of its own letter (year up
    // to 4, the others up to 2), and the order unless it holds D, M and Y once each.
    FormatDefaults sanitized() const;
};

struct DatePieces {
    QString yearFormat, monthFormat, dayFormat;
    QString dateOrder;     // "Y", "M", "D" in the order shown, such as "MDY"
    QString dateSeparator; // possibly empty
    // [before the first element, first–second, second–third, after the third] when the date
    // is not elements with one common separator of at most one character.
    std::optional<QStringList> modernDateStrings;
    QString shortDateFormat;
};

struct TimePieces {
    QString hourFormat, minuteFormat, secondFormat;
    QString timeSeparator;
    // Five display texts. AM/PM leading: [before it, AM/PM–hour, hour–minute, minute–second,
    // after the second]; trailing: [before the hour, hour–minute, minute–second,
    // second–AM/PM, after it]; none: [before the hour, hour–minute, minute–second, after the
    // second, ""].
    std::optional<QStringList> modernTimeStrings;
    QString hourMinuteFormat, hourMinuteSecondFormat;
    bool formatDisplaysAMPMStrings = false;
    bool formatAppendsAMPMStrings = true;
};

// The locale's short date pattern (isDate) or medium time pattern, as ICU gives it; empty
// when ICU has none.
QString HRLLocaleFormatPattern(const icu::Locale& locale, bool isDate);

// Splits a pattern into fields (runs of one pattern letter) and literals, keeps only the
// fields of a date (y M L d) or of a time (a h H K k m s) with the literals between them,
// and trims spaces at both ends (putting back plain spaces when `allowExtraSpaces`).
QStringList HRLFormatElements(const QString& pattern, bool isDate, bool allowExtraSpaces);

// The text a literal token shows: in each run of n apostrophes the first ceil(n/2) go.
QString HRLFixQuotes(const QString& literal);

// `useOtherLocale`: the program formats with its own fixed locale instead of the user's,
// whose gaps then read "/" between date elements and ":" between time elements.
DatePieces HRLDatePieces(QStringList tokens, bool useOtherLocale, const FormatDefaults& defaults);
// `noAMPMSymbols`: both AM and PM symbols are empty, so an AM/PM field would show nothing.
TimePieces HRLTimePieces(QStringList tokens, bool noAMPMSymbols, bool useOtherLocale,
                         const FormatDefaults& defaults);

// For the system date styles 1 (short) to 4 (full): whether the locale's pattern of that
// style shows day and month, or the day of the year. With the other locale the short
// style is never used.
std::array<bool, 4> HRLValidDateFormats(const icu::Locale& locale, bool useOtherLocale);

// ICU's number of the system date style 1 (short) … 4 (full); ICU counts the other way.
int HRLIcuDateStyle(int style);

} // namespace hrl
