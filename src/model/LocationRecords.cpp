/*
 * Converts the three location records to and from fixed-size big-endian bytes, and 2.30
 * fixed-point fractions to and from double. Encoding passes each field through a RecordWriter and
 * decoding through a RecordReader. Both advance a running offset, so the order of the put, get and
 * skip calls is the stored layout, and a write helper must change together with its read
 * counterpart.
 */
#include "LocationRecords.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

namespace hrl {

namespace {

// Whether the fields handed to a writer still need converting to big-endian.
enum class FieldOrder { Host, AlreadyBig };

class RecordWriter {
public:
    // The buffer has its final size and is all zero from the start, so skipped bytes need no
    // writing.
    RecordWriter(qsizetype size, FieldOrder order) : m_bytes(size, '\0'), m_order(order) {}

    // The type of the field decides how many bytes are written. The copy does not check the end of
    // the buffer: the puts and skips of a record must add up to at most the size given to the
    // constructor.
    template <typename T> void put(T value) {
        if (m_order == FieldOrder::Host)
            value = qToBigEndian(value);
        std::memcpy(m_bytes.data() + m_at, &value, sizeof value);
        m_at += qsizetype(sizeof value);
    }
    void skip(qsizetype reserved) { m_at += reserved; }  // left zero
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    FieldOrder m_order;
    qsizetype m_at = 0;
};

class RecordReader {
public:
    explicit RecordReader(const QByteArray& data) : m_data(data) {}

    template <typename T> T get() {
        const qsizetype at = m_at;
        m_at += qsizetype(sizeof(T));
        if (m_at <= m_data.size())
            return qFromBigEndian<T>(m_data.constData() + at);
        // The field runs past the end of the data: the bytes that exist are copied and the others
        // stay zero. With only 0x12 0x34 left, a 32-bit field reads as 0x12340000.
        uchar raw[sizeof(T)] = {};
        for (qsizetype i = 0; i < qsizetype(sizeof(T)); ++i)
            if (at + i < m_data.size())
                raw[i] = uchar(m_data[at + i]);
        return qFromBigEndian<T>(raw);
    }
    void skip(qsizetype reserved) { m_at += reserved; }

private:
    // A reference, so the data must outlive the reader.
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

void writeMachineLoc(RecordWriter& w, const MachineLocation& loc) {
    w.put(loc.latitude);
    w.put(loc.longitude);
    w.put(loc.gmtDelta);
}

MachineLocation readMachineLoc(RecordReader& r) {
    MachineLocation loc;
    loc.latitude = r.get<int32_t>();
    loc.longitude = r.get<int32_t>();
    loc.gmtDelta = r.get<int32_t>();
    return loc;
}

void writeHalf(RecordWriter& w, const DSTInfoHalf& h) {
    w.put(h.seconds);
    w.put(h.day);
    w.put(h.weekday);
    w.put(h.week);
    w.put(h.month);
}

DSTInfoHalf readHalf(RecordReader& r) {
    DSTInfoHalf h;
    h.seconds = r.get<int32_t>();
    h.day = r.get<int16_t>();
    h.weekday = r.get<int16_t>();
    h.week = r.get<int16_t>();
    h.month = r.get<int16_t>();
    return h;
}

QByteArray encodeMachineLoc(const MachineLocation& loc, FieldOrder order) {
    RecordWriter w(kMachineLocationSize, order);
    writeMachineLoc(w, loc);
    return w.bytes();
}

QByteArray encodeDSTInfo(const DSTInfo& info, FieldOrder order) {
    RecordWriter w(kDSTInfoSize, order);
    w.put(info.observes);
    // Puts the offset at byte 4. The whole adds up to 1 + 3 + 4 + 12 + 12 = 32 bytes, the size of
    // the buffer.
    w.skip(3);
    w.put(info.offset);
    writeHalf(w, info.begin);
    writeHalf(w, info.end);
    return w.bytes();
}

QByteArray encodeTimeZoneInfo(const TimeZoneInfo& info, FieldOrder order) {
    RecordWriter w(kTimeZoneInfoSize, order);
    writeMachineLoc(w, info.location);
    w.put(info.beats);
    w.put(info.user);
    w.skip(2);
    return w.bytes();
}

} // namespace

QByteArray dataWithMachineLoc(const MachineLocation& loc) {
    return encodeMachineLoc(loc, FieldOrder::Host);
}
QByteArray dataWithDSTInfo(const DSTInfo& info) { return encodeDSTInfo(info, FieldOrder::Host); }
QByteArray dataWithTimeZoneInfo(const TimeZoneInfo& info) {
    return encodeTimeZoneInfo(info, FieldOrder::Host);
}

QByteArray dataWithBigMachineLoc(const MachineLocation& bigLoc) {
    return encodeMachineLoc(bigLoc, FieldOrder::AlreadyBig);
}
QByteArray dataWithBigDSTInfo(const DSTInfo& bigInfo) {
    return encodeDSTInfo(bigInfo, FieldOrder::AlreadyBig);
}
QByteArray dataWithBigTimeZoneInfo(const TimeZoneInfo& bigInfo) {
    return encodeTimeZoneInfo(bigInfo, FieldOrder::AlreadyBig);
}

MachineLocation machineLoc(const QByteArray& data) {
    RecordReader r(data);
    return readMachineLoc(r);
}

DSTInfo dstInfo(const QByteArray& data) {
    RecordReader r(data);
    DSTInfo info;
    info.observes = r.get<uint8_t>();
    r.skip(3);
    info.offset = r.get<int32_t>();
    info.begin = readHalf(r);
    info.end = readHalf(r);
    return info;
}

TimeZoneInfo timeZoneInfo(const QByteArray& data) {
    RecordReader r(data);
    TimeZoneInfo info;
    info.location = readMachineLoc(r);
    info.beats = r.get<uint8_t>();
    info.user = r.get<uint8_t>();
    // The two reserved bytes at the end need no skip, as nothing is read after them.
    return info;
}

double fractToDouble(int32_t fract) { return double(fract) / 1073741824.0; }

int32_t doubleToFract(double x) {
    // NaN fails both limit comparisons below and would reach the cast, so it is turned away first.
    if (std::isnan(x))
        return 0;
    const double scaled = std::round(x * 1073741824.0);
    // The limits are tested before the cast, because converting a double outside the range of
    // int32_t is undefined. For example, 2.0 scales to 2147483648, one too many, and gives
    // 2147483647, while -2.0 gives exactly the minimum.
    if (scaled >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (scaled <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(scaled);
}

} // namespace hrl
