/*
 * Breaks an ICU date or time pattern into field formats, their order, separators and surrounding
 * text. A locale's pattern comes from HRLLocaleFormatPattern, and HRLFormatElements cuts a pattern
 * into tokens without the unwanted fields. HRLDatePieces or HRLTimePieces then keeps one token of
 * each kind, falls back on bundle defaults for what is missing, and reads the result off a Layout.
 * Both need non-empty tokens with neighbouring literals already merged. HRLValidDateFormats stands
 * apart and checks which date styles show a usable date.
 */
#include "model/FormatPieces.h"

#include "platform/bundles/Bundle.h"
#include "platform/text/IcuText.h"

#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace hrl {

namespace {

const QString kPatternLetters = QStringLiteral("GyYuQqMLwWdDFgEecahHKkmsSAzZv");
// This set and kDateLetters together make up kPatternLetters, as do the time set below and
// kTimeLetters. A letter added to one list has to be placed in the others too, or a field would be
// kept in one step and taken for literal text in the next.
const QString kUnwantedDateLetters = QStringLiteral("GYuQqwWDFgEecahHKkmsSAzZv");
const QString kUnwantedTimeLetters = QStringLiteral("GyYuQqMLwWdDFgEecSAzZv");
const QString kDateLetters = QStringLiteral("yMLd");
const QString kTimeLetters = QStringLiteral("ahHKkms");
constexpr QChar kQuote = QLatin1Char('\'');
constexpr QChar kSpace = QLatin1Char(' ');

// An empty token starts with nothing, so the tests built on this count it as a literal.
bool startsWithOneOf(const QString& token, const QString& letters) {
    return !token.isEmpty() && letters.contains(token.front());
}

// A literal is any token that does not start with one of `fieldLetters`.
using LiteralTest = std::function<bool(const QString&)>;
LiteralTest literalsOutside(const QString& fieldLetters) {
    // The letters are captured by value, so the returned test can outlive the argument.
    return [fieldLetters](const QString& t) { return !startsWithOneOf(t, fieldLetters); };
}

// Cuts the pattern into runs of one field letter, quoted parts and stretches of other characters.
// Nothing is dropped, so joining the tokens gives the pattern back. The pattern d 'de' MMMM yields
// five tokens: d, a space, 'de', a space and MMMM.
QStringList splitPattern(const QString& pattern) {
    QStringList tokens;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        qsizetype j = i + 1;
        if (kPatternLetters.contains(c)) {
            while (j < n && pattern.at(j) == c)
                ++j;
        } else if (c == kQuote) {
            // Up to and including the closing quote; a doubled quote inside does not close.
            while (j < n) {
                if (pattern.at(j) == kQuote) {
                    if (j + 1 < n && pattern.at(j + 1) == kQuote) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        } else {
            while (j < n && !kPatternLetters.contains(pattern.at(j)) && pattern.at(j) != kQuote)
                ++j;
        }
        tokens << pattern.mid(i, j - i);
        i = j;
    }
    return tokens;
}

// Removes the marked tokens from the back, with the literal left dangling by each removal:
// the one before a removed token that ended the list or now meets another literal, and a
// literal that becomes the first token.
void removeMarked(QStringList& tokens, QList<bool> marked, const LiteralTest& isLiteral) {
    // Going from the back keeps the positions still to be visited valid, and `marked` is cut
    // together with `tokens` so the two stay parallel. In EEE, d/M/y the weekday goes first and
    // then the comma and space, now in front.
    for (qsizetype i = tokens.size() - 1; i >= 0; --i) {
        if (!marked.at(i))
            continue;
        const bool wasLast = i == tokens.size() - 1;
        tokens.removeAt(i);
        marked.removeAt(i);
        if (i > 0) {
            // The test of tokens.at(i) depends on wasLast being false: after the last token is
            // removed, i is one past the end.
            if (isLiteral(tokens.at(i - 1)) && (wasLast || isLiteral(tokens.at(i)))) {
                tokens.removeAt(i - 1);
                marked.removeAt(i - 1);
                // Steps over the literal just removed, so the loop goes on with the token before
                // it.
                --i;
            }
        } else if (!tokens.isEmpty() && isLiteral(tokens.front())) {
            tokens.removeFirst();
            marked.removeFirst();
        }
    }
}

// Counts the quotes in an unbroken run from `from`, in the direction of `step`. A start outside
// the string gives 0, which trimLiteralBack needs when fewer than three characters are left.
qsizetype quotesAt(const QString& s, qsizetype from, int step) {
    qsizetype n = 0;
    for (qsizetype k = from; k >= 0 && k < s.size() && s.at(k) == kQuote; k += step)
        ++n;
    return n;
}

// Strips spaces from the start of a literal, also inside a quote that opens it, and quoted
// parts left empty; returns the number of spaces removed.
int trimLiteralFront(QString& s) {
    int count = 0;
    // Each pass strips plain spaces, then spaces behind an opening quote, then a quote pair left
    // with nothing inside. For ' ' x the quoted space goes, then the empty pair, then the outer
    // space, which leaves x and a count of 2.
    for (;;) {
        qsizetype k = 0;
        while (k < s.size() && s.at(k) == kSpace)
            ++k;
        s.remove(0, k);
        count += int(k);
        if (s.size() >= 2 && s.at(0) == kQuote && s.at(1) == kSpace) {
            qsizetype m = 1;
            while (m < s.size() && s.at(m) == kSpace)
                ++m;
            s.remove(1, m - 1);
            count += int(m - 1);
        }
        if (!s.startsWith(QLatin1String("''")))
            return count;
        // The number of quotes after the pair tells how to read it. An odd number means the pair
        // is an opening quote and half of a doubled one, so the text begins with an apostrophe and
        // stays.
        const qsizetype following = quotesAt(s, 2, 1);
        if (following % 2 == 1)
            return count;
        s.remove(0, 2);
        // The pair just removed had an even run of quotes behind it; what is left, such as '' from
        // '''', stands for an apostrophe and must not be stripped in another pass.
        if (following > 0)
            return count;
    }
}

// The same from the end of a literal.
int trimLiteralBack(QString& s) {
    int count = 0;
    // Works inwards from the end: 'de ' followed by a space loses the outer space, then the one
    // before the closing quote, and leaves 'de' with a count of 2.
    for (;;) {
        qsizetype k = s.size();
        while (k > 0 && s.at(k - 1) == kSpace)
            --k;
        count += int(s.size() - k);
        s.truncate(k);
        if (s.size() >= 2 && s.back() == kQuote && s.at(s.size() - 2) == kSpace) {
            qsizetype m = s.size() - 1;
            while (m > 0 && s.at(m - 1) == kSpace)
                --m;
            count += int(s.size() - 1 - m);
            s.remove(m, s.size() - 1 - m);
        }
        if (!s.endsWith(QLatin1String("''")))
            return count;
        const qsizetype preceding = quotesAt(s, s.size() - 3, -1);
        if (preceding % 2 == 1)
            return count;
        s.chop(2);
        if (preceding > 0)
            return count;
    }
}

qsizetype findFirst(const QStringList& tokens, const std::function<bool(const QString&)>& test) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (test(tokens.at(i)))
            return i;
    }
    return -1;
}

