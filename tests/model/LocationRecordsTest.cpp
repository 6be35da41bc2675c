/*
 * Checks how machine locations, daylight rules and time zone records turn into stored bytes and
 * back. The encoders are compared with literal big-endian bytes, and their output is then fed to
 * the decoders. A second group of encoders takes structures that already hold file-order bytes and
 * must pass them through unswapped. The last tests give the decoders records with filled reserved
 * bytes or a missing tail.
 */
#include "model/LocationRecords.h"

#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace hrl;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The byte strings are split at field borders in the tests; adjacent literals join before they are
// decoded.
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

// Each half holds seconds of the day, a field left at 0, the weekday counted from 1, the week and
// the month. The begin is thus 02:00 on weekday 1 of week 5 in month 3.
DSTInfo europeanRule() {
    DSTInfo r;
    r.observes = 1;
    r.offset = 3600;
    r.begin = {7200, 0, 1, 5, 3};
    r.end = {10800, 0, 1, 5, 10};
    return r;
}

// What a reader makes of a field whose bytes were left in host order.
template <typename T> T hostBytesReadBigEndian(T value) { return qFromBigEndian<T>(&value); }

} // namespace

// A fraction of 1.0 is stored as 2^30 and stands for 90 degrees, so 48.85 degrees becomes 48.85 /
// 90 * 1073741824, rounded to 582803201.
TEST(MachineLocationTest, ParisEncodesAsFractionsOfNinetyDegrees) {
    const MachineLocation paris{doubleToFract(48.85 / 90), doubleToFract(2.35 / 90), 3600};
    EXPECT_EQ(paris.latitude, 582803201);
    EXPECT_EQ(paris.longitude, 28036592);
    const QByteArray data = dataWithMachineLoc(paris);
    // Latitude, longitude and offset take four bytes each, highest byte first: 582803201 is
    // 0x22bcdf01 and 3600 is 0xe10.
    EXPECT_EQ(data, hex("22bcdf01" "01abcdf0" "00000e10"));
    const MachineLocation back = machineLoc(data);
    EXPECT_EQ(back.latitude, paris.latitude);
    EXPECT_EQ(back.longitude, paris.longitude);
    EXPECT_EQ(back.gmtDelta, 3600);
}

TEST(MachineLocationTest, NegativeValuesKeepTheirSign) {
    const QByteArray data = dataWithMachineLoc({-(1 << 30), doubleToFract(-74.0 / 90), -18000});
    // The offset starts at byte 8, and -18000 is 0xffffb9b0 in two's complement.
    EXPECT_EQ(data.mid(8), hex("ffffb9b0"));
    const MachineLocation back = machineLoc(data);
    EXPECT_EQ(back.latitude, -(1 << 30));
    EXPECT_EQ(back.longitude, doubleToFract(-74.0 / 90));
    EXPECT_EQ(back.gmtDelta, -18000);
}

// The 32 bits cover -2.0 up to just below 2.0. 2.0 would need 2^31, one more than the type holds,
// and so becomes kMax, while -2.0 is exactly kMin; values further out stop at the same ends.
TEST(FractTest, ConvertsAndSaturates) {
    struct Case {
        double x;
        int32_t fract;
    } cases[] = {
        {0.0, 0},          {1.0, 1 << 30},   {-1.0, -(1 << 30)},  {0.5, 1 << 29},
        {180.0 / 90, kMax}, {-180.0 / 90, kMin}, {3.0, kMax}, {-3.0, kMin},
        {1.5 / 1073741824.0, 2},  // the nearest value, halves away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(doubleToFract(c.x), c.fract) << c.x;
    EXPECT_DOUBLE_EQ(fractToDouble(1 << 30), 1.0);
    EXPECT_DOUBLE_EQ(fractToDouble(-(1 << 29)), -0.5);
    // kMax is one step of 2^-30 short of 2.0, about 9.3e-10, which just fits the tolerance.
    EXPECT_NEAR(fractToDouble(kMax), 2.0, 1e-9);
}

// The record has 32 bytes: the flag with three zero bytes, the offset, then two halves of 12
// bytes, each a four-byte time and four two-byte fields.
TEST(DSTInfoTest, StoredFormIsBigEndianWithZeroReservedBytes) {
    const QByteArray data = dataWithDSTInfo(europeanRule());
    EXPECT_EQ(data, hex("01000000" "00000e10"
                        "00001c20" "0000" "0001" "0005" "0003"
                        "00002a30" "0000" "0001" "0005" "000a"));
    EXPECT_EQ(dstInfo(data), europeanRule());
}

// The Big encoder copies fields as they lie in memory, so on a little-endian machine the normal
// decoder sees each wider field reversed. The one-byte flag has no order and survives.
TEST(DSTInfoTest, BigVariantReadBackGivesByteSwappedFields) {
    const DSTInfo r = europeanRule();
    const DSTInfo swapped = dstInfo(dataWithBigDSTInfo(r));
    EXPECT_EQ(swapped.observes, r.observes);
    EXPECT_EQ(swapped.offset, hostBytesReadBigEndian(r.offset));
    EXPECT_EQ(swapped.begin.seconds, hostBytesReadBigEndian(r.begin.seconds));
    EXPECT_EQ(swapped.begin.week, hostBytesReadBigEndian(r.begin.week));
    EXPECT_EQ(swapped.end.month, hostBytesReadBigEndian(r.end.month));
    if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        // 3600 lies in memory as 10 0e 00 00, which reads as 0x100e0000 from the high end.
        EXPECT_EQ(swapped.offset, 0x100e0000);
    }
}

