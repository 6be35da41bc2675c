#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QtEndian>

namespace hrl {

// The pasteboard type of a clock dragged out of the palette, and its data: the clock's list
// index, 8 bytes, little-endian.
inline constexpr char kPaletteClocksPasteboardType[] = "com.vellora.Horalith Clocks - Palette";

inline QByteArray encodeClockIndex(qint64 index) {
    QByteArray data(8, '\0');
    qToLittleEndian(index, data.data());
    return data;
}

} // namespace hrl