std::function<bool(const QString&)> startsWith(const QString& letters) {
    return [letters](const QString& t) { return startsWithOneOf(t, letters); };
}

// A pattern laid out as its elements in order with the literal before, between and after
// them (each possibly empty).
struct Layout {
    QString prefix;
    QStringList elements;
    QStringList gaps; // gaps[k] lies between elements[k] and elements[k + 1]
    QString suffix;

    // `positions` are the token positions of the elements, ascending.
    Layout(const QStringList& tokens, const QList<qsizetype>& positions) {
        // Joins the tokens from `from` up to but not including `to`; an empty range gives an empty
        // string, so fields that touch get an empty gap. The list of positions must not be empty,
        // because its front and back are read.
        const auto joined = [&](qsizetype from, qsizetype to) {
            QString s;
            for (qsizetype k = from; k < to; ++k)
                s += tokens.at(k);
            return s;
        };
        prefix = joined(0, positions.front());
        for (qsizetype k = 0; k < positions.size(); ++k) {
            elements << tokens.at(positions.at(k));
            if (k + 1 < positions.size())
                gaps << joined(positions.at(k) + 1, positions.at(k + 1));
        }
        suffix = joined(positions.back() + 1, tokens.size());
    }

    // The program's own locale shows its fixed separators whatever the user's pattern has.
    void useFixedGaps(const std::function<QString(qsizetype)>& gapFor) {
        prefix.clear();
        // An empty gap is left empty, so fields written without a separator stay together.
        for (qsizetype k = 0; k < gaps.size(); ++k) {
            if (!gaps.at(k).isEmpty())
                gaps[k] = gapFor(k);
        }
        suffix.clear();
    }

