// The patterns that a user format's settings describe, in Unicode date-pattern letters and
// in the older percent codes.
#include "model/DateAndTimeFormats.h"

#include "model/DefaultsKeys.h"

#include <algorithm>

namespace hrl {

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool flag(const Dict& settings, QLatin1String key) { return settings.value(key).boolValue(); }

} // namespace

// Writes the separator so that the pattern's reader takes it as plain text. Percent codes need a
// doubled percent sign; Unicode patterns need quotes around ASCII letters and a doubled
// apostrophe.
QString patternSeparator(const QString& separator, bool unicode) {
    QString s = separator;
    if (!unicode)
        return s.replace(QLatin1Char('%'), QLatin1String("%%"));
    // Outside quotes, two apostrophes already stand for one, so a lone apostrophe needs no
    // enclosing pair.
    if (s == QLatin1String("'"))
        return QStringLiteral("''");
    const bool needsQuotes = std::any_of(s.cbegin(), s.cend(), [](QChar c) {
        return isAsciiLetter(c) || c == QLatin1Char('\'');
    });
    if (!needsQuotes)
        return s;
    // Doubling comes before the enclosing quotes are added, or those would be doubled as well:
    // o'clock becomes 'o''clock'.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString HRLDateFormatPattern(const Dict& settings, bool unicode) {
    const bool dayZero = flag(settings, field::LeadingZeroForDay);
    const bool monthZero = flag(settings, field::LeadingZeroForMonth);
    const bool dayOfYearZeros = flag(settings, field::LeadingZerosForDayOfYear);
    const bool century = flag(settings, field::ShowCentury);
    const QString day = unicode ? (dayZero ? QStringLiteral("dd") : QStringLiteral("d"))
                                : (dayZero ? QStringLiteral("%d") : QStringLiteral("%e"));
    // With the leading zero off, the percent codes for month and day of year carry a 1 after the
    // percent sign, while the day switches to a different code, %e.
    const QString month = unicode ? (monthZero ? QStringLiteral("MM") : QStringLiteral("M"))
                                  : (monthZero ? QStringLiteral("%m") : QStringLiteral("%1m"));
    const QString dayOfYear = unicode ? (dayOfYearZeros ? QStringLiteral("DDD") : QStringLiteral("D"))
                                      : (dayOfYearZeros ? QStringLiteral("%j") : QStringLiteral("%1j"));
    const QString year = unicode ? (century ? QStringLiteral("yyyy") : QStringLiteral("yy"))
                                 : (century ? QStringLiteral("%Y") : QStringLiteral("%y"));
    const QString sep = patternSeparator(settings.value(field::Separator).string(), unicode);
    const bool withDayOfYear = flag(settings, field::ShowDayOfYear);
    const bool showYear = flag(settings, field::ShowYear);
    // The year travels with its separator on the side facing its neighbour, so hiding the year
    // leaves no stray separator behind.
    const QString yearThenSep = showYear ? year + sep : QString();
    const QString sepThenYear = showYear ? sep + year : QString();

    // With the separator / the orders 0 to 5 are M/D/Y, D/M/Y, Y/M/D, M/Y/D, D/Y/M and Y/D/M. A
    // day of year replaces both month and day, and the year then follows it for 0, 1 and 4 and
    // precedes it for 2, 3 and 5.
    switch (settings.value(field::Order).integerValue()) {
    case 0:
        return withDayOfYear ? dayOfYear + sepThenYear : month + sep + day + sepThenYear;
    case 1:
        return withDayOfYear ? dayOfYear + sepThenYear : day + sep + month + sepThenYear;
    case 2:
        return withDayOfYear ? yearThenSep + dayOfYear : yearThenSep + month + sep + day;
    case 3:
        return withDayOfYear ? yearThenSep + dayOfYear : month + sep + yearThenSep + day;
    case 4:
        return withDayOfYear ? dayOfYear + sepThenYear : day + sepThenYear + sep + month;
    case 5:
        return withDayOfYear ? yearThenSep + dayOfYear : yearThenSep + day + sep + month;
    default:
        // An order outside 0 to 5 gives an empty pattern, which callers must expect.
        return QString();
    }
}

// Returns two patterns, the one without seconds first. A 12-hour cycle with noon set, no leading
// zero and the separator : gives h:mma and h:mm:ssa.
QStringList HRLTimeFormatPatterns(const Dict& settings, bool unicode) {
    const bool twelveHour = settings.value(field::Cycle).integerValue() == 1;
    const bool noon = settings.value(field::NoonAndMidnight).integerValue() != 0;
    const bool midnight = settings.value(field::Midnight).integerValue() != 0;
    const bool leadingZero = flag(settings, field::UseLeadingZero);
    QString hour;
    if (unicode) {
        // In Unicode patterns h runs 1 to 12, K 0 to 11, k 1 to 24 and H 0 to 23. The noon setting
        // matters just for the 12-hour cycle and the midnight setting just for the 24-hour one.
        const QChar letter = twelveHour ? (noon ? QLatin1Char('h') : QLatin1Char('K'))
                                        : (midnight ? QLatin1Char('k') : QLatin1Char('H'));
        hour = QString(leadingZero ? 2 : 1, letter);
    } else {
        // The percent codes have no hour 1..24.
        const QChar code = twelveHour ? (noon ? QLatin1Char('I') : QLatin1Char('i')) : QLatin1Char('H');
        // Here the 1 after the percent sign marks an hour without leading zero, as it does for the
        // month in the date pattern.
        hour = (leadingZero ? QStringLiteral("%") : QStringLiteral("%1")) + code;
    }
    const QString sep = patternSeparator(settings.value(field::Separator).string(), unicode);
    const QString minutes = unicode ? QStringLiteral("mm") : QStringLiteral("%M");
    const QString seconds = unicode ? QStringLiteral("ss") : QStringLiteral("%S");
    const QString ampm = unicode ? QStringLiteral("a") : QStringLiteral("%p");
    return {hour + sep + minutes + ampm, hour + sep + minutes + sep + seconds + ampm};
}

} // namespace hrl
