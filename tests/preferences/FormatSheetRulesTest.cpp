/*
 * Checks the rules behind the date and time format sheets without opening one: the order menu, the
 * one-character separator, the two ways to write midnight, and the records for new formats. The
 * functions under test get their words and defaults through callbacks, so each test supplies its
 * own small table. Midnight patterns are also run through ICU, because a pattern can look right
 * and still be read differently when a separator is a pattern letter or a quote.
 */
#include "preferences/FormatSheetRules.h"

#include "model/DefaultsKeys.h"
#include "platform/text/IcuText.h"

#include <QMap>
#include <gtest/gtest.h>
#include <unicode/smpdtfmt.h>

using namespace hrl;

namespace {

// The words by their keys, so titles read as "D/M/Y".
QString word(const QString& key) {
    static const QMap<QString, QString> words{{QStringLiteral("Day"), QStringLiteral("D")},
                                              {QStringLiteral("Month"), QStringLiteral("M")},
                                              {QStringLiteral("Year"), QStringLiteral("Y")},
                                              {QStringLiteral("DayOfYear"), QStringLiteral("J")}};
    // A key not in the table comes back as itself, so an unexpected word shows up in the title.
    return words.value(key, key);
}

// A pattern formatted by ICU at midnight UTC.
QString atMidnight(const QString& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toIcu(pattern), icu::Locale("en_US"), status);
    EXPECT_TRUE(U_SUCCESS(status)) << pattern.toStdString();
    // Without this the formatter would use the machine's time zone, and time 0 would be midnight
    // only in some places.
    formatter.setTimeZone(*icu::TimeZone::getGMT());
    icu::UnicodeString out;
    // The date 0.0 is 1 January 1970, 00:00 UTC, in ICU's milliseconds.
    formatter.format(0.0, out);
    return fromIcu(out);
}

} // namespace

TEST(FormatSheetRules, OrderMenuForEveryPartsAndOrder) {
    const QString slash = QStringLiteral("/");
    // Each entry is a title followed by its tag; rows are the parts shown, columns the current
    // order. Hidden parts make orders look alike, so just two are offered, one of them the current
    // order. Without a year, order 3 (M/Y/D) pairs with 4 (D/Y/M), which keeps the year's place.
    // With day of year and year, 0 (M/D/Y) pairs with 3 (M/Y/D), which swaps day and year.
    const char* const expected[4][6] = {
        // day and month without year; with year; day of year without year; with year
        {"M/D0 D/M1", "M/D0 D/M1", "M/D2 D/M5", "M/D3 D/M4", "M/D3 D/M4", "M/D2 D/M5"},
        {"M/D/Y0 D/M/Y1 Y/M/D2 M/Y/D3 D/Y/M4 Y/D/M5", "", "", "", "", ""},
        {"J0", "J1", "J2", "J3", "J4", "J5"},
        {"J/Y0 Y/J3", "J/Y1 Y/J2", "J/Y1 Y/J2", "J/Y0 Y/J3", "J/Y4 Y/J5", "J/Y4 Y/J5"},
    };
    for (int parts = 0; parts < 4; ++parts) {
        // Bit 1 of `parts` stands for day of year and bit 0 for the year, in the order of the
        // table's rows.
        const bool dayOfYear = parts >= 2, year = parts % 2 == 1;
        for (int order = 0; order < 6; ++order) {
            SCOPED_TRACE(testing::Message() << "parts " << parts << " order " << order);
            QStringList shown;
            bool hasOrder = false;
            for (const OrderMenuItem& item :
                 HRLOrderMenuItems(word, slash, order, dayOfYear, year)) {
                shown << item.title + QString::number(item.tag);
                hasOrder = hasOrder || item.tag == order;
            }
            // The current order must be among the tags, or the menu could not show it as selected.
            EXPECT_TRUE(hasOrder);
            // With day, month and year all shown, the six items are the same for every order, so
            // only the first column is filled.
            const char* want = expected[parts][parts == 1 ? 0 : order];
            EXPECT_EQ(shown.join(QLatin1Char(' ')), QString::fromLatin1(want));
        }
    }
}

// The first character means what a reader sees as one, not one UTF-16 unit, and the flag tells
// whether anything was dropped.
TEST(FormatSheetRules, SeparatorIsCutToItsFirstCharacter) {
    bool cut = false;
    EXPECT_EQ(HRLFirstCharacter(QStringLiteral("ab"), &cut), QStringLiteral("a"));
    EXPECT_TRUE(cut);
    EXPECT_EQ(HRLFirstCharacter(QStringLiteral(":"), &cut), QStringLiteral(":"));
    EXPECT_FALSE(cut);
    EXPECT_EQ(HRLFirstCharacter(QString(), &cut), QString());
    // A character outside the BMP, and one with a combining mark, stay whole.
    EXPECT_EQ(HRLFirstCharacter(QString::fromUtf8("\U0001F600-"), &cut),
              QString::fromUtf8("\U0001F600"));
    EXPECT_TRUE(cut);
    // The flag may be left out. The letter and its combining accent are two code points but stay
    // together, and only the x is cut.
    EXPECT_EQ(HRLFirstCharacter(QString::fromUtf8("e\u0301x")), QString::fromUtf8("e\u0301"));
}