    // Built anew from the current elements and gaps, which lets HRLTimePieces take out the seconds
    // and ask for a second pattern.
    QString pattern() const {
        QString s = prefix;
        for (qsizetype k = 0; k < elements.size(); ++k) {
            s += elements.at(k);
            if (k < gaps.size())
                s += gaps.at(k);
        }
        return s + suffix;
    }

    // The gaps hold pattern syntax with its quotes; this gives the text as shown.
    QString gapText(qsizetype k) const { return HRLFixQuotes(gaps.at(k)); }
};

QList<qsizetype> sorted(QList<qsizetype> positions) {
    std::sort(positions.begin(), positions.end());
    return positions;
}

// The separator when both gaps are the same text of at most one character.
std::optional<QString> commonSeparator(const QString& first, const QString& second) {
    // Two empty gaps count as a common separator as well. Equal but longer gaps such as a dot and
    // a space do not, and the callers then list the texts one by one.
    if (first.size() <= 1 && first == second)
        return first;
    return std::nullopt;
}

// Bundle separators may be empty, while later steps call front() on tokens and so need each one to
// have a character.
QStringList withoutEmpty(const QStringList& list) {
    QStringList out;
    for (const QString& s : list) {
        if (!s.isEmpty())
            out << s;
    }
    return out;
}

} // namespace

FormatDefaults FormatDefaults::fromBundle(const Bundle& bundle) {
    // The texts below fill FormatDefaults by position, so their order has to match its fields.
    const auto text = [&](const char* key) { return bundle.localizedString(QString::fromLatin1(key)); };
    return {text("DefaultYearFormat"), text("DefaultMonthFormat"), text("DefaultDayFormat"),
            text("DefaultDateSeparator"), text("DefaultDateOrder"), text("DefaultHourFormat"),
            text("DefaultTimeSeparator")};
}

namespace {

// A run of 1 to `maxLength` of one of `letters`.
bool isFieldPattern(const QString& s, const QString& letters, qsizetype maxLength) {
    // Counting the first character rejects mixed text: in yM the y occurs once but the length is
    // 2.
    return !s.isEmpty() && s.size() <= maxLength && letters.contains(s.front()) &&
           s.count(s.front()) == s.size();
}

} // namespace

// Replaces any field format or order the piece builders could not work with, so that a rebuilt
// pattern surely contains each field they look up. The two separators pass through unchanged and
// may be empty.
FormatDefaults FormatDefaults::sanitized() const {
    FormatDefaults d = *this;
    if (!isFieldPattern(d.yearFormat, QStringLiteral("y"), 4))
        d.yearFormat = QStringLiteral("yyyy");
    if (!isFieldPattern(d.monthFormat, QStringLiteral("ML"), 2))
        d.monthFormat = QStringLiteral("MM");
    if (!isFieldPattern(d.dayFormat, QStringLiteral("d"), 2))
        d.dayFormat = QStringLiteral("dd");
    QString order = d.dateOrder;
    // Sorting the letters accepts any arrangement of D, M and Y: YMD sorts to DMY and is kept,
    // whereas MD or DDM falls back to MDY.
    std::sort(order.begin(), order.end());
    if (order != QLatin1String("DMY"))
        d.dateOrder = QStringLiteral("MDY");
    if (!isFieldPattern(d.hourFormat, QStringLiteral("HhKk"), 2))
        d.hourFormat = QStringLiteral("HH");
    return d;
}

// Maps 1 to 4 onto ICU's short, medium, long and full styles. Values outside are clamped, so 0
// gives short and 9 gives full.
int HRLIcuDateStyle(int style) {
    static constexpr icu::DateFormat::EStyle kStyles[] = {icu::DateFormat::kShort, icu::DateFormat::kMedium,
                                                          icu::DateFormat::kLong, icu::DateFormat::kFull};
    return kStyles[std::clamp(style, 1, 4) - 1];
}

