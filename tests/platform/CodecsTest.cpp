/*
 * Pins down the text form of rectangles, the byte form of colours and the lookups of the main
 * bundle. The two codec tests compare a written value with a fixed expected form, read it back,
 * then hand the reader input that it must refuse. The bundle test reads the real application
 * bundle instead of a fixture.
 */
#include "platform/bundles/Bundle.h"
#include "platform/geometry/Geometry.h"
#include "platform/plist/Color.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace hrl;

TEST(Geometry, RectanglesRoundTripThroughTheirText) {
    EXPECT_EQ(rectToString(Rect{}), QStringLiteral("{{0, 0}, {0, 0}}"));
    const Rect r{{10.5, -20}, {300, 400.25}};
    EXPECT_EQ(rectToString(r), QStringLiteral("{{10.5, -20}, {300, 400.25}}"));
    EXPECT_EQ(rectFromString(rectToString(r)), r);
    EXPECT_EQ(rectFromString("{{1,2},{3,4}}"), (Rect{{1, 2}, {3, 4}}));
    // White space may stand around braces, commas and numbers, and a number may carry an exponent
    // or a plus sign, so 1e3 reads as 1000 and +4 as 4.
    EXPECT_EQ(rectFromString(" {\t{ 1e3 ,-2.5 } ,\n{3, +4}}\r\n"), (Rect{{1000, -2.5}, {3, 4}}));
    for (const char* bad : {"", "{{1, 2}, {3}}", "{{a, 2}, {3, 4}}", "{{1, 2}, {3, 4}} x", "{{nan, 2}, {3, 4}}",
                            "{{inf, 2}, {3, 4}}", "{{1 2, 3}, {4, 5}}", "{{1, 2}, {3, 4}}}", "{{1, 2} {3, 4}}",
                            "{{1, 2}, {3, 4}", "{{, 2}, {3, 4}}", "{{0x10, 2}, {3, 4}}"})
        EXPECT_FALSE(rectFromString(QString::fromUtf8(bad))) << bad;
}

TEST(Color, OnlyThirtyTwoBytesOfInRangeDoublesAreAColour) {
    const RGBA c{234 / 255.0, 81 / 255.0, 81 / 255.0, 1.0};
    const QByteArray bytes = encodeColor(c);
    ASSERT_EQ(bytes.size(), 32);
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("3fed5d5d5d5d5d5d")); // big-endian 234/255
    EXPECT_EQ(decodeColor(bytes), c);
    EXPECT_FALSE(decodeColor(bytes.left(31)));
    EXPECT_FALSE(decodeColor(bytes + QByteArray(1, 0)));
    // This input has the right length of 32 bytes, so only the range check on the component 2.0
    // can refuse it.
    EXPECT_FALSE(decodeColor(encodeColor({2.0, 0, 0, 1})));
}

TEST(Bundle, ReadsTheBuiltApplicationBundle) {
    const Bundle& b = Bundle::mainBundle();
    EXPECT_EQ(b.objectForInfoDictionaryKey("CFBundleIdentifier").string(), QStringLiteral("com.vellora.Horalith4"));
    EXPECT_EQ(b.objectForInfoDictionaryKey("NSUIElement").string(), QStringLiteral("0"));
    EXPECT_FALSE(b.objectForInfoDictionaryKey("CFBundleVersion").string().isEmpty());
    EXPECT_TRUE(b.executablePath().endsWith(QStringLiteral("/Contents/MacOS/Horalith")));
    EXPECT_TRUE(b.propertyListResource("Units").isDict());
    EXPECT_TRUE(b.pathForResource("NoSuchResource", "plist").isEmpty());
    EXPECT_EQ(b.localizedString("NoSuchKey1", "NoSuchTable"), QStringLiteral("NoSuchKey1"));
}
