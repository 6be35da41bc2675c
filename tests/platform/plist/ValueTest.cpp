/*
 * Pins down how a property list value answers when asked for a type it may not hold. Collection
 * and string getters give empty results, and lookups on a missing key or index give null. Number
 * getters convert by the rules in the table, whereas equality does not convert at all.
 */
#include "platform/plist/Value.h"

#include <gtest/gtest.h>

using namespace hrl;

TEST(Value, TypedAccessIsEmptyOnMismatch) {
    const Value s("text");
    EXPECT_TRUE(s.array().isEmpty());
    EXPECT_TRUE(s.dict().isEmpty());
    EXPECT_TRUE(s.data().isEmpty());
    EXPECT_EQ(Value(Array{1, 2}).string(), QString());
    EXPECT_TRUE(Value().value("k").isNull());
    EXPECT_TRUE(Value(Array{1}).at(5).isNull());
    EXPECT_TRUE(Value(Array{1}).at(-1).isNull());
}

TEST(Value, NumberConversionsFollowThePlatform) {
    struct Row { Value v; bool b; qint64 i; double d; };
    // Text converts by its leading number, after any spaces. "-3.5e1x" gives the integer -3, as
    // reading stops at the point, but the double -35.0, as the exponent counts there. Twenty nines
    // exceed qint64, so the integer stops at its maximum while the double becomes 1e20.
    const Row rows[] = {
        {Value(true), true, 1, 1.0},
        {Value(0), false, 0, 0.0},
        {Value(2.75), true, 2, 2.75},
        {Value("YES"), true, 0, 0.0},
        {Value("no"), false, 0, 0.0},
        {Value("  12abc"), true, 12, 12.0},
        {Value("-3.5e1x"), true, -3, -35.0},
        {Value("0"), false, 0, 0.0},
        {Value("true"), true, 0, 0.0},
        {Value(Array{1}), false, 0, 0.0},
        {Value(), false, 0, 0.0},
        {Value("99999999999999999999"), true, std::numeric_limits<qint64>::max(), 1e20},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.v.boolValue(), r.b);
        EXPECT_EQ(r.v.integerValue(), r.i);
        EXPECT_DOUBLE_EQ(r.v.doubleValue(), r.d);
    }
}

TEST(Value, EqualityIsTypeExactAndDeep) {
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(1), Value(1.0));
    const Value a(Dict{{"x", Array{1, "y", Value::fromData("z")}}});
    Value b(Dict{{"x", Array{1, "y", Value::fromData("z")}}});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Value(Dict{{"x", Array{1, "y"}}}));
}