namespace {

QString patternOf(const icu::DateFormat* format) {
    // Just SimpleDateFormat can report a pattern. The cast also turns a null format into null, so
    // a format ICU failed to create ends as an empty string.
    const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format);
    if (!simple)
        return QString();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromIcu(pattern);
}

} // namespace

// Dates use the short style, which is usually numeric; times use the medium one, which normally
// has the seconds that HRLTimePieces looks for.
QString HRLLocaleFormatPattern(const icu::Locale& locale, bool isDate) {
    std::unique_ptr<icu::DateFormat> format(
        isDate ? icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)
               : icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    return patternOf(format.get());
}

// For a date, EEEE, d MMMM y loses the weekday with its comma and comes back as d, space, MMMM,
// space, y. An empty pattern, or one with nothing worth keeping, gives an empty list.
QStringList HRLFormatElements(const QString& pattern, bool isDate, bool allowExtraSpaces) {
    QStringList tokens = splitPattern(pattern);
    const LiteralTest isLiteral = literalsOutside(kPatternLetters);

    // splitPattern separates quoted from unquoted text, so the stretch around 'de' arrives as
    // three tokens. They are joined into one here because removeMarked drops a single literal for
    // each field it removes.
    for (qsizetype k = tokens.size() - 1; k >= 1; --k) {
        if (isLiteral(tokens.at(k)) && isLiteral(tokens.at(k - 1))) {
            tokens[k - 1] += tokens.at(k);
            tokens.removeAt(k);
        }
    }

    const QString& unwanted = isDate ? kUnwantedDateLetters : kUnwantedTimeLetters;
    QList<bool> marked;
    for (const QString& t : tokens)
        marked << startsWithOneOf(t, unwanted);
    removeMarked(tokens, marked, isLiteral);

    if (!tokens.isEmpty() && isLiteral(tokens.front())) {
        QString& first = tokens.front();
        // Counted spaces are put back outside the quotes when extra spaces are allowed: a quoted
        // space and de becomes a plain space followed by 'de'. Otherwise they are lost, and a
        // literal made of spaces alone disappears.
        const int spaces = trimLiteralFront(first);
        if (allowExtraSpaces)
            first.prepend(QString(spaces, kSpace));
        if (first.isEmpty())
            tokens.removeFirst();
    }
    // The list is tested for emptiness again because trimming the front may have removed its sole
    // token.
    if (!tokens.isEmpty() && isLiteral(tokens.back())) {
        QString& last = tokens.back();
        const int spaces = trimLiteralBack(last);
        if (allowExtraSpaces)
            last.append(QString(spaces, kSpace));
        if (last.isEmpty())
            tokens.removeLast();
    }
    return tokens;
}

// Turns pattern syntax into the text it shows: single quotes vanish and doubled ones become one
// apostrophe, so 'o''clock' gives o'clock.
QString HRLFixQuotes(const QString& literal) {
    QString out;
    qsizetype i = 0;
    while (i < literal.size()) {
        if (literal.at(i) != kQuote) {
            out += literal.at(i++);
            continue;
        }
        const qsizetype run = quotesAt(literal, i, 1);
        // Runs of one, two and three quotes leave 0, 1 and 1 apostrophes, the third being an
        // enclosing quote next to a doubled one.
        out += QString(run / 2, kQuote); // the first ceil(run / 2) go
        i += run;
    }
    return out;
}

