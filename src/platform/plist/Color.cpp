/*
 * Converts a colour to and from 32 bytes, eight for each component, in the order r, g, b, a.
 */
#include "platform/plist/Color.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace hrl {

QByteArray encodeColor(const RGBA& c) {
    QByteArray out(32, Qt::Uninitialized);
    const double parts[4] = {c.r, c.g, c.b, c.a};
    for (int i = 0; i < 4; ++i) {
        quint64 bits;
        std::memcpy(&bits, &parts[i], 8);
        // Component i starts at byte 8 * i, so g fills bytes 8 to 15; 1.0 is written as 3F F0 and
        // six zero bytes.
        qToBigEndian(bits, out.data() + 8 * i);
    }
    return out;
}

std::optional<RGBA> decodeColor(const QByteArray& bytes) {
    if (bytes.size() != 32)
        return std::nullopt;
    double parts[4];
    for (int i = 0; i < 4; ++i) {
        const quint64 bits = qFromBigEndian<quint64>(bytes.constData() + 8 * i);
        std::memcpy(&parts[i], &bits, 8);
        // NaN passes both range comparisons, so it needs the separate test.
        if (!std::isfinite(parts[i]) || parts[i] < 0 || parts[i] > 1)
            return std::nullopt;
    }
    return RGBA{parts[0], parts[1], parts[2], parts[3]};
}

} // namespace hrl
