/*
 * Extracts resource forks from the files that carry them and looks up resources in them.
 * readClassicFile tries the AppleDouble and MacBinary containers, then a companion file, and
 * returns type, creator and raw fork bytes. ResourceFork::parse turns those bytes into a flat list
 * of resources, from which HRLGetVersionResource decodes a 'vers' entry. The offsets in these
 * formats come from the file itself, so they are checked through Reader before the bytes are used,
 * and a bad one gives no result instead of a partial one.
 */
#include "ResourceFork.h"

#include "ClassicText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace hrl {

namespace {

// Old preference files are a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxClassicFileSize = 16 * 1024 * 1024;

// Big-endian reads that fail instead of reading outside the bytes.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}
    bool has(qint64 offset, qint64 length) const {
        // Comparing with the size minus the offset avoids adding two large values, which could
        // overflow.
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    std::optional<uint32_t> u32(qint64 offset) const {
        if (!has(offset, 4))
            return std::nullopt;
        return qFromBigEndian<uint32_t>(m_bytes.constData() + offset);
    }
    std::optional<uint16_t> u16(qint64 offset) const {
        if (!has(offset, 2))
            return std::nullopt;
        return qFromBigEndian<uint16_t>(m_bytes.constData() + offset);
    }
    std::optional<uint8_t> u8(qint64 offset) const {
        if (!has(offset, 1))
            return std::nullopt;
        return uint8_t(m_bytes[offset]);
    }
    // Callers check the range with has() or an equal test first, since mid() would silently
    // shorten one that runs past the end.
    QByteArray slice(qint64 offset, qint64 length) const { return m_bytes.mid(offset, length); }

private:
    // A reference, not a copy: the byte array has to outlive the Reader.
    const QByteArray& m_bytes;
};

} // namespace

std::optional<ResourceFork> ResourceFork::parse(const QByteArray& fork) {
    const Reader r(fork);
    // The 16-byte header holds two offsets, then two lengths, each data first and map second.
    const auto dataOffset = r.u32(0), mapOffset = r.u32(4), dataLength = r.u32(8), mapLength = r.u32(12);
    if (!dataOffset || !mapOffset || !dataLength || !mapLength)
        return std::nullopt;
    // A map of at least 30 bytes also guarantees that the 16-bit read at map + 24 below succeeds,
    // so its result is used unchecked.
    if (!r.has(*dataOffset, *dataLength) || !r.has(*mapOffset, *mapLength) || *mapLength < 30)
        return std::nullopt;
    const qint64 map = *mapOffset;
    const auto typeListOffset = r.u16(map + 24);
    const qint64 typeList = map + *typeListOffset;
    // Lists must lie inside the map, not merely inside the fork. Each successful call is what
    // permits the unchecked reads of that range afterwards.
    const auto inMap = [&](qint64 offset, qint64 length) {
        return offset >= map && r.has(offset, length) && offset + length <= map + *mapLength;
    };
    if (!inMap(typeList, 2))
        return std::nullopt;
    // Counts are stored less one: 0xFFFF is an empty list.
    const int typeCount = int(int16_t(*r.u16(typeList))) + 1;
    // A stored 2 means three types and 0xFFFF means none, while 0x8000 turns into a negative count
    // and is refused. Each type entry takes 8 bytes.
    if (typeCount < 0 || !inMap(typeList + 2, qint64(typeCount) * 8))
        return std::nullopt;

    ResourceFork result;
    for (int t = 0; t < typeCount; ++t) {
        const qint64 entry = typeList + 2 + qint64(t) * 8;
        const uint32_t type = *r.u32(entry);
        const int refCount = int(int16_t(*r.u16(entry + 4))) + 1;
        // Reference lists are located from the start of the type list, not from the start of the
        // map.
        const qint64 refList = typeList + *r.u16(entry + 6);
        if (refCount < 0 || !inMap(refList, qint64(refCount) * 12))
            return std::nullopt;
        for (int i = 0; i < refCount; ++i) {
            const qint64 ref = refList + qint64(i) * 12;
            const auto id = int16_t(*r.u16(ref));
            const qint64 offsetInData = *r.u32(ref + 4) & 0x00FFFFFF;  // top byte: attributes
            const qint64 at = qint64(*dataOffset) + offsetInData;
            const auto length = r.u32(at);
            // Each resource begins with its own four-byte length, and both must fit in the data
            // area. With 100 bytes of data and an offset of 90, the length may be at most 6.
            if (offsetInData + 4 > *dataLength || !length || *length > *dataLength - offsetInData - 4)
                return std::nullopt;
            result.m_resources.append({type, id, r.slice(at + 4, *length)});
        }
    }
    return result;
}

int ResourceFork::count(uint32_t type) const {
    return int(std::count_if(m_resources.begin(), m_resources.end(),
                             [type](const ClassicResource& res) { return res.type == type; }));
}

// The pointer refers to an element of this fork's list, so it must not outlive the fork. If a type
// and id occur twice, the first one is returned.
const ClassicResource* ResourceFork::resource(uint32_t type, int16_t id) const {
    for (const ClassicResource& res : m_resources) {
        if (res.type == type && res.id == id)
            return &res;
    }
    return nullptr;
}