// Reduces the tokens to one year, one month and one day, makes all three numeric, and then reads
// the formats, their order and the texts between them from the layout.
DatePieces HRLDatePieces(QStringList tokens, bool useOtherLocale, const FormatDefaults& given) {
    const FormatDefaults defaults = given.sanitized();
    const auto isYear = startsWith(QStringLiteral("y"));
    const auto isMonth = startsWith(QStringLiteral("ML"));
    const auto isDay = startsWith(QStringLiteral("d"));
    const auto shortRun = [](QChar letter) {
        return [letter](const QString& t) { return t.front() == letter && t.size() <= 2; };
    };

    // One element of each kind; a numeric month before a month name.
    const qsizetype year = findFirst(tokens, isYear);
    const qsizetype day = findFirst(tokens, isDay);
    // Long names are tried after both short forms, so LLLL d.M.y keeps the M and drops the name.
    qsizetype month = findFirst(tokens, shortRun(QLatin1Char('M')));
    if (month < 0)
        month = findFirst(tokens, shortRun(QLatin1Char('L')));
    if (month < 0)
        month = findFirst(tokens, startsWith(QStringLiteral("M")));
    if (month < 0)
        month = findFirst(tokens, startsWith(QStringLiteral("L")));
    QList<bool> marked;
    // A kind that was not found has index -1, which equals no i. The indexes go stale once
    // removeMarked has run, hence the fresh searches afterwards.
    for (qsizetype i = 0; i < tokens.size(); ++i)
        marked << (startsWithOneOf(tokens.at(i), kDateLetters) && i != year && i != month && i != day);
    removeMarked(tokens, marked, literalsOutside(kDateLetters));

    // A missing kind means the whole date is put together again in the default order, and the
    // pattern's own literals are lost. The tokens of d/M with order MDY, separator / and year yyyy
    // become M/d/yyyy.
    if (findFirst(tokens, isYear) < 0 || findFirst(tokens, isMonth) < 0 || findFirst(tokens, isDay) < 0) {
        const auto pieceOr = [&](const std::function<bool(const QString&)>& test, const QString& fallback) {
            const qsizetype at = findFirst(tokens, test);
            return at >= 0 ? tokens.at(at) : fallback;
        };
        const QString yearPiece = pieceOr(isYear, defaults.yearFormat);
        const QString monthPiece = pieceOr(isMonth, defaults.monthFormat);
        const QString dayPiece = pieceOr(isDay, defaults.dayFormat);
        QStringList rebuilt;
        for (qsizetype k = 0; k < defaults.dateOrder.size(); ++k) {
            const QChar c = defaults.dateOrder.at(k);
            rebuilt << (c == QLatin1Char('D') ? dayPiece
                        : c == QLatin1Char('M') ? monthPiece
                        : c == QLatin1Char('Y') ? yearPiece
                                                : QString());
            if (k + 1 < defaults.dateOrder.size())
                rebuilt << defaults.dateSeparator;
        }
        tokens = withoutEmpty(rebuilt);
    }

    // None of the three can be -1 here: each was found above or added from the sanitized defaults.
    const qsizetype y = findFirst(tokens, isYear), m = findFirst(tokens, isMonth), d = findFirst(tokens, isDay);
    // Years are cut to four letters and days to two. Three or more month letters ask for a name,
    // so the default numeric month is used instead.
    if (tokens.at(y).size() >= 5)
        tokens[y].truncate(4);
    if (tokens.at(m).size() >= 3)
        tokens[m] = defaults.monthFormat;
    if (tokens.at(d).size() >= 3)
        tokens[d].truncate(2);

    DatePieces pieces;
    pieces.yearFormat = tokens.at(y);
    pieces.monthFormat = tokens.at(m);
    pieces.dayFormat = tokens.at(d);
    Layout layout(tokens, sorted({y, m, d}));
    // The layout holds the elements in pattern order, so d/M/y gives DMY.
    for (const QString& e : layout.elements)
        pieces.dateOrder += isYear(e) ? QLatin1Char('Y') : isMonth(e) ? QLatin1Char('M') : QLatin1Char('D');
    if (useOtherLocale)
        layout.useFixedGaps([](qsizetype) { return QStringLiteral("/"); });

    // Read after the fixed gaps are in place, so that the texts agree with the pattern stored
    // below.
    const QString prefix = HRLFixQuotes(layout.prefix), suffix = HRLFixQuotes(layout.suffix);
    const QString gap1 = layout.gapText(0), gap2 = layout.gapText(1);
    const std::optional<QString> separator = commonSeparator(gap1, gap2);
    pieces.dateSeparator = separator.value_or(defaults.dateSeparator);
    // The list is filled when one separator cannot describe the date. For d. M. y both gaps are a
    // dot and a space, so the default separator is stored and the list holds an empty prefix, the
    // two gaps and an empty suffix.
    if (!prefix.isEmpty() || !suffix.isEmpty() || !separator)
        pieces.modernDateStrings = QStringList{prefix, gap1, gap2, suffix};
    pieces.shortDateFormat = layout.pattern();
    return pieces;
}

