/*
 * Checks the two decisions made around deleting formats: which question is asked, and which row is
 * selected afterwards. Both functions work on plain values, so no pane or stored list is needed.
 */
#include "preferences/FormatDeletion.h"

#include <gtest/gtest.h>

using namespace hrl;

TEST(FormatDeletion, TitleForEverySelection) {
    struct Case {
        int selected, used;
        bool withDefault, defaultUsed;
        const char* key;
        QStringList arguments;
    };
    const QString n = QStringLiteral("N"), d = QStringLiteral("D"), o = QStringLiteral("O");
    // With the default selected, the plural keys go by use: 1 when none is used, 2 when only the
    // default is, 5 when all are, and 4 for the mixed cases. Key 3 is the mixed case with exactly
    // two selected, where the other format can be named too, so it takes two arguments.
    const Case cases[] = {
        {1, 0, false, false, "WantToDeleteDateFormat", {n}},
        {1, 1, false, false, "WantToDeleteDateFormatAnyway2", {n}},
        {1, 0, true, false, "WantToDeleteDateFormatAnyway1", {d}},
        {1, 1, true, true, "WantToDeleteDateFormatAnyway3", {d}},
        {3, 0, false, false, "WantToDeleteDateFormats", {}},
        {3, 2, false, false, "WantToDeleteDateFormatsAnyway6", {}},
        {3, 3, false, false, "WantToDeleteDateFormatsAnyway7", {}},
        {3, 0, true, false, "WantToDeleteDateFormatsAnyway1", {d}},
        {3, 1, true, true, "WantToDeleteDateFormatsAnyway2", {d}},
        {2, 1, true, false, "WantToDeleteDateFormatsAnyway3", {o, d}},
        {3, 1, true, false, "WantToDeleteDateFormatsAnyway4", {d}},
        {4, 2, true, true, "WantToDeleteDateFormatsAnyway4", {d}},
        {4, 3, true, false, "WantToDeleteDateFormatsAnyway4", {d}},
        {3, 3, true, true, "WantToDeleteDateFormatsAnyway5", {d}},
        {2, 2, true, true, "WantToDeleteDateFormatsAnyway5", {d}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const FormatDeletion deletion{c.selected, c.used, c.withDefault, c.defaultUsed, n, d, o};
        EXPECT_EQ(HRLDeletionTitle(QStringLiteral("Date"), deletion),
                  (DeletionTitle{QString::fromLatin1(c.key), c.arguments}));
    }
    // The kind is put into the key, so dates and times share one set of rules.
    EXPECT_EQ(HRLDeletionTitle(QStringLiteral("Time"), {2, 0, false, false, n, d, o}).key,
              QStringLiteral("WantToDeleteTimeFormats"));
}

TEST(FormatDeletion, RowSelectedAfterwards) {
    // Rows 0, 1, 3, 4, 6 and 7 remain, and old row 6, the one after the highest deleted row, is
    // now row 4.
    EXPECT_EQ(HRLRowAfterDeletion({5, 2}, 8), 4); // the old row 6
    EXPECT_EQ(HRLRowAfterDeletion({7}, 8), 6);    // the last row went: the new last
    EXPECT_EQ(HRLRowAfterDeletion({3, 7}, 8), 5);
    EXPECT_EQ(HRLRowAfterDeletion({0}, 3), 0);
    EXPECT_EQ(HRLRowAfterDeletion({0, 1, 2}, 3), -1); // nothing remains
}
