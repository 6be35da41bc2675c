/*
 * Decodes a binary property list into a tree of values. readBinary has the trailer and offset
 * table checked first, then asks for the top object; object() hands out each object by its
 * reference number, and parseObject() decodes its bytes, the two calling each other for
 * containers. The per-object tables are sized once in the trailer step, so that step must succeed
 * before an object is asked for. The first failure is kept in the reader and ends the whole read,
 * passed up as an empty optional.
 */
#include "platform/plist/PropertyList.h"
#include "platform/plist/PropertyListRules.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace hrl::plist {

namespace {

// Keeps a reference to the caller's bytes and a raw pointer into them, so the buffer must outlive
// the reader and stay unchanged while it works.
struct BinaryReader {
    const QByteArray& bytes;
    const uchar* p;
    quint64 size;
    unsigned refSize = 0;
    std::vector<quint64> offsets;
    // Each object is parsed once, however often it is referenced, and its value shared.
    enum class State : uchar { Unread, Reading, Read };
    std::vector<State> states;
    std::vector<Value> values;
    // What each object expands to with its shared parts counted everywhere they appear,
    // and how deep its containers nest.
    struct Expansion {
        qint64 cost = kValueCost;
        // 0 for a scalar or an empty container, otherwise one more than the tallest child.
        int height = 0;
    };
    std::vector<Expansion> expansions;
    QString error;

    explicit BinaryReader(const QByteArray& b)
        : bytes(b), p(reinterpret_cast<const uchar*>(b.constData())), size(quint64(b.size())) {}

    bool fail(const QString& message) {
        // The earliest message wins: a UID cut short keeps "object runs past the end" from need(),
        // though its caller then reports "bad UID".
        if (error.isEmpty())
            error = message;
        return false;
    }

    // Big-endian, without a bounds check: callers test the range first. The bytes 01 2C give (1 <<
    // 8) | 0x2C = 300. A width above 8 would shift the leading bytes out.
    quint64 readUInt(quint64 at, unsigned width) const {
        quint64 v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | p[at + i];
        return v;
    }

    bool parseTrailer() {
        // An 8-byte header and a 32-byte trailer are the least a file can have; every later size -
        // 32 relies on this test to not wrap below zero.
        if (size < 8 + 32 || std::memcmp(p, "bplist0", 7) != 0)
            return fail(QStringLiteral("not a binary property list"));
        const quint64 t = size - 32;
        const unsigned offsetSize = p[t + 6];
        refSize = p[t + 7];
        const quint64 count = readUInt(t + 8, 8);
        const quint64 tableAt = readUInt(t + 24, 8);
        if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
            return fail(QStringLiteral("bad integer sizes in trailer"));
        // The order matters: tableAt > t is ruled out before t - tableAt is formed, and dividing
        // by offsetSize, already known to be nonzero, avoids a product of count and offsetSize
        // that could overflow.
        if (count == 0 || count > size || tableAt < 8 || tableAt > t ||
            count > (t - tableAt) / offsetSize)
            return fail(QStringLiteral("bad offset table"));
        offsets.resize(count);
        states.assign(count, State::Unread);
        values.resize(count);
        expansions.assign(count, Expansion());
        for (quint64 i = 0; i < count; ++i) {
            offsets[i] = readUInt(tableAt + i * offsetSize, offsetSize);
            if (offsets[i] < 8 || offsets[i] >= tableAt)
                return fail(QStringLiteral("object offset out of range"));
        }
        return true;
    }

    quint64 topObject() const { return readUInt(size - 32 + 16, 8); }

    // The range must end before the trailer. The start is tested first so that the subtraction
    // cannot wrap: with 100 bytes the limit is 68, so 8 bytes at 60 pass and 9 do not.
    bool need(quint64 at, quint64 length) {
        if (at > size - 32 || length > size - 32 - at)
            return fail(QStringLiteral("object runs past the end"));
        return true;
    }

    // The element count of a marker's low nibble, with 0xF meaning "an integer follows".
    bool readCount(quint64& at, unsigned nibble, quint64& count) {
        if (nibble != 0xF) {
            count = nibble;
            return true;
        }
        if (!need(at, 1))
            return false;
        const uchar marker = p[at];
        // Integers of 1, 2, 4 or 8 bytes are taken as counts; a 16-byte one would not fit the
        // result.
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return fail(QStringLiteral("bad count"));
        const unsigned width = 1u << (marker & 0x0F);
        if (!need(at + 1, width))
            return false;
        count = readUInt(at + 1, width);
        // Moves the caller's position past the count to the contents: after marker 5F, the bytes
        // 10 14 give count 20 and advance by 2.
        at += 1 + width;
        return true;
    }