// Reduces the tokens to hour, minute, second and at most one AM/PM field, and yields patterns with
// and without seconds. Tokens in an order that cannot be used are rebuilt around the default
// separator.
TimePieces HRLTimePieces(QStringList tokens, bool noAMPMSymbols, bool useOtherLocale,
                         const FormatDefaults& given) {
    const FormatDefaults defaults = given.sanitized();
    const auto isHour24 = startsWith(QStringLiteral("Hk"));
    const auto isHour12 = startsWith(QStringLiteral("Kh"));
    const auto isHour = startsWith(QStringLiteral("HkKh"));
    const auto isAMPM = startsWith(QStringLiteral("a"));
    const auto isMinute = startsWith(QStringLiteral("m"));
    const auto isSecond = startsWith(QStringLiteral("s"));
    const LiteralTest isLiteral = literalsOutside(kTimeLetters);

    const qsizetype hour24 = findFirst(tokens, isHour24), hour12 = findFirst(tokens, isHour12);
    const qsizetype firstAMPM = findFirst(tokens, isAMPM);
    // A 24-hour field wins over an earlier 12-hour one only when nothing says AM or PM.
    const qsizetype hour = (firstAMPM < 0 && hour12 >= 0 && hour24 >= 0 && hour12 < hour24)
                               ? hour24
                               : findFirst(tokens, isHour);
    // The choice of hour above goes by firstAMPM, so an AM/PM field in the pattern still counts
    // there even when noAMPMSymbols has it removed here.
    const qsizetype keptAMPM = noAMPMSymbols ? -1 : firstAMPM;
    const qsizetype minute = findFirst(tokens, isMinute), second = findFirst(tokens, isSecond);
    QList<bool> marked;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        marked << ((isHour(t) && i != hour) || (isAMPM(t) && i != keptAMPM) ||
                   (isMinute(t) && i != minute) || (isSecond(t) && i != second));
    }
    removeMarked(tokens, marked, isLiteral);

    qsizetype h = findFirst(tokens, isHour), a = findFirst(tokens, isAMPM);
    qsizetype m = findFirst(tokens, isMinute), s = findFirst(tokens, isSecond);
    // The fields must run hour, minute, second, with AM/PM before the hour or after the second.
    // Since a missing field is -1, these comparisons reject it as well.
    const bool usable = h >= 0 && m > h && s > m && (a < 0 || a > s || a < h);
    if (!usable) {
        const QString hourPiece = h >= 0 ? tokens.at(h) : defaults.hourFormat;
        const QString minutePiece = m >= 0 ? tokens.at(m) : QStringLiteral("mm");
        const QString secondPiece = s >= 0 ? tokens.at(s) : QStringLiteral("ss");
        const QString& sep = defaults.timeSeparator;
        const QStringList hms{hourPiece, sep, minutePiece, sep, secondPiece};
        QStringList rebuilt;
        if (a >= 0) {
            // Any surviving time field shows on which side AM/PM stood. That side and the literal
            // next to it are kept, so a h:mm with the default separator : becomes a h:mm:ss.
            const qsizetype anchor = h >= 0 ? h : m >= 0 ? m : s;
            if (anchor < 0) {
                rebuilt << hms << QStringLiteral(" ") << QStringLiteral("a");
            } else if (a < anchor) {
                rebuilt << QStringLiteral("a");
                if (a + 1 < tokens.size() && isLiteral(tokens.at(a + 1)))
                    rebuilt << tokens.at(a + 1);
                rebuilt << hms;
            } else {
                rebuilt << hms;
                if (a > 0 && isLiteral(tokens.at(a - 1)))
                    rebuilt << tokens.at(a - 1);
                rebuilt << QStringLiteral("a");
            }
        } else {
            rebuilt << hms;
            // An h or K hour alone cannot tell morning from evening, so a rebuilt 12-hour pattern
            // gets an AM/PM field at the end.
            if (startsWithOneOf(hourPiece, QStringLiteral("hK")))
                rebuilt << QStringLiteral(" ") << QStringLiteral("a");
        }
        tokens = withoutEmpty(rebuilt);
        // Positions in the rebuilt list differ from those found before, and the layout below
        // depends on them.
        h = findFirst(tokens, isHour);
        a = findFirst(tokens, isAMPM);
        m = findFirst(tokens, isMinute);
        s = findFirst(tokens, isSecond);
    }
    for (qsizetype at : {h, m, s}) {
        if (tokens.at(at).size() >= 3)
            tokens[at].truncate(2);
    }

    TimePieces pieces;
    pieces.hourFormat = tokens.at(h);
    pieces.minuteFormat = tokens.at(m);
    pieces.secondFormat = tokens.at(s);
    // Without AM/PM, a is -1 and both flags are false, because s is at least 0 by now.
    const bool leading = a >= 0 && a < h;
    const bool trailing = a > s;
    QList<qsizetype> positions{h, m, s};
    if (a >= 0)
        positions << a;
    Layout layout(tokens, sorted(positions));
    // Element positions within the layout.
    const qsizetype eh = leading ? 1 : 0, em = eh + 1, es = eh + 2;
    if (useOtherLocale) {
        layout.useFixedGaps([&](qsizetype k) {
            // The gap next to AM/PM becomes a space and the two between the digits become colons.
            return (k == eh || k == em) ? QStringLiteral(":") : QStringLiteral(" ");
        });
    }

    const QString prefix = HRLFixQuotes(layout.prefix), suffix = HRLFixQuotes(layout.suffix);
    const QString sepA = layout.gapText(eh), sepB = layout.gapText(em);
    // Five slots in reading order, from prefix to suffix. The text beside AM/PM sits in slot 1
    // when that field leads and in slot 3 when it trails; with no such field, slot 3 holds the
    // suffix and slot 4 is empty.
    QStringList texts;
    if (leading)
        texts = {prefix, layout.gapText(0), sepA, sepB, suffix};
    else if (trailing)
        texts = {prefix, sepA, sepB, layout.gapText(es), suffix};
    else
        texts = {prefix, sepA, sepB, suffix, QString()};
    const std::optional<QString> separator = commonSeparator(sepA, sepB);
    pieces.timeSeparator = separator.value_or(defaults.timeSeparator);
    // Looks at the slots other than the prefix and the two digit separators. In h:mm:ss a the
    // space before a is enough to have the list stored, although : is a common separator.
    const bool outerTexts = leading ? (!texts[1].isEmpty() || !texts[4].isEmpty())
                                    : (!texts[3].isEmpty() || !texts[4].isEmpty());
    if (!texts[0].isEmpty() || outerTexts || !separator)
        pieces.modernTimeStrings = texts;
    pieces.formatDisplaysAMPMStrings = a >= 0;
    // Also true when the pattern has no AM/PM field, so it has to be read together with the flag
    // above.
    pieces.formatAppendsAMPMStrings = a < 0 || a > h;

    pieces.hourMinuteSecondFormat = layout.pattern();
    // The seconds go together with the gap before them, while a gap after them stays and now
    // follows the minutes: h:mm:ss a becomes h:mm a. The full pattern has to be taken before this,
    // as the layout is changed for good.
    layout.elements.removeAt(es);
    layout.gaps.removeAt(em);
    pieces.hourMinuteFormat = layout.pattern();
    return pieces;
}

// Entry style - 1 tells whether that ICU date style shows a day with a month, or a day of the
// year. A style whose pattern cannot be obtained counts as not valid.
std::array<bool, 4> HRLValidDateFormats(const icu::Locale& locale, bool useOtherLocale) {
    std::array<bool, 4> valid{};
    for (int style = 1; style <= 4; ++style) {
        // With the other locale in use the short style is skipped and its entry stays false.
        if (style == 1 && useOtherLocale)
            continue;
        std::unique_ptr<icu::DateFormat> format(
            icu::DateFormat::createDateInstance(icu::DateFormat::EStyle(HRLIcuDateStyle(style)), locale));
        const QString p = patternOf(format.get());
        valid[style - 1] = (p.contains(QLatin1Char('d')) &&
                            (p.contains(QLatin1Char('M')) || p.contains(QLatin1Char('L')))) ||
                           p.contains(QLatin1Char('D'));
    }
    return valid;
}

} // namespace hrl
