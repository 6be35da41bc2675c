#pragma once

#include <QByteArray>
#include <optional>

namespace hrl {

// A colour as stored in the settings: four big-endian IEEE-754 doubles r, g, b, a in 0..1.
struct RGBA {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const RGBA&) const = default;
};

QByteArray encodeColor(const RGBA& c);
// Exactly 32 bytes of finite components in 0..1; anything else is "no colour".
std::optional<RGBA> decodeColor(const QByteArray& bytes);

} // namespace hrl