// Each pair writes midnight first as hour 0 and then as the full cycle, 24 or 12. The leading zero
// matters only to the first, since 24 and 12 have two digits anyway.
TEST(FormatSheetRules, MidnightChoicesAsICUFormatsThem) {
    struct Case {
        bool twelve, zero;
        const char* separator;
        const char* first;
        const char* second;
    };
    for (const Case& c :
         {Case{false, true, ":", "00:00", "24:00"}, Case{false, false, ":", "0:00", "24:00"},
          Case{true, true, ":", "00:00", "12:00"}, Case{true, false, ":", "0:00", "12:00"},
          Case{false, true, "h", "00h00", "24h00"}, Case{false, true, "'", "00'00", "24'00"},
          Case{false, true, ".", "00.00", "24.00"}}) {
        SCOPED_TRACE(c.separator);
        const auto [zero, full] =
            HRLMidnightPatterns(c.twelve, c.zero, QString::fromLatin1(c.separator));
        EXPECT_EQ(atMidnight(zero), QString::fromLatin1(c.first));
        EXPECT_EQ(atMidnight(full), QString::fromLatin1(c.second));
    }
    EXPECT_EQ(HRLMidnightPatterns(false, true, QStringLiteral(":")).first, QStringLiteral("HH:mm"));
    // A bare h would be read by ICU as an hour field, so letters are quoted. The colon is not a
    // pattern letter and needs no quotes.
    EXPECT_EQ(HRLMidnightPatterns(false, true, QStringLiteral("h")).first,
              QStringLiteral("HH'h'mm"));
    // An apostrophe opens quoted text in a pattern, so a literal one is written twice.
    EXPECT_EQ(HRLMidnightPatterns(false, true, QStringLiteral("'")).first,
              QStringLiteral("HH''mm"));
}

// The hour letters decide the fields: K and hh give the 12-hour cycle, a doubled letter the
// leading zero, and k, which counts 1 to 24, sets Midnight to 1. An empty default gives the same
// record as k.
TEST(FormatSheetRules, NewTimeFormatFollowsTheDefaultHourFormat) {
    struct Case {
        const char* hour;
        int cycle, noonAndMidnight, midnight;
        bool leadingZero;
    };
    for (const Case& c :
         {Case{"HH", 0, 1, 0, true}, Case{"K", 1, 0, 0, false}, Case{"hh", 1, 1, 0, true},
          Case{"k", 0, 1, 1, false}, Case{"", 0, 1, 1, false}}) {
        SCOPED_TRACE(c.hour);
        const Dict record = HRLNewTimeFormatRecord(
            [&c](const QString& key) {
                if (key == QLatin1String("DefaultHourFormat"))
                    return QString::fromLatin1(c.hour);
                // Every other key gets a filler, so that the record can be built.
                return key == QLatin1String("DefaultTimeSeparator") ? QStringLiteral(":")
                                                                    : QStringLiteral("x");
            },
            7);
        EXPECT_EQ(record.value(field::Cycle).integerValue(), c.cycle);
        EXPECT_EQ(record.value(field::NoonAndMidnight).integerValue(), c.noonAndMidnight);
        EXPECT_EQ(record.value(field::Midnight).integerValue(), c.midnight);
        EXPECT_EQ(record.value(field::UseLeadingZero).boolValue(), c.leadingZero);
        EXPECT_EQ(record.value(field::Index).integerValue(), 7);
        // The pattern field of a time format holds two entries, where a date format has a single
        // string.
        EXPECT_EQ(record.value(field::FormatPattern).count(), 2);
    }
}

TEST(FormatSheetRules, NewDateFormatFollowsTheDefaults) {
    const QMap<QString, QString> defaults{
        {QStringLiteral("DefaultDateOrder"), QStringLiteral("YDM")},
        {QStringLiteral("DefaultDateSeparator"), QStringLiteral("-")},
        {QStringLiteral("DefaultDayFormat"), QStringLiteral("dd")},
        {QStringLiteral("DefaultMonthFormat"), QStringLiteral("M")},
        {QStringLiteral("DefaultYearFormat"), QStringLiteral("yy")}};
    const Dict record =
        HRLNewDateFormatRecord([&](const QString& key) { return defaults.value(key); }, 3);
    // YDM is order 5, the same number as the tag of Y/D/M in the order menu.
    EXPECT_EQ(record.value(field::Order).integerValue(), 5);
    EXPECT_EQ(record.value(field::Separator).string(), QStringLiteral("-"));
    EXPECT_TRUE(record.value(field::LeadingZeroForDay).boolValue());
    // No default is supplied for the day of the year; with dd for the day, its leading zeros come
    // out on.
    EXPECT_TRUE(record.value(field::LeadingZerosForDayOfYear).boolValue());
    EXPECT_FALSE(record.value(field::LeadingZeroForMonth).boolValue());
    EXPECT_TRUE(record.value(field::ShowYear).boolValue());
    // Two year letters mean a year without its century, so it is shown but short.
    EXPECT_FALSE(record.value(field::ShowCentury).boolValue());
    // Order, separator and the three part formats together: yy, then dd, then M.
    EXPECT_EQ(record.value(field::FormatPattern).string(), QStringLiteral("yy-dd-M"));
    // An order that names none of the six reads as month, day, year.
    EXPECT_EQ(HRLNewDateFormatRecord([](const QString&) { return QStringLiteral("?"); }, 0)
                  .value(field::Order)
                  .integerValue(),
              0);
}
