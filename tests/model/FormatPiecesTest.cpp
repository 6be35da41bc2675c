/*
 * Checks how a locale's date or time pattern is cut into the pieces of a format. HRLFormatElements
 * splits a pattern into fields and literals and drops what does not belong; HRLDatePieces and
 * HRLTimePieces take that list, settle field widths, order and separators, and rebuild the
 * patterns, filling gaps from the defaults. Some tables feed in hand-written patterns, and one
 * takes its patterns from ICU. The remaining tests cover literal text, date styles and unusable
 * defaults.
 */
#include "model/FormatPieces.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

using namespace hrl;

namespace {

// The dash is the default date separator, so a dash in a result whose pattern has none shows that
// the fallback was used. The 12-hour h matters too: for an empty pattern it brings an AM/PM marker
// with it.
const FormatDefaults kDefaults{QStringLiteral("yyyy"), QStringLiteral("MM"), QStringLiteral("dd"),
                               QStringLiteral("-"),    QStringLiteral("MDY"), QStringLiteral("h"),
                               QStringLiteral(":")};

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items)
        out << u(s);
    return out;
}

std::string show(const QStringList& l) { return ("[" + l.join(QStringLiteral("|")) + "]").toStdString(); }

} // namespace

// A removed field takes a neighbouring literal with it, so fields and literals keep alternating.
// In "d MMM, EEE y" the weekday goes with the ", " before it and the space after it stays; in
// "EEEE, MMMM d, y" nothing stands before the weekday, so the ", " after it goes.
TEST(FormatElements, SplitsKeepsAndTrims) {
    struct Case {
        const char* pattern;
        bool isDate;
        // Keeps space-only text at the ends; a quoted space is then returned without its quotes.
        bool extraSpaces;
        QStringList tokens;
    } cases[] = {
        {"h:mm:ss a", false, false, list({"h", ":", "mm", ":", "ss", " ", "a"})},
        {"a h:mm:ss", false, false, list({"a", " ", "h", ":", "mm", ":", "ss"})},
        {"HH:mm:ss", false, false, list({"HH", ":", "mm", ":", "ss"})},
        {"M/d/yy", true, false, list({"M", "/", "d", "/", "yy"})},
        {"y. MM. dd.", true, false, list({"y", ". ", "MM", ". ", "dd", "."})},
        {"MMM d, y", true, false, list({"MMM", " ", "d", ", ", "y"})},
        // Fields of the other kind go, with the literal they leave dangling.
        {"EEEE, MMMM d, y", true, false, list({"MMMM", " ", "d", ", ", "y"})},
        {"HH:mm:ss zzzz", false, false, list({"HH", ":", "mm", ":", "ss"})},
        {"M/d/yy h:mm a", true, false, list({"M", "/", "d", "/", "yy"})},
        {"y/M/d G", true, false, list({"y", "/", "M", "/", "d"})},
        {"d MMM, EEE y", true, false, list({"d", " ", "MMM", " ", "y"})},
        // Quoted literals are one token, a doubled quote does not close them, and they join
        // the plain text around them.
        {"d 'de' MMMM 'de' y", true, false, list({"d", " 'de' ", "MMMM", " 'de' ", "y"})},
        {"HH 'h' mm 'min' ss 's'", false, false, list({"HH", " 'h' ", "mm", " 'min' ", "ss", " 's'"})},
        {"h 'o''clock' mm:ss a", false, false, list({"h", " 'o''clock' ", "mm", ":", "ss", " ", "a"})},
        {"HH:mm:ss 'unclosed", false, false, list({"HH", ":", "mm", ":", "ss", " 'unclosed"})},
        {"H:mm:ss 'ч'.", false, false, list({"H", ":", "mm", ":", "ss", " 'ч'."})},
        // Space-only literals at either end go, unless extra spaces are allowed.
        {"  HH:mm:ss  ", false, false, list({"HH", ":", "mm", ":", "ss"})},
        {"  HH:mm:ss  ", false, true, list({"  ", "HH", ":", "mm", ":", "ss", "  "})},
        {"' 'HH:mm:ss' '", false, false, list({"HH", ":", "mm", ":", "ss"})},
        {"' 'HH:mm:ss' '", false, true, list({" ", "HH", ":", "mm", ":", "ss", " "})},
        {" ' 'M/d/yy", true, true, list({"  ", "M", "/", "d", "/", "yy"})},
        {"' x'M/d/yy", true, false, list({"'x'", "M", "/", "d", "/", "yy"})},
        {"M/d/yy 'x '", true, false, list({"M", "/", "d", "/", "yy", " 'x'"})},
        // A leading doubled quote followed by an even run of quotes is kept after it.
        {"''''M/d", true, false, list({"''", "M", "/", "d"})},
        {"", true, false, QStringList()},
    };
    for (const Case& c : cases) {
        const QStringList tokens = HRLFormatElements(u(c.pattern), c.isDate, c.extraSpaces);
        EXPECT_EQ(tokens, c.tokens) << c.pattern << " extra " << c.extraSpaces << " got " << show(tokens);
    }
}

