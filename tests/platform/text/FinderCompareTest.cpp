/*
 * Checks an ordering of names in which digit runs count by value, case and character width are
 * ignored, and accents and punctuation matter. A table is compared in both directions, digits
 * taken from ICU's locale data are compared with each other and with ASCII ones, and a mixed list
 * is sorted with the comparison as its predicate.
 */
#include "platform/text/FinderCompare.h"
#include "platform/text/IcuText.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <unicode/dcfmtsym.h>

using namespace hrl;

namespace {

// expected is the exact result for (a, b), -1, 0 or 1; the test negates it for (b, a), so one row
// covers both orders.
struct Row {
    const char16_t* a;
    const char16_t* b;
    int expected;
};

const Row kRows[] = {
    {u"City 2", u"City 10", -1},        // digit runs by value
    {u"file2", u"file10", -1},
    {u"Clock 9", u"Clock 09", 0},       // the same number
    {u"A", u"a", 0},                    // case ignored
    {u"abc", u"ABC", 0},
    {u"\uFF21\uFF42\uFF43", u"Abc", 0}, // full-width = half-width
    {u"\uFF76", u"\u30AB", 0},          // half-width katakana = full-width
    {u"\u00E9", u"e\u0301", 0},         // composed = decomposed
    {u"\u00E9", u"e", 1},               // diacritics count
    {u"Zurich", u"Z\u00FCrich", -1},
    {u"a-b", u"ab", -1},                // punctuation counts (and sorts before letters)
    {u"a b", u"ab", -1},
    {u"", u"", 0},
    {u"", u"a", -1},
    {u"Berlin", u"amsterdam", 1},
};

} // namespace

TEST(FinderCompare, Table) {
    for (const Row& r : kRows) {
        const QString a = QString::fromUtf16(r.a), b = QString::fromUtf16(r.b);
        EXPECT_EQ(finderCompare(a, b), r.expected) << a.toStdString() << " vs " << b.toStdString();
        EXPECT_EQ(finderCompare(b, a), -r.expected) << b.toStdString() << " vs " << a.toStdString();
    }
}

TEST(FinderCompare, ArabicIndicDigitsOfEgyptianArabicCompareAsNumbers) {
    // The digits as ICU's Egyptian Arabic data writes them.
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale("ar_EG"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    auto digit = [&](int d) {
        return fromIcu(symbols.getConstDigitSymbol(d));
    };
    // Without this check, locale data that supplied ASCII digits would let the comparisons below
    // pass without testing other digits.
    ASSERT_EQ(digit(2), QString(QChar(0x0662))); // the locale really uses Arabic-Indic digits
    const QString city = QString::fromUtf16(u"\u0645\u062F\u064A\u0646\u0629 ");
    // By character the 2 would sort after the 1 of 10; by value 2 is less than 10.
    EXPECT_EQ(finderCompare(city + digit(2), city + digit(1) + digit(0)), -1);
    EXPECT_EQ(finderCompare(city + digit(1) + digit(0), city + QStringLiteral("10")), 0);
}

TEST(FinderCompare, SortsConsistently) {
    QStringList names = {"Paris 10", "paris 9", "Zürich", "Zurich", "Ａ", "a-b", "ab", "B", "", "b 2"};
    std::sort(names.begin(), names.end(),
              [](const QString& x, const QString& y) { return finderCompare(x, y) < 0; });
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        EXPECT_LE(finderCompare(names[i], names[i + 1]), 0) << names[i].toStdString();
    // Comparing code units would put "Paris 10" first, since P precedes p and 1 precedes 9.
    EXPECT_LT(names.indexOf("paris 9"), names.indexOf("Paris 10"));
}
