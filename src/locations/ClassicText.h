#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// Text of the classic system's files: Mac OS Roman and Mac OS Japanese.
namespace hrl {

enum class ClassicEncoding { MacRoman, MacJapanese };

// The bytes as text, or nothing when a byte sequence has no character in the encoding.
std::optional<QString> decodeClassicText(QByteArrayView bytes, ClassicEncoding encoding);

// A Pascal string (a length byte, then the characters) kept in a field of `field.size()`
// bytes; nothing when the length does not fit the field or the text does not convert.
std::optional<QString> decodePascalString(QByteArrayView field, ClassicEncoding encoding);

} // namespace hrl