    // The value of object `ref` and, in *e, what it expands to. A null value stands for one
    // that no settings file keeps (a date out of range), to be left out.
    std::optional<Value> object(quint64 ref, int depth, Expansion* e) {
        // Also the only range check on the top object's number, which the trailer step does not
        // test.
        if (ref >= offsets.size()) {
            fail(QStringLiteral("object reference out of range"));
            return std::nullopt;
        }
        // Still being read means that this object was reached from inside itself, which would
        // otherwise recurse without end.
        if (states[ref] == State::Reading) {
            fail(QStringLiteral("object graph is cyclic"));
            return std::nullopt;
        }
        if (states[ref] == State::Unread) {
            // Tested before descending, so the recursion itself stays bounded; the test further
            // down covers objects that were already read.
            if (depth > kMaxDepth) {
                fail(QStringLiteral("nesting too deep"));
                return std::nullopt;
            }
            states[ref] = State::Reading;
            Expansion own;
            auto v = parseObject(offsets[ref], depth, &own);
            if (!v)
                return std::nullopt;
            states[ref] = State::Read;
            values[ref] = std::move(*v);
            expansions[ref] = own;
        }
        // A shared object may sit deeper here than where it was first read.
        *e = expansions[ref];
        // Example: an object of height 3 first read at depth 1 reaches depth 4, but referenced
        // again at depth 5 it reaches 8, without being parsed again.
        if (depth + e->height > kMaxDepth) {
            fail(QStringLiteral("nesting too deep"));
            return std::nullopt;
        }
        if (e->cost > kMaxExpandedCost) {
            fail(QStringLiteral("the file expands beyond what a settings file may hold"));
            return std::nullopt;
        }
        return values[ref];
    }

