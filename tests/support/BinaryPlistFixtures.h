#pragma once

// Binary property lists packed by hand, for the files plistlib cannot write (shared
// objects, unpaired surrogates, dates that are not finite).

#include <QByteArray>
#include <QList>
#include <cstring>

namespace hrl::test::bplist {

inline QByteArray bigEndian(quint64 v, int width) {
    QByteArray b;
    for (int i = width - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
    return b;
}
inline QByteArray boolObject(bool b) { return QByteArray(1, b ? '\x09' : '\x08'); }
inline QByteArray asciiObject(const QByteArray& s) { return char(0x50 | s.size()) + s; }
inline QByteArray utf16Object(const QList<char16_t>& units) {
    QByteArray b(1, char(0x60 | units.size()));
    for (char16_t u : units)
        b += bigEndian(u, 2);
    return b;
}
inline QByteArray integerObject(qint64 v) { return char(0x13) + bigEndian(quint64(v), 8); }
inline QByteArray dateObject(double seconds) {
    quint64 bits;
    std::memcpy(&bits, &seconds, 8);
    return char(0x33) + bigEndian(bits, 8);
}
// Containers of fewer than 15 references, of one byte unless told.
inline QByteArray arrayObject(const QList<int>& refs, int refSize = 1) {
    QByteArray b(1, char(0xA0 | refs.size()));
    for (int r : refs)
        b += bigEndian(quint64(r), refSize);
    return b;
}
inline QByteArray dictObject(const QList<int>& keys, const QList<int>& values) {
    QByteArray b(1, char(0xD0 | keys.size()));
    for (int r : keys + values)
        b.append(char(r));
    return b;
}
// A file of `objects` (references of refSize bytes), object 0 at the top.
inline QByteArray binaryFile(const QList<QByteArray>& objects, int refSize = 1) {
    QByteArray out("bplist00");
    QList<qsizetype> offsets;
    for (const QByteArray& o : objects) {
        offsets << out.size();
        out += o;
    }
    const qsizetype tableAt = out.size();
    for (qsizetype o : offsets)
        out += bigEndian(quint64(o), 2);
    out += QByteArray(6, '\0') + char(2) + char(refSize) + bigEndian(quint64(objects.size()), 8) +
           bigEndian(0, 8) + bigEndian(quint64(tableAt), 8);
    return out;
}
// Arrays that each hold the next one `width` times; the last holds an integer. Read
// naively, `levels` of them expand to width^levels values.
inline QByteArray doublingArrays(int levels, int width = 2) {
    QList<QByteArray> objects;
    for (int i = 0; i < levels; ++i)
        objects << arrayObject(QList<int>(width, i + 1));
    objects << integerObject(7);
    return binaryFile(objects);
}

} // namespace hrl::test::bplist
