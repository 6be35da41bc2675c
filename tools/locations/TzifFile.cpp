/*
 * Turns the bytes of a compiled zone file into a TzifData or an error text. readTzifFile() loads
 * the bytes and parseTzif() moves one Cursor forward through header, data block, second header,
 * second data block and footer. The Cursor checks no bounds, so readHeader() and readBlock()
 * compare sizes with remaining() before they take anything. A version 1 file ends the parse after
 * the first block; otherwise the second block replaces what the first one stored.
 */
#include "TzifFile.h"

#include <QFile>
#include <QtEndian>

namespace hrl {

namespace {

// Zone files are a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
// The six 32-bit counts start at byte 20, so the header ends at 20 + 6 * 4 = 44.
constexpr qsizetype kHeaderSize = 44;

// The counts have no initial value; readHeader() sets all six before it returns a Header.
struct Header {
    int version = 0;
    uint32_t isutcnt, isstdcnt, leapcnt, timecnt, typecnt, charcnt;
};

// A forward-only position in a byte array that it refers to but does not own; the array must
// outlive it.
class Cursor {
public:
    explicit Cursor(const QByteArray& bytes) : m_bytes(bytes) {}
    qsizetype remaining() const { return m_bytes.size() - m_at; }
    // Returns the start of the next n bytes and steps past them. The caller must already know that
    // n does not exceed remaining().
    const uchar* take(qsizetype n) {
        const uchar* p = reinterpret_cast<const uchar*>(m_bytes.constData()) + m_at;
        m_at += n;
        return p;
    }
    qsizetype position() const { return m_at; }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

std::optional<Header> readHeader(Cursor& c, QString& error) {
    if (c.remaining() < kHeaderSize) {
        error = QStringLiteral("truncated header");
        return std::nullopt;
    }
    const uchar* p = c.take(kHeaderSize);
    if (p[0] != 'T' || p[1] != 'Z' || p[2] != 'i' || p[3] != 'f') {
        error = QStringLiteral("not a TZif file");
        return std::nullopt;
    }
    Header h;
    // Version 1 is stored as a zero byte, later versions as a digit character, so '3' becomes 3.
    if (p[4] == 0)
        h.version = 1;
    else if (p[4] >= '2' && p[4] <= '4')
        h.version = p[4] - '0';
    else {
        error = QStringLiteral("unknown TZif version");
        return std::nullopt;
    }
    const auto count = [&](int i) { return qFromBigEndian<uint32_t>(p + 20 + 4 * i); };
    h.isutcnt = count(0);
    h.isstdcnt = count(1);
    h.leapcnt = count(2);
    h.timecnt = count(3);
    h.typecnt = count(4);
    h.charcnt = count(5);
    // One type at least is needed for the time before the first transition. The two indicator
    // arrays are either absent or hold one entry per type.
    if (h.typecnt == 0 || (h.isutcnt != 0 && h.isutcnt != h.typecnt) ||
        (h.isstdcnt != 0 && h.isstdcnt != h.typecnt)) {
        error = QStringLiteral("inconsistent counts in the header");
        return std::nullopt;
    }
    return h;
}

// The size of a data block, in 64 bits so that hostile counts cannot wrap.
uint64_t blockSize(const Header& h, int timeSize) {
    // With 8-byte times a transition takes 9 bytes (time and type index) and a leap second 12. Two
    // transitions, two types and 8 name characters make 2 * 9 + 2 * 6 + 8 = 38 bytes.
    return uint64_t(h.timecnt) * (timeSize + 1) + uint64_t(h.typecnt) * 6 + h.charcnt +
           uint64_t(h.leapcnt) * (timeSize + 4) + h.isstdcnt + h.isutcnt;
}

// timeSize is 4 or 8. A failure can leave `out` partly filled; parseTzif() then discards it.
bool readBlock(Cursor& c, const Header& h, int timeSize, TzifData& out, QString& error) {
    // This one comparison covers all the take() calls below, whose sizes add up to blockSize().
    if (blockSize(h, timeSize) > uint64_t(c.remaining())) {
        error = QStringLiteral("truncated data block");
        return false;
    }
    const uchar* times = c.take(qsizetype(h.timecnt) * timeSize);
    const uchar* typeIndexes = c.take(h.timecnt);
    const uchar* infos = c.take(qsizetype(h.typecnt) * 6);
    const uchar* chars = c.take(h.charcnt);
    // Leap seconds and indicators are not kept, but the cursor must pass them to reach what
    // follows the block.
    c.take(qsizetype(h.leapcnt) * (timeSize + 4) + h.isstdcnt + h.isutcnt);

    out.transitionTimes.clear();
    out.transitionTypes.clear();
    out.types.clear();
    for (uint32_t i = 0; i < h.timecnt; ++i) {
        const int64_t t = timeSize == 8 ? qFromBigEndian<int64_t>(times + 8 * i)
                                        : qFromBigEndian<int32_t>(times + 4 * i);
        // Equal times are refused too. The binary searches in ZoneRecord.cpp depend on this order.
        if (!out.transitionTimes.empty() && t <= out.transitionTimes.back()) {
            error = QStringLiteral("transition times out of order");
            return false;
        }
        // Checked here so that users of TzifData can index `types` with a transition's type
        // directly.
        if (typeIndexes[i] >= h.typecnt) {
            error = QStringLiteral("transition of an unknown local time type");
            return false;
        }
        out.transitionTimes.push_back(t);
        out.transitionTypes.push_back(typeIndexes[i]);
    }
    for (uint32_t i = 0; i < h.typecnt; ++i) {
        const uchar* info = infos + 6 * i;
        const uint8_t isdst = info[4];
        const uint8_t designation = info[5];
        if (isdst > 1 || designation >= h.charcnt) {
            error = QStringLiteral("malformed local time type");
            return false;
        }
        const char* name = reinterpret_cast<const char*>(chars) + designation;
        // Names lie NUL-terminated in one shared run: in "LMT\0CET\0" designation 4 gives "CET".
        // The length limit stops a last name without a NUL at the end of the run.
        const qsizetype length = qstrnlen(name, h.charcnt - designation);
        out.types.push_back({qFromBigEndian<int32_t>(info), isdst == 1,
                             QString::fromLatin1(name, length)});
    }
    return true;
}

} // namespace

std::optional<TzifData> parseTzif(const QByteArray& bytes, QString* error) {
    QString why;
    // The helpers write to `why` unconditionally; it reaches the caller only when `error` was
    // given.
    const auto failed = [&] {
        if (error)
            *error = why;
        return std::nullopt;
    };
    Cursor c(bytes);
    const std::optional<Header> first = readHeader(c, why);
    if (!first)
        return failed();
    TzifData data;
    data.version = first->version;
    // The 32-bit block of a later version is checked as well, so a malformed one fails the file
    // although its contents would be replaced.
    if (!readBlock(c, *first, 4, data, why))
        return failed();
    if (first->version == 1)
        return data;

    const std::optional<Header> second = readHeader(c, why);
    if (!second)
        return failed();
    if (!readBlock(c, *second, 8, data, why))
        return failed();
    // The footer: a newline, the TZ string (no newline in it), a newline.
    const QByteArray rest = bytes.mid(c.position());
    // The second newline must be the last byte, so trailing data is refused. A rest of just two
    // newlines is valid and gives an empty footer.
    if (rest.size() < 2 || rest.front() != '\n' || rest.indexOf('\n', 1) != rest.size() - 1) {
        why = QStringLiteral("malformed footer");
        return failed();
    }
    data.footer = rest.mid(1, rest.size() - 2);
    return data;
}

std::optional<TzifData> readTzifFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Tested before readAll(), so that an oversized file is not loaded into memory.
    if (file.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("%1 is too large for a zone file").arg(path);
        return std::nullopt;
    }
    return parseTzif(file.readAll(), error);
}

} // namespace hrl