    std::optional<Value> parseObject(quint64 at, int depth, Expansion* e) {
        if (!need(at, 1))
            return std::nullopt;
        const uchar marker = p[at];
        const unsigned high = marker >> 4, low = marker & 0x0F;
        ++at;
        switch (high) {
        case 0x0:
            if (marker == 0x08)
                return Value(false);
            if (marker == 0x09)
                return Value(true);
            fail(QStringLiteral("unsupported null or fill object"));
            return std::nullopt;
        case 0x1: {
            if (low > 4) {
                fail(QStringLiteral("bad integer width"));
                return std::nullopt;
            }
            const unsigned width = 1u << low;
            if (!need(at, width))
                return std::nullopt;
            if (width == 16) {
                // 128-bit: keep values that fit in 64 bits, saturate the rest.
                const qint64 hi = qint64(readUInt(at, 8));
                const quint64 lo = readUInt(at + 8, 8);
                // The high half decides. With hi 0, lo is the value, capped at 2^63 - 1; with hi
                // -1 and the top bit of lo set, lo alone is the negative number, so all ones gives
                // -1. Anything else lies outside 64 bits and saturates by its sign.
                if (hi == 0)
                    return Value(lo > quint64(std::numeric_limits<qint64>::max())
                                     ? std::numeric_limits<qint64>::max()
                                     : qint64(lo));
                if (hi == -1 && qint64(lo) < 0)
                    return Value(qint64(lo));
                return Value(hi < 0 ? std::numeric_limits<qint64>::min()
                                    : std::numeric_limits<qint64>::max());
            }
            const quint64 u = readUInt(at, width);
            return Value(qint64(u)); // 1, 2 and 4 bytes are unsigned, 8 bytes signed
        }
        case 0x2: {
            if (low != 2 && low != 3) {
                fail(QStringLiteral("bad real width"));
                return std::nullopt;
            }
            return readDouble(at, low);
        }
        case 0x3: {
            if (marker != 0x33) {
                fail(QStringLiteral("bad date"));
                return std::nullopt;
            }
            auto d = readDouble(at, 3);
            if (!d)
                return std::nullopt;
            return readDate(Date(d->doubleValue()));
        }
        case 0x8: { // UID: an unsigned integer of low+1 bytes, kept as an integer
            const unsigned width = low + 1;
            if (width > 8 || !need(at, width)) {
                fail(QStringLiteral("bad UID"));
                return std::nullopt;
            }
            return Value(qint64(readUInt(at, width)));
        }
        case 0x4: case 0x5: case 0x6: {
            quint64 count = 0;
            if (!readCount(at, low, count))
                return std::nullopt;
            const quint64 length = high == 0x6 ? count * 2 : count;
            // Testing count itself guards the doubling above: a count of 2^63 would wrap length to
            // 0 and pass need().
            if (count > size || !need(at, length))
                return std::nullopt;
            const char* start = bytes.constData() + at;
            e->cost += qint64(length);
            if (high == 0x4)
                return Value::fromData(QByteArray(start, qsizetype(length)));
            if (high == 0x5)
                return Value(withCarriableText(QString::fromLatin1(start, qsizetype(length))));
            QString s(qsizetype(count), Qt::Uninitialized);
            // Units are stored big-endian, so each is assembled from its two bytes instead of
            // copying the block: 00 41 becomes U+0041.
            for (quint64 i = 0; i < count; ++i)
                s[qsizetype(i)] = QChar(char16_t(readUInt(at + 2 * i, 2)));
            return Value(withCarriableText(std::move(s)));
        }
        case 0xA: case 0xC: case 0xD: {
            quint64 count = 0;
            if (!readCount(at, low, count))
                return std::nullopt;
            const quint64 refs = high == 0xD ? 2 : 1;
            // With count at most the file size and refSize at most 8, this product cannot wrap. It
            // also bounds the reserve calls below by what the file really holds.
            if (count > size || !need(at, count * refs * refSize))
                return std::nullopt;
            // Adds what a child expands to, refusing the file once that passes the cap.
            const auto child = [&](quint64 i) -> std::optional<Value> {
                Expansion c;
                auto v = object(readUInt(at + i * refSize, refSize), depth + 1, &c);
                // Clamped to one past the cap: enough for object() to refuse this container once
                // it is parsed, while the sum stops growing however many children follow.
                e->cost = std::min(e->cost + c.cost, kMaxExpandedCost + 1);
                e->height = std::max(e->height, c.height + 1);
                return v;
            };
            if (high == 0xD) {
                QList<Dict::Entry> entries;
                entries.reserve(qsizetype(count));
                // All key references come first, then all value references: with 3 entries, entry
                // 1 takes its key from reference 1 and its value from reference 4.
                for (quint64 i = 0; i < count; ++i) {
                    auto key = child(i);
                    if (!key)
                        return std::nullopt;
                    // A date left out as null fails here too when it stands as a key; only as a
                    // value is it skipped, together with its key.
                    if (!key->isString()) {
                        fail(QStringLiteral("dictionary key is not a string"));
                        return std::nullopt;
                    }
                    auto v = child(count + i);
                    if (!v)
                        return std::nullopt;
                    if (!v->isNull())
                        entries.append({key->string(), std::move(*v)});
                }
                // Entries are passed on in file order, which matters where keys are equal, since
                // the first of them stays.
                return Value(dictFromReadEntries(entries));
            }
            Array a;
            a.reserve(qsizetype(count));
            for (quint64 i = 0; i < count; ++i) {
                auto v = child(i);
                if (!v)
                    return std::nullopt;
                if (!v->isNull())
                    a.append(std::move(*v));
            }
            return Value(std::move(a));
        }
        default:
            fail(QStringLiteral("unknown object type 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
            return std::nullopt;
        }
    }

    std::optional<Value> readDouble(quint64 at, unsigned low) {
        const unsigned width = 1u << low;
        if (!need(at, width))
            return std::nullopt;
        const quint64 bits = readUInt(at, width);
        // The bits are copied into a float of the same width and then widened; converting the
        // integer would give its numeric value instead of the real it encodes.
        if (width == 4) {
            float f;
            const quint32 b32 = quint32(bits);
            std::memcpy(&f, &b32, 4);
            return Value(double(f));
        }
        double d;
        std::memcpy(&d, &bits, 8);
        return Value(d);
    }
};

} // namespace

std::optional<Value> readBinary(const QByteArray& bytes, QString* error) {
    BinaryReader r(bytes);
    std::optional<Value> v;
    BinaryReader::Expansion top;
    if (r.parseTrailer())
        v = r.object(r.topObject(), 0, &top);
    // A null top object has no container to be left out of, so the read fails. No message was set
    // in that case, and the general one below is used.
    if (v && v->isNull())
        v.reset();
    if (!v && error)
        *error = r.error.isEmpty() ? QStringLiteral("bad binary property list") : r.error;
    return v;
}

} // namespace hrl::plist
