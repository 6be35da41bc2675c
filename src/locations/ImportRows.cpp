/*
 * Parses a big-endian city list into rows. readCitiesFromData compares the size of the list with
 * its count before it touches a record; rowFromRecord then decodes the names, the location and the
 * daylight rule of each. A record that fails a check is left out without ending the list, and the
 * kept rows are numbered without gaps. The rule is first rebuilt in its 32-byte form, which is
 * also the form that is checked and stored.
 */
#include "ImportRows.h"

#include "model/DSTRules.h"
#include "model/LocationRecords.h"

#include <QtEndian>

namespace hrl {

namespace {

constexpr qsizetype kNameFieldSize = 64;
constexpr int kLeapFreeYear = 2001;

bool halfIsValid(const DSTInfoHalf& half) {
    // The month is tested first, so that HRLLastDayOfMonth gets 1 to 12. With a common year,
    // February 29 is refused.
    if (half.month < 1 || half.month > 12 || half.week < 0 || half.week > 5 || half.weekday < 0 ||
        half.weekday > 7 || half.day < 0 || half.day > HRLLastDayOfMonth(half.month, kLeapFreeYear) ||
        half.seconds < 0 || half.seconds > 86340)
        return false;
    // A fixed day takes weekday and week together or neither: day 8 with weekday 1 and week 0
    // fails. Without a day both are needed.
    if (half.day != 0)
        return (half.weekday == 0) == (half.week == 0);
    return half.weekday != 0 && half.week != 0;
}

// The record's bytes 140-165 (the classic 26-byte form) as a 32-byte rule: flag and pad,
// two zero bytes, a DST offset of 3600, then the two halves unchanged.
QByteArray dstInfoFromRecord(QByteArrayView record) {
    QByteArray info(kDSTInfoSize, '\0');
    info[0] = record[140];
    info[1] = record[141];
    qToBigEndian<int32_t>(3600, info.data() + 4);
    std::copy(record.begin() + 142, record.begin() + 166, info.begin() + 8);
    return info;
}

// The two shifts on the offset drop byte 136 and carry the sign of the 24 bits: 01 FF B9 B0 gives
// -18000, five hours west.
std::optional<Dict> rowFromRecord(QByteArrayView record, ClassicEncoding encoding, qint64 index) {
    const auto city = decodePascalString(record.first(kNameFieldSize), encoding);
    const auto country = decodePascalString(record.sliced(kNameFieldSize, kNameFieldSize), encoding);
    if (!city || !country)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(record.data());
    MachineLocation loc;
    loc.latitude = qFromBigEndian<int32_t>(bytes + 128);
    loc.longitude = qFromBigEndian<int32_t>(bytes + 132);
    // Byte 136 is the classic daylight byte; the offset is the 24 bits after it.
    loc.gmtDelta = int32_t(qFromBigEndian<uint32_t>(bytes + 136) << 8) >> 8;
    if (!machineLocationIsValid(loc.latitude, loc.longitude, loc.gmtDelta))
        return std::nullopt;
    const QByteArray dst = dstInfoFromRecord(record);
    if (!dstInfoIsValid(dst))
        return std::nullopt;
    return Dict{{QStringLiteral("City"), *city},
                {QStringLiteral("Country"), *country},
                {QStringLiteral("Station"), QString()},
                {QStringLiteral("Loc"), Value::fromData(dataWithMachineLoc(loc))},
                {QStringLiteral("DSTInfo"), Value::fromData(dst)},
                {QStringLiteral("Import"), false},
                {QStringLiteral("Index"), index}};
}

} // namespace

bool machineLocationIsValid(int32_t latitude, int32_t longitude, int32_t gmtDelta) {
    const double lat = fractToDouble(latitude), lon = fractToDouble(longitude);
    // In these fractions 1.0 is 90 degrees, hence 1 for latitude and 2 for longitude. The offset
    // runs from UTC-12 to UTC+13.
    return lat >= -1.0 && lat <= 1.0 && lon >= -2.0 && lon <= 2.0 && gmtDelta >= -43200 && gmtDelta <= 46800;
}

bool dstInfoIsValid(const QByteArray& bigDstInfo) {
    const DSTInfo rule = dstInfo(bigDstInfo);
    if (!halfIsValid(rule.begin) || !halfIsValid(rule.end))
        return false;
    // A rule that is not observed still needs two well-formed halves, but skips the joint check.
    return rule.observes == 0 || HRLValidateDSTInfo(Value(), nullptr, rule);
}

Array readCitiesFromData(const QByteArray& list, ClassicEncoding encoding) {
    if (list.size() < 2)
        return {};
    const auto count = qFromBigEndian<int16_t>(list.constData());
    // Two records need exactly 334 bytes.
    if (count < 0 || list.size() != 2 + kClassicCityRecordSize * count)
        return {};
    Array rows;
    for (qsizetype n = 0; n < count; ++n) {
        const QByteArrayView record = QByteArrayView(list).sliced(2 + kClassicCityRecordSize * n, kClassicCityRecordSize);
        if (auto row = rowFromRecord(record, encoding, rows.size()))
            rows.append(*row);
    }
    return rows;
}

} // namespace hrl
