/*
 * Feeds good, malformed and damaged documents to the XML and binary property list readers. XML
 * cases pass a short body through doc(), which adds the plist wrapper, and compare the value that
 * comes back; dates are also written out and read again. A refusal is a result that tests false,
 * with its reason in an optional QString. The binary cases alter the bytes of one hand-written
 * list.
 */
#include "platform/plist/PropertyList.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace hrl;

namespace {
QByteArray doc(const char* body) {
    return QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\">") + body + "</plist>";
}
} // namespace

TEST(PropertyList, XmlElementsKeepTheirKinds) {
    // Kinds count as well as numbers: the real 1 must equal Value(1.0), which differs from
    // Value(1). 0x1F is 16 + 15 = 31, and the space and line break inside the data are skipped, so
    // AAEC/w== decodes to 00 01 02 ff.
    const auto v = plist::readXml(doc("<dict><key>t</key><true/><key>i</key><integer>1</integer>"
                                      "<key>r</key><real>1</real><key>h</key><integer>0x1F</integer>"
                                      "<key>d</key><date>1999-12-31T23:59:59Z</date>"
                                      "<key>b</key><data>AAE C\n/w==</data></dict>"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->value("t"), Value(true));
    EXPECT_EQ(v->value("i"), Value(1));
    EXPECT_EQ(v->value("r"), Value(1.0));
    EXPECT_EQ(v->value("h"), Value(31));
    EXPECT_EQ(v->value("d"), Value(Date::fromCivilUTC(1999, 12, 31, 23, 59, 59)));
    EXPECT_EQ(v->value("b"), Value::fromData(QByteArray::fromHex("000102ff")));
}

TEST(PropertyList, DatesRoundTripOverTheFullRange) {
    // Year 999 needs a leading zero to fill four digits, 1582-10-04 is the last Julian day before
    // the Gregorian calendar began, and 2100 is not a leap year although 4 divides it.
    for (const Date d : {Date::fromCivilUTC(999, 12, 31, 10), Date::fromCivilUTC(1, 1, 1),
                         Date::fromCivilUTC(1582, 10, 4, 12), Date::fromCivilUTC(2100, 2, 28, 23, 59, 59),
                         Date::fromCivilUTC(9999, 12, 31, 23, 59, 59), Date(-1)}) {
        const auto back = plist::readXml(plist::writeXml(Value(d)));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->date(), d) << d.toIsoString().toStdString();
    }
    EXPECT_EQ(Date::fromCivilUTC(999, 12, 31, 10).toIsoString(), QStringLiteral("0999-12-31T10:00:00Z"));
}

TEST(PropertyList, MalformedXmlIsRefusedWithAReason) {
    const char* bad[] = {
        "<dict><key>a</key></dict>",            // key without a value
        "<dict><string>x</string></dict>",      // value without a key
        "<integer>12x</integer>",
        "<date>yesterday</date>",
        "<data>***</data>",
        "<array><frob/></array>",
        "<dict><key>a</key><true>x</true></dict>",
    };
    for (const char* body : bad) {
        QString error;
        EXPECT_FALSE(plist::readXml(doc(body), &error)) << body;
        EXPECT_FALSE(error.isEmpty()) << body;
    }
    EXPECT_FALSE(plist::readXml("not xml at all"));
    EXPECT_FALSE(plist::readXml(""));
}

TEST(PropertyList, NestingDepthIsBounded) {
    // The tags balance, so the depth of 2000 is the only ground for refusing this document.
    QByteArray deep;
    for (int i = 0; i < 2000; ++i)
        deep += "<array>";
    for (int i = 0; i < 2000; ++i)
        deep += "</array>";
    EXPECT_FALSE(plist::readXml(doc(deep.constData())));
}

TEST(PropertyList, DamagedBinaryListsNeverCrash) {
    // A small valid binary list (written by hand: dict {"a": [1, "b"]}), then random damage.
    const QByteArray valid = QByteArray::fromHex(
        "62706c6973743030"      // header
        "d10102"                // dict, 1 entry: key ref 1, value ref 2
        "5161"                  // "a"
        "a20304"                // array of refs 3, 4
        "1001"                  // 1
        "5162"                  // "b"
        "080b0d1012"            // offset table: 5 entries of 1 byte
        "000000000000"          // trailer: 6 unused bytes
        "0101"                  // offset size 1, ref size 1
        "0000000000000005"      // 5 objects
        "0000000000000000"      // top object 0
        "0000000000000014");    // offset table at 20
    const auto ok = plist::readBinary(valid);
    ASSERT_TRUE(ok);
    EXPECT_EQ(*ok, Value(Dict{{"a", Array{1, "b"}}}));

    // The fixed seed repeats the same damage in each run, so a failing round can be reproduced.
    QRandomGenerator rng(12345);
    for (int round = 0; round < 5000; ++round) {
        QByteArray damaged = valid;
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e)
            damaged[int(rng.bounded(damaged.size()))] = char(rng.bounded(256));
        // About one round in four is also cut to between 0 and 56 of its 57 bytes, which costs it
        // at least the end of the trailer.
        if (rng.bounded(4) == 0)
            damaged.truncate(int(rng.bounded(damaged.size())));
        (void)plist::read(damaged); // must return, whatever it decides
    }
    // A reference cycle (the array holding the dictionary that holds it) is refused.
    QByteArray cyclic = valid;
    // Byte 14 is the first element reference of the array at offset 13 (0d in the offset table).
    // Changing it from 3 to 0 points it at the top dictionary, whose value is this array.
    cyclic[14] = 0;
    QString error;
    EXPECT_FALSE(plist::readBinary(cyclic, &error));
    EXPECT_FALSE(error.isEmpty());
}
