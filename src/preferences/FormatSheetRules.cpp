/*
 * Computes what the format sheets offer and store, without touching any widget. Order menus and
 * midnight patterns are worked out from the current switches, while new records are seeded from
 * localized "Default…" texts. Each new record passes through the pattern builder last, because its
 * two patterns depend on the fields set before. Localized texts come in through a function, so the
 * rules do not depend on a bundle.
 */
#include "preferences/FormatSheetRules.h"

#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"

#include <QTextBoundaryFinder>

namespace hrl {

QList<OrderMenuItem> HRLOrderMenuItems(const LocalizedText& text, const QString& s, int order,
                                       bool showDayOfYear, bool showYear) {
    const QString day = text(QStringLiteral("Day")), month = text(QStringLiteral("Month"));
    const QString year = text(QStringLiteral("Year")),
                  dayOfYear = text(QStringLiteral("DayOfYear"));
    // An order outside 0 to 5 is treated as 0 when indexing the tables below, which have six
    // entries.
    const int o = order >= 0 && order <= 5 ? order : 0;
    // With the day of the year alone there is nothing to arrange, so the single item carries the
    // order unchanged.
    if (showDayOfYear && !showYear)
        return {{dayOfYear, order}};
    if (showDayOfYear) {
        // Six orders collapse into two titles, and each column holds the current order in one of
        // its two tags, so a menu can select it. Order 2 gives tags 1 and 2: the year-first title
        // keeps 2, and choosing the other title switches to 1.
        static constexpr int first[6] = {0, 1, 1, 0, 4, 4}, second[6] = {3, 2, 2, 3, 5, 5};
        return {{dayOfYear + s + year, first[o]}, {year + s + dayOfYear, second[o]}};
    }
    if (!showYear) {
        // The same scheme for month and day: orders 0, 2 and 3 put the month first, 1, 4 and 5 the
        // day. Order 5 gives tags 2 and 5, so the year's place survives while it is hidden.
        static constexpr int first[6] = {0, 0, 2, 3, 3, 2}, second[6] = {1, 1, 5, 4, 4, 5};
        return {{month + s + day, first[o]}, {day + s + month, second[o]}};
    }
    return {{month + s + day + s + year, 0}, {day + s + month + s + year, 1},
            {year + s + month + s + day, 2}, {month + s + year + s + day, 3},
            {day + s + year + s + month, 4}, {year + s + day + s + month, 5}};
}

QString HRLFirstCharacter(const QString& text, bool* cut) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // A grapheme may span several UTF-16 units, such as a letter with a combining accent, and must
    // not be split. Empty text stays empty and reports no cut; "--" becomes "-" and reports one.
    const qsizetype end = text.isEmpty() ? 0 : graphemes.toNextBoundary();
    const qsizetype length = end > 0 ? end : text.size();
    if (cut)
        *cut = length < text.size();
    return text.left(length);
}

std::pair<QString, QString> HRLMidnightPatterns(bool twelveHour, bool leadingZero,
                                                const QString& separator) {
    const QString sep = patternSeparator(separator, true);
    const QString minutes = sep + QStringLiteral("mm");
    // In ICU patterns K counts 0 to 11 and H 0 to 23, while h counts 1 to 12 and k 1 to 24.
    // Midnight therefore shows as 0 with the first pair and as 12 or 24 with the second.
    QString zero = twelveHour ? QStringLiteral("K") : QStringLiteral("H");
    QString full = twelveHour ? QStringLiteral("h") : QStringLiteral("k");
    if (leadingZero) {
        // Doubling the letter asks for two digits, so H becomes HH.
        zero += zero;
        full += full;
    }
    return {zero + minutes, full + minutes};
}

Dict HRLWithFormatPatterns(Dict record, bool date) {
    if (date) {
        record.insert(field::FormatPattern, HRLDateFormatPattern(record, true));
        record.insert(field::CalendarFormat, HRLDateFormatPattern(record, false));
    } else {
        record.insert(field::FormatPattern, Value(HRLTimeFormatPatterns(record, true)));
        record.insert(field::CalendarFormat, Value(HRLTimeFormatPatterns(record, false)));
    }
    return record;
}

Dict HRLNewDateFormatRecord(const LocalizedText& text, qint64 index) {
    static const QStringList orders = {QStringLiteral("MDY"), QStringLiteral("DMY"),
                                       QStringLiteral("YMD"), QStringLiteral("MYD"),
                                       QStringLiteral("DYM"), QStringLiteral("YDM")};
    // A text that is none of the six gives -1, which is stored as order 0. The list's positions
    // must match the tags in HRLOrderMenuItems.
    const qsizetype order = orders.indexOf(text(QStringLiteral("DefaultDateOrder")));
    // Only the length of the localized pattern counts: "d" means no leading zero, "dd" means one.
    // The year works alike, with more than two letters showing the century.
    const bool dayZeros = text(QStringLiteral("DefaultDayFormat")).size() > 1;
    Dict record{{field::Name, QString()},
                {field::Index, index},
                {field::Order, order < 0 ? 0 : order},
                {field::Separator, text(QStringLiteral("DefaultDateSeparator"))},
                {field::ShowDayOfYear, false},
                {field::LeadingZeroForDay, dayZeros},
                {field::LeadingZerosForDayOfYear, dayZeros},
                {field::LeadingZeroForMonth, text(QStringLiteral("DefaultMonthFormat")).size() > 1},
                {field::ShowYear, true},
                {field::ShowCentury, text(QStringLiteral("DefaultYearFormat")).size() > 2}};
    return HRLWithFormatPatterns(record, true);
}

Dict HRLNewTimeFormatRecord(const LocalizedText& text, qint64 index) {
    const QString hour = text(QStringLiteral("DefaultHourFormat"));
    // Calling front() on an empty string is not allowed, so a null character stands in and matches
    // no branch.
    const QChar first = hour.isEmpty() ? QChar() : hour.front();
    // These values stay for k, an empty text or any other letter. H changes only the last to 0, h
    // gives 1, 1, 0 and K gives 1, 0, 0.
    int cycle = 0, noonAndMidnight = 1, midnight = 1;
    if (first == QLatin1Char('H'))
        midnight = 0;
    else if (first == QLatin1Char('K'))
        cycle = 1, noonAndMidnight = 0, midnight = 0;
    else if (first == QLatin1Char('h'))
        cycle = 1, midnight = 0;
    Dict record{
        {field::Name, QString()},
        {field::Index, index},
        {field::Cycle, cycle},
        {field::NoonAndMidnight, noonAndMidnight},
        {field::Midnight, midnight},
        {field::UseLeadingZero, hour.size() > 1},
        {field::AMPMDesignation, Value(QStringList{text(QStringLiteral("DefaultAMDesignator")),
                                                   text(QStringLiteral("DefaultPMDesignator"))})},
        {field::Separator, text(QStringLiteral("DefaultTimeSeparator"))}};
    return HRLWithFormatPatterns(record, false);
}

} // namespace hrl