std::optional<ClassicFile> classicFileFromAppleDouble(const QByteArray& bytes) {
    const Reader r(bytes);
    // The AppleDouble signature, followed by format version 2.
    if (r.u32(0) != 0x00051607u || r.u32(4) != 0x00020000u)
        return std::nullopt;
    const auto entryCount = r.u16(24);
    // The entry table starts at byte 26, with 12 bytes per entry: id, offset and length.
    if (!entryCount || !r.has(26, qint64(*entryCount) * 12))
        return std::nullopt;
    std::optional<QByteArray> finderInfo, fork;
    for (int i = 0; i < *entryCount; ++i) {
        const qint64 entry = 26 + qint64(i) * 12;
        const uint32_t id = *r.u32(entry), offset = *r.u32(entry + 4), length = *r.u32(entry + 8);
        // One entry out of bounds rejects the whole file, even if its id is not used here.
        if (!r.has(offset, length))
            return std::nullopt;
        // Requiring 8 bytes covers the type and creator, which are read below without a further
        // check. If an id is repeated, the last usable entry wins.
        if (id == 9 && length >= 8)
            finderInfo = r.slice(offset, length);
        else if (id == 2)
            fork = r.slice(offset, length);
    }
    if (!finderInfo || !fork)
        return std::nullopt;
    const Reader info(*finderInfo);
    return ClassicFile{*info.u32(0), *info.u32(4), *fork};
}

namespace {

// CRC-16/XMODEM, the checksum of a MacBinary II header.
uint16_t macBinaryCrc(QByteArrayView bytes) {
    uint16_t crc = 0;
    for (const char c : bytes) {
        // The byte enters at the top of the register, so its highest bit is processed first.
        crc ^= uint16_t(uint8_t(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

} // namespace

std::optional<ClassicFile> classicFileFromMacBinary(const QByteArray& bytes) {
    const Reader r(bytes);
    // The length test must come first: it makes the fixed indexes here and the header reads below
    // valid.
    if (!r.has(0, 128) || bytes[0] != 0 || bytes[74] != 0 || bytes[82] != 0)
        return std::nullopt;
    const uint8_t nameLength = *r.u8(1);
    if (nameLength < 1 || nameLength > 63)
        return std::nullopt;
    // The checksum covers the first 124 header bytes and is stored right after them. A header
    // whose checksum fails is still accepted if it has the 'mBIN' signature.
    const bool checksumOk = macBinaryCrc(QByteArrayView(bytes).first(124)) == *r.u16(124);
    const bool version3 = r.u32(102) == fourCharCode("mBIN");
    if (!checksumOk && !version3)
        return std::nullopt;
    const qint64 dataLength = *r.u32(83), forkLength = *r.u32(87);
    // The data fork is padded to a multiple of 128 before the resource fork starts. A length of
    // 300 is rounded up to 384, which puts the fork at 512; a length of 0 puts it at 128.
    const qint64 forkOffset = 128 + (dataLength + 127) / 128 * 128;
    if (!r.has(forkOffset, forkLength))
        return std::nullopt;
    return ClassicFile{*r.u32(65), *r.u32(69), r.slice(forkOffset, forkLength)};
}

namespace {

std::optional<QByteArray> readSmallFile(const QString& path) {
    QFile file(path);
    // The size is tested before opening, so a huge file is never read into memory.
    if (!QFileInfo(path).isFile() || file.size() > kMaxClassicFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::optional<ClassicFile> readClassicFile(const QString& path) {
    const auto bytes = readSmallFile(path);
    if (!bytes)
        return std::nullopt;
    if (auto file = classicFileFromAppleDouble(*bytes))
        return file;
    if (auto file = classicFileFromMacBinary(*bytes))
        return file;
    const QFileInfo info(path);
    // A "._" file is itself the companion, so there is no further one to look for.
    if (info.fileName().startsWith(QLatin1String("._")))
        return std::nullopt;
    const auto companion = readSmallFile(info.dir().filePath(QStringLiteral("._") + info.fileName()));
    return companion ? classicFileFromAppleDouble(*companion) : std::nullopt;
}

int HRLGetVersionResource(const ResourceFork* file, int id, uint32_t* version, int16_t* regionCode,
                          QString* shortVersion, QString* longVersion) {
    if (!file || (id != 1 && id != 2) || !version || !regionCode)
        return kParamErr;
    const ClassicResource* vers = file->resource(fourCharCode("vers"), int16_t(id));
    if (!vers)
        return 0;
    const Reader r(vers->data);
    if (!r.has(0, 6))
        return 0;  // too short to be a version resource: as good as missing
    *version = *r.u32(0);
    *regionCode = int16_t(*r.u16(4));
    const QByteArrayView rest = QByteArrayView(vers->data).sliced(6);
    // At most 256 bytes are passed on: the length byte and up to 255 characters.
    const auto shortText = decodePascalString(rest.first(std::min<qsizetype>(rest.size(), 256)),
                                              ClassicEncoding::MacRoman);
    if (shortVersion)
        *shortVersion = shortText.value_or(QString());
    if (longVersion && shortText && !rest.isEmpty()) {
        // The long string follows the short one's length byte and text: a short string of 5
        // characters puts it at offset 6 of `rest`. If the short string cannot be decoded,
        // `longVersion` is left as it was.
        const QByteArrayView after = rest.sliced(1 + uint8_t(rest[0]));
        *longVersion = decodePascalString(after.first(std::min<qsizetype>(after.size(), 256)),
                                          ClassicEncoding::MacRoman).value_or(QString());
    }
    return 0;
}

} // namespace hrl