// Copying file bytes straight into a structure works only while its layout equals the record, with
// padding where the reserved bytes are. A structure larger than the record would make memcpy read
// past the data.
TEST(LocationRecordsTest, RecordReadRawFromABigEndianFileIsStoredAsItWas) {
    const QByteArray loc = hex("22bcdf01" "01abcdf0" "ffffb9b0");
    MachineLocation rawLoc;
    std::memcpy(&rawLoc, loc.constData(), sizeof rawLoc);
    EXPECT_EQ(dataWithBigMachineLoc(rawLoc), loc);

    const QByteArray rule = dataWithDSTInfo(europeanRule());
    DSTInfo rawRule;
    std::memcpy(&rawRule, rule.constData(), sizeof rawRule);
    EXPECT_EQ(dataWithBigDSTInfo(rawRule), rule);

    const QByteArray zone = hex("00000000" "01555555" "00000e10" "0100" "0000");
    TimeZoneInfo rawZone;
    std::memcpy(&rawZone, zone.constData(), sizeof rawZone);
    EXPECT_EQ(dataWithBigTimeZoneInfo(rawZone), zone);
}

TEST(TimeZoneInfoTest, LocationThenFlagsThenTwoZeroBytes) {
    const TimeZoneInfo bmt{{0, doubleToFract(7.5 / 90), 3600}, 1, 0};
    const QByteArray data = dataWithTimeZoneInfo(bmt);
    ASSERT_EQ(data.size(), kTimeZoneInfoSize);
    EXPECT_EQ(data.left(12), dataWithMachineLoc(bmt.location));
    // Byte 12 is beats and byte 13 is user; the other two are reserved.
    EXPECT_EQ(data.mid(12), hex("01000000"));
    const TimeZoneInfo back = timeZoneInfo(data);
    EXPECT_EQ(back.location.longitude, bmt.location.longitude);
    EXPECT_EQ(back.location.gmtDelta, 3600);
    EXPECT_EQ(back.beats, 1);
    EXPECT_EQ(back.user, 0);
}

TEST(LocationRecordsTest, ReservedBytesAreIgnoredWhenRead) {
    QByteArray rule = dataWithDSTInfo(europeanRule());
    // Bytes 1 to 3 follow the one-byte flag. A decoder taking the flag as a four-byte number would
    // fail here.
    rule[1] = rule[2] = rule[3] = char(0xff);
    EXPECT_EQ(dstInfo(rule), europeanRule());
    QByteArray zone = dataWithTimeZoneInfo({{1, 2, 3}, 0, 1});
    zone[14] = zone[15] = char(0xff);
    const TimeZoneInfo z = timeZoneInfo(zone);
    EXPECT_EQ(z.location.gmtDelta, 3);
    EXPECT_EQ(z.beats, 0);
    EXPECT_EQ(z.user, 1);
}

TEST(LocationRecordsTest, ShortValuesReadMissingBytesAsZero) {
    const MachineLocation none = machineLoc(QByteArray());
    EXPECT_EQ(none.latitude, 0);
    EXPECT_EQ(none.longitude, 0);
    EXPECT_EQ(none.gmtDelta, 0);

    // Five bytes hold the whole latitude and the highest byte of the longitude, hence 0x01000000
    // and not 1.
    const MachineLocation partial = machineLoc(hex("22bcdf01" "01"));
    EXPECT_EQ(partial.latitude, 582803201);
    EXPECT_EQ(partial.longitude, 0x01000000);
    EXPECT_EQ(partial.gmtDelta, 0);

    EXPECT_EQ(dstInfo(QByteArray()), DSTInfo{});
    const DSTInfo flagOnly = dstInfo(hex("01"));
    EXPECT_EQ(flagOnly.observes, 1);
    EXPECT_EQ(flagOnly.offset, 0);
    // Twenty bytes are the flag word, the offset and the first half, so the cut falls exactly
    // before the second half.
    const DSTInfo cut = dstInfo(dataWithDSTInfo(europeanRule()).left(20));
    EXPECT_EQ(cut.begin, europeanRule().begin);
    EXPECT_EQ(cut.end, DSTInfoHalf{});

    // Thirteen bytes end right after beats, which leaves user to read as zero.
    const TimeZoneInfo zone = timeZoneInfo(dataWithTimeZoneInfo({{1, 2, -3600}, 1, 1}).left(13));
    EXPECT_EQ(zone.location.gmtDelta, -3600);
    EXPECT_EQ(zone.beats, 1);
    EXPECT_EQ(zone.user, 0);
}