// Quotes that enclose text vanish and a doubled quote inside gives one, so 'o''clock' reads
// o'clock. A pair standing alone is a literal quote.
TEST(FormatElements, DisplayTextOfLiterals) {
    struct Case {
        const char* literal;
        const char* text;
    } cases[] = {{" 'de' ", " de "}, {"''", "'"}, {"'o''clock'", "o'clock"}, {"'''", "'"},
                 {"''''", "''"},     {"/", "/"},   {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(HRLFixQuotes(u(c.literal)), u(c.text)) << c.literal;
}

// A shared gap of at most one character becomes the separator, as in M/d/yy or yyyyMMdd; longer or
// unequal gaps give the default, as "MMM d, y" does with " " and ", ". If an element is missing
// the pattern is rebuilt: "d MMMM" keeps d, takes MM and yyyy, and comes out in the default order
// as MM-d-yyyy.
TEST(DatePieces, FromFixedPatterns) {
    struct Case {
        const char* pattern;
        bool otherLocale;
        const char* year;
        const char* month;
        const char* day;
        const char* order;
        const char* separator;
        // Display text before the first element, in the two gaps and after the last element. No
        // value means the plain separator describes the date completely; "y. MM. dd." needs the
        // list for its two-character gaps and closing dot.
        std::optional<QStringList> modern;
        const char* shortDate;
    } cases[] = {
        {"M/d/yy", false, "yy", "M", "d", "MDY", "/", std::nullopt, "M/d/yy"},
        {"dd.MM.y", false, "y", "MM", "dd", "DMY", ".", std::nullopt, "dd.MM.y"},
        {"yyyyMMdd", false, "yyyy", "MM", "dd", "YMD", "", std::nullopt, "yyyyMMdd"},
        // Two-character gaps and a trailing literal: the default separator, modern strings.
        {"yyyy. MM. dd.", false, "yyyy", "MM", "dd", "YMD", "-", list({"", ". ", ". ", "."}), "yyyy. MM. dd."},
        {"y. MM. dd.", false, "y", "MM", "dd", "YMD", "-", list({"", ". ", ". ", "."}), "y. MM. dd."},
        // A month name becomes the default month pattern.
        {"MMM d, y", false, "y", "MM", "d", "MDY", "-", list({"", " ", ", ", ""}), "MM d, y"},
        {"d 'de' MMMM 'de' y", false, "y", "MM", "d", "DMY", "-", list({"", " de ", " de ", ""}),
         "d 'de' MM 'de' y"},
        // Over-long fields are cut.
        {"yyyyy-MM-ddd", false, "yyyy", "MM", "dd", "YMD", "-", std::nullopt, "yyyy-MM-dd"},
        // A second field of a kind goes; a numeric month is kept over a month name.
        {"MMM d (M/d/y)", false, "y", "M", "d", "DMY", "-", list({"", " (", "/", ")"}), "d (M/y)"},
        {"LL/dd/yy", false, "yy", "LL", "dd", "MDY", "/", std::nullopt, "LL/dd/yy"},
        // Missing elements: rebuilt from the defaults in the default order.
        {"d MMMM", false, "yyyy", "MM", "d", "MDY", "-", std::nullopt, "MM-d-yyyy"},
        {"", false, "yyyy", "MM", "dd", "MDY", "-", std::nullopt, "MM-dd-yyyy"},
        // The program's own locale: "/" between the elements, nothing before or after.
        {"yy. M. d.", true, "yy", "M", "d", "YMD", "/", std::nullopt, "yy/M/d"},
        {"yyyyMMdd", true, "yyyy", "MM", "dd", "YMD", "", std::nullopt, "yyyyMMdd"},
    };
    for (const Case& c : cases) {
        const DatePieces p = HRLDatePieces(HRLFormatElements(u(c.pattern), true, false), c.otherLocale, kDefaults);
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(p.yearFormat, u(c.year));
        EXPECT_EQ(p.monthFormat, u(c.month));
        EXPECT_EQ(p.dayFormat, u(c.day));
        EXPECT_EQ(p.dateOrder, u(c.order));
        EXPECT_EQ(p.dateSeparator, u(c.separator));
        EXPECT_EQ(p.modernDateStrings, c.modern) << (p.modernDateStrings ? show(*p.modernDateStrings) : "nil");
        // The rebuilt pattern keeps the quotes around a literal such as 'de', while the modern
        // strings hold the bare text.
        EXPECT_EQ(p.shortDateFormat, u(c.shortDate));
    }
}

// A usable pattern has hour, minute and second in that order; otherwise it is rebuilt with the
// default separator. "h.mm a" lacks seconds and becomes h:mm:ss a, "ss:mm:HH" is put in order but
// keeps its HH, and "a-h.mm" keeps the marker in front with its dash.
TEST(TimePieces, FromFixedPatterns) {
    struct Case {
        const char* pattern;
        // Set when the AM and PM texts are empty; a marker in the pattern is then dropped together
        // with its literal.
        bool noAMPMSymbols;
        bool otherLocale;
        const char* hour;
        const char* separator;
        // Five strings, since the AM/PM marker counts as a fourth element even when the pattern
        // has none. "HH 'h' mm 'min' ss 's'" puts " s" before the absent marker and an empty
        // string after it; with the marker in front, the second string is the gap between marker
        // and hour.
        std::optional<QStringList> modern;
        const char* hms;
        // Made by taking out the seconds and the literal before them: "HH 'h' mm 'min' ss 's'"
        // becomes "HH 'h' mm 's'", with the closing text kept.
        const char* hm;
        bool displays;
        // False in these rows just where the marker leads; a pattern without a marker still counts
        // as appending.
        bool appends;
    } cases[] = {
        {"h:mm:ss a", false, false, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        {"a h:mm:ss", false, false, "h", ":", list({"", " ", ":", ":", ""}), "a h:mm:ss", "a h:mm", true, false},
        {"HH:mm:ss", false, false, "HH", ":", std::nullopt, "HH:mm:ss", "HH:mm", false, true},
        {"H.mm.ss", false, false, "H", ".", std::nullopt, "H.mm.ss", "H.mm", false, true},
        {"HH 'h' mm 'min' ss 's'", false, false, "HH", ":", list({"", " h ", " min ", " s", ""}),
         "HH 'h' mm 'min' ss 's'", "HH 'h' mm 's'", false, true},
        // Empty AM and PM symbols: the marker goes.
        {"h:mm:ss a", true, false, "h", ":", std::nullopt, "h:mm:ss", "h:mm", false, true},
        {"a h:mm:ss", true, false, "h", ":", std::nullopt, "h:mm:ss", "h:mm", false, true},
        // A 24-hour field after a 12-hour one wins only without a marker.
        {"h HH:mm:ss", false, false, "HH", ":", std::nullopt, "HH:mm:ss", "HH:mm", false, true},
        {"h:mm:ss a HH", false, false, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        {"HHH:mmm:sss", false, false, "HH", ":", std::nullopt, "HH:mm:ss", "HH:mm", false, true},
        // Unusable lists are rebuilt with the default separator.
        {"h.mm a", false, false, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        {"a-h.mm", false, false, "h", ":", list({"", "-", ":", ":", ""}), "a-h:mm:ss", "a-h:mm", true, false},
        {"HH.mm", false, false, "HH", ":", std::nullopt, "HH:mm:ss", "HH:mm", false, true},
        {"mm:ss a", false, false, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        {"a", false, false, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        {"ss:mm:HH", false, false, "HH", ":", std::nullopt, "HH:mm:ss", "HH:mm", false, true},
        // With no marker at all, a 12-hour default hour brings one.
        {"", false, false, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        {"", true, false, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        // The program's own locale: ":" between the numbers, " " at the marker.
        {"h.mm.ss-a", false, true, "h", ":", list({"", ":", ":", " ", ""}), "h:mm:ss a", "h:mm a", true, true},
        {"a-h.mm.ss", false, true, "h", ":", list({"", " ", ":", ":", ""}), "a h:mm:ss", "a h:mm", true, false},
        {"HHmmss 'Uhr'", false, true, "HH", "", std::nullopt, "HHmmss", "HHmm", false, true},
    };
    for (const Case& c : cases) {
        const TimePieces p =
            HRLTimePieces(HRLFormatElements(u(c.pattern), false, false), c.noAMPMSymbols, c.otherLocale, kDefaults);
        SCOPED_TRACE(std::string(c.pattern) + (c.noAMPMSymbols ? " (no symbols)" : ""));
        EXPECT_EQ(p.hourFormat, u(c.hour));
        // Just the letter is compared here; the widths are covered by the full patterns below.
        EXPECT_EQ(p.minuteFormat.front(), QLatin1Char('m'));
        EXPECT_EQ(p.secondFormat.front(), QLatin1Char('s'));
        EXPECT_EQ(p.timeSeparator, u(c.separator));
        EXPECT_EQ(p.modernTimeStrings, c.modern) << (p.modernTimeStrings ? show(*p.modernTimeStrings) : "nil");
        EXPECT_EQ(p.hourMinuteSecondFormat, u(c.hms));
        EXPECT_EQ(p.hourMinuteFormat, u(c.hm));
        EXPECT_EQ(p.formatDisplaysAMPMStrings, c.displays);
        EXPECT_EQ(p.formatAppendsAMPMStrings, c.appends);
    }
}

// Rows from the ICU/CLDR data on this machine (ICU 72).
TEST(FormatPieces, RealLocales) {
    // In ar_EG the gap is a right-to-left mark plus a slash, two characters, so the separator
    // falls back to the dash. In bg_BG the gaps are single dots and give the separator, but the
    // closing text still needs a modern list.
    struct Case {
        const char* locale;
        const char* datePattern;
        const char* dateOrder;
        const char* dateSeparator;
        std::optional<QStringList> modernDate;
        const char* timePattern;
        const char* timeSeparator;
        std::optional<QStringList> modernTime;
        const char* hm;
        bool appends;
    } cases[] = {
        {"en_US", "M/d/yy", "MDY", "/", std::nullopt, "h:mm:ss\u202Fa", ":", list({"", ":", ":", "\u202F", ""}),
         "h:mm\u202Fa", true},
        {"de_DE", "dd.MM.yy", "DMY", ".", std::nullopt, "HH:mm:ss", ":", std::nullopt, "HH:mm", true},
        {"ko_KR", "yy. M. d.", "YMD", "-", list({"", ". ", ". ", "."}), "a h:mm:ss", ":",
         list({"", " ", ":", ":", ""}), "a h:mm", false},
        {"ar_EG", "d\u200F/M\u200F/y", "DMY", "-", list({"", "\u200F/", "\u200F/", ""}), "h:mm:ss a", ":",
         list({"", ":", ":", " ", ""}), "h:mm a", true},
        {"bg_BG", "d.MM.yy\u202F'г'.", "DMY", ".", list({"", ".", ".", "\u202Fг."}), "H:mm:ss 'ч'.", ":",
         list({"", ":", ":", " ч.", ""}), "H:mm 'ч'.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const icu::Locale locale(c.locale);
        const QString datePattern = HRLLocaleFormatPattern(locale, true);
        const QString timePattern = HRLLocaleFormatPattern(locale, false);
        // Stops the test if the ICU data gives other patterns, because the expected pieces below
        // belong to exactly these.
        ASSERT_EQ(datePattern, u(c.datePattern));
        ASSERT_EQ(timePattern, u(c.timePattern));
        const DatePieces d = HRLDatePieces(HRLFormatElements(datePattern, true, false), false, kDefaults);
        EXPECT_EQ(d.dateOrder, u(c.dateOrder));
        EXPECT_EQ(d.dateSeparator, u(c.dateSeparator));
        EXPECT_EQ(d.modernDateStrings, c.modernDate);
        // Taking the pattern apart and rebuilding it must change nothing, including direction
        // marks, special spaces and quotes.
        EXPECT_EQ(d.shortDateFormat, datePattern);
        const TimePieces t = HRLTimePieces(HRLFormatElements(timePattern, false, false), false, false, kDefaults);
        EXPECT_EQ(t.timeSeparator, u(c.timeSeparator));
        EXPECT_EQ(t.modernTimeStrings, c.modernTime);
        EXPECT_EQ(t.hourMinuteSecondFormat, timePattern);
        EXPECT_EQ(t.hourMinuteFormat, u(c.hm));
        EXPECT_EQ(t.formatAppendsAMPMStrings, c.appends);
    }
}

TEST(FormatPieces, ValidDateStylesOfRealLocales) {
    // Every style of these locales shows day and month.
    for (const char* name : {"en_US", "de_DE", "ko_KR", "ar_EG", "bg_BG"}) {
        // The parentheses around the array keep the commas in its braces from being read as
        // separate macro arguments. The first entry stands for the short style.
        EXPECT_EQ(HRLValidDateFormats(icu::Locale(name), false), (std::array<bool, 4>{true, true, true, true}))
            << name;
    }
    // The program's own locale never uses the short style.
    EXPECT_EQ(HRLValidDateFormats(icu::Locale("en_US"), true), (std::array<bool, 4>{false, true, true, true}));
    // ICU counts from full at 0 to short at 3, the reverse of the numbering here, so both ends are
    // checked.
    EXPECT_EQ(HRLIcuDateStyle(1), 3); // kShort
    EXPECT_EQ(HRLIcuDateStyle(4), 0); // kFull
}

TEST(FormatPieces, DefaultsThatAreNotPatternsAreReplaced) {
    // The unusable values are a word instead of a year field, a month name width, an empty day, an
    // order without M and a letter that is no hour field. The two dots are valid separators and
    // must survive.
    const FormatDefaults bad{QStringLiteral("DefaultYearFormat"), QStringLiteral("MMMM"), QString(),
                             QStringLiteral("."), QStringLiteral("DY"), QStringLiteral("x"), QStringLiteral(".")};
    // sanitized returns a corrected copy and leaves bad as it was, so the calls below still pass
    // the unusable values.
    const FormatDefaults d = bad.sanitized();
    EXPECT_EQ(d.yearFormat, u("yyyy"));
    EXPECT_EQ(d.monthFormat, u("MM"));
    EXPECT_EQ(d.dayFormat, u("dd"));
    EXPECT_EQ(d.dateOrder, u("MDY"));
    EXPECT_EQ(d.hourFormat, u("HH"));
    EXPECT_EQ(d.dateSeparator, u("."));
    // An empty element list takes everything from the defaults, and handing over bad itself shows
    // that the function replaces unusable ones on its own.
    const DatePieces p = HRLDatePieces(QStringList(), false, bad);
    EXPECT_EQ(p.shortDateFormat, u("MM.dd.yyyy"));
    // The replacement hour is HH and not h, so no marker is added, unlike with kDefaults.
    const TimePieces t = HRLTimePieces(QStringList(), false, false, bad);
    EXPECT_EQ(t.hourMinuteSecondFormat, u("HH.mm.ss"));
}
