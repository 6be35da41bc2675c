/*
 * Checks a test for blank strings and two ways to shorten text to a width, by cutting its middle
 * or its end. The truncation can take its measure as a function, so the tables of cases use
 * made-up widths that can be worked out by hand, while the last test goes through a real font.
 * Another test tries one width after another on a string of multi-unit characters and looks at
 * where the cuts fall.
 */
#include "controls/text/StringExtensions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

const QString kEllipsis = QStringLiteral("...");

// Fixed widths: one per code unit, the ellipsis one in all, "W" three (a wide middle).
double fixedWidth(const QString& s) {
    // The ellipsis is three code units, so 2 comes off for each to make it 1; a W counts 1 already
    // and gets 2 more. abcWefg is 7 + 2 = 9 and abc...efg is 9 - 2 = 7.
    return double(s.size()) - 2.0 * double(s.count(kEllipsis)) + 2.0 * double(s.count(u'W'));
}

bool isCharacterBoundary(const QString& s, qsizetype position) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace

TEST(StringExtensions, IsValid) {
    EXPECT_FALSE(isValid(""));
    EXPECT_FALSE(isValid("   "));
    EXPECT_FALSE(isValid("\t\t"));
    EXPECT_FALSE(isValid(QString::fromUtf16(u" \u00A0\u2003"))); // no-break and em spaces
    EXPECT_TRUE(isValid(" a "));
    EXPECT_TRUE(isValid("\n")); // a line break counts
}

TEST(StringExtensions, MiddleTruncation) {
    struct Row {
        const char* in;
        double width;
        const char* expected;
    };
    // Characters go one at a time from beside the ellipsis, first before it and then after it, in
    // turn. With six characters no middle one is dropped, so abcdef in 5.5 passes abc...def (7)
    // and ab...def (6) and stops at ab...ef (5).
    const Row rows[] = {
        // abcWefg is 9 wide; its candidates are abc...efg (7), ab...efg (6), ab...fg (5),
        // a...fg (4), a...g (3), ...g (2) and the bare ellipsis (1).
        {"abcWefg", 9, "abcWefg"},
        {"abcWefg", 8, "abc...efg"},
        {"abcWefg", 6.5, "ab...efg"},
        {"abcWefg", 5, "ab...fg"},
        {"abcWefg", 4, "a...fg"},
        {"abcWefg", 3, "a...g"},
        {"abcWefg", 2, "...g"},
        {"abcWefg", 1, "..."},
        {"abcWefg", 0, "..."}, // even when it does not fit
        // An even length keeps both halves at first.
        {"abcdef", 5.5, "ab...ef"},
        {"ab", 0, "ab"}, // fewer than 3 characters
    };
    for (const Row& r : rows)
        EXPECT_EQ(middleTruncatedStringWithEllipses(r.in, kEllipsis, fixedWidth, r.width),
                  QString::fromLatin1(r.expected))
            << r.in << " in " << r.width;
}

TEST(StringExtensions, EndTruncation) {
    struct Row {
        const char* in;
        double width;
        const char* expected;
    };
    // Characters come off the end until the rest and the ellipsis fit: abcde... is 6, abcd... is
    // 5. The first one is never given up, so the result can be wider than asked, as a... (2) is in
    // 0.
    const Row rows[] = {
        {"abcdef", 6, "abcdef"}, {"abcdef", 5, "abcd..."}, {"abcdef", 2, "a..."},
        {"abcdef", 0, "a..."}, // the first character stays
        {"a", 0, "a"},         // fewer than 2 characters
    };
    for (const Row& r : rows)
        EXPECT_EQ(endTruncatedStringWithEllipses(r.in, kEllipsis, fixedWidth, r.width),
                  QString::fromLatin1(r.expected))
            << r.in << " in " << r.width;
}

TEST(StringExtensions, TruncationCutsOnlyBetweenCharacters) {
    // Combining accents, a surrogate pair, a flag of two regional indicators.
    const QString s = QString::fromUtf16(u"Ze\u0301u\u0308rich \U0001F600 Sa\u0303o \U0001F1EB\U0001F1F7 x");
    auto units = [](const QString& t) { return double(t.size()); };
    // At width 0 as much as possible is cut, and at s.size() the string fits and comes back
    // unchanged, which the two ifs step over.
    for (int width = 0; width <= s.size(); ++width) {
        const QString middle = middleTruncatedStringWithEllipses(s, kEllipsis, units, width);
        if (middle != s) {
            const qsizetype cut = middle.indexOf(kEllipsis);
            ASSERT_GE(cut, 0);
            const QString before = middle.left(cut), after = middle.mid(cut + kEllipsis.size());
            EXPECT_TRUE(s.startsWith(before) && isCharacterBoundary(s, before.size())) << width;
            EXPECT_TRUE(s.endsWith(after) && isCharacterBoundary(s, s.size() - after.size())) << width;
        }
        const QString end = endTruncatedStringWithEllipses(s, kEllipsis, units, width);
        if (end != s) {
            const QString kept = end.chopped(kEllipsis.size());
            EXPECT_TRUE(s.startsWith(kept) && isCharacterBoundary(s, kept.size())) << width;
        }
    }
    // Counting in characters: "e" with its accent is one, the emoji is one.
    EXPECT_EQ(middleTruncatedStringWithEllipses(QString::fromUtf16(u"ab\U0001F600cd"), kEllipsis,
                                                fixedWidth, 5),
              QStringLiteral("ab...cd"));
    // Three characters of two units each: at width 0 the first stays together with its accent, not
    // as a bare e.
    EXPECT_EQ(endTruncatedStringWithEllipses(QString::fromUtf16(u"e\u0301e\u0301e\u0301"), kEllipsis,
                                             units, 0),
              QString::fromUtf16(u"e\u0301..."));
}

TEST(StringExtensions, TruncationWithARealFont) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    const QString city = QStringLiteral("Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch");
    EXPECT_EQ(middleTruncatedStringWithEllipses(QStringLiteral("Paris"), kEllipsis, font, 200),
              QStringLiteral("Paris"));
    const QString middle = middleTruncatedStringWithEllipses(city, kEllipsis, font, 102);
    EXPECT_LE(metrics.horizontalAdvance(middle), 102);
    // Both ends of the name survive because the cut grows outward from the middle.
    EXPECT_TRUE(middle.startsWith(QStringLiteral("Llan")) && middle.endsWith(QStringLiteral("goch")));
    const QString end = endTruncatedStringWithEllipses(city, kEllipsis, font, 104);
    EXPECT_LE(metrics.horizontalAdvance(end), 104);
    EXPECT_TRUE(end.endsWith(kEllipsis));
}
