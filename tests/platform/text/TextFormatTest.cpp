/*
 * Runs formatText over a table of formats, arguments and expected strings, compared by one loop.
 * The rows cover widths, precision, numbered arguments and what becomes of text that cannot be
 * filled in.
 */
#include "platform/text/TextFormat.h"

#include <gtest/gtest.h>

using namespace hrl;

TEST(TextFormat, SubstitutesInOnePass) {
    struct Row { const char* format; QList<FormatArg> args; const char* expected; };
    // The sign counts towards the width: -5 already fills %02ld, and %03ld adds one zero to make
    // -05. 2.25 is an exact tie in binary and goes to the even digit, 2.2.
    const Row rows[] = {
        {"%@, %@", {"Paris", "France"}, "Paris, France"},
        {"%d clocks", {3}, "3 clocks"},
        {"%ld:%02ld:%03ld", {7, 5, 9}, "7:05:009"},
        {"%02ld %03ld", {-5, -5}, "-5 -05"},
        {"%2$@ %1$@", {"a", "b"}, "b a"},
        {"100%% of %@", {"x"}, "100% of x"},
        {"%@", {"%2$@ and %d stay"}, "%2$@ and %d stay"}, // data is never a format
        {"%.1f", {2.25}, "2.2"},
        {"%@ %@", {"one"}, "one %@"},                       // missing argument left as is
        {"%q@ %k", {"x"}, "x %k"},                          // unknown conversion left as is
        {"trailing %", {}, "trailing %"},
        {"@%03d", {42}, "@042"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(formatText(QString::fromUtf8(r.format), r.args), QString::fromUtf8(r.expected)) << r.format;
}
