#pragma once

// What the property-list readers and writer share: the limits a file is held to and the
// text every value must keep so that what is written reads back unchanged.

#include "platform/plist/Value.h"

#include <QString>

namespace hrl::plist {

// Containers nested deeper than this are refused.
inline constexpr int kMaxDepth = 512;

// What a file may expand to once shared objects are counted at every place they appear:
// each value costs kValueCost plus the bytes of its string or data. Past the cap a file is
// refused as damaged and a value is not written.
inline constexpr qint64 kValueCost = 32;
inline constexpr qint64 kMaxExpandedCost = qint64(64) << 20;

// The characters an XML 1.0 document can carry.
constexpr bool xmlCarries(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// `s` with each unpaired surrogate and each character XML cannot carry replaced by U+FFFD.
QString withCarriableText(QString s);

// A date read from a file: null (to be left out of its container, and logged) when it is not
// finite or too far out for any settings file.
Value readDate(Date d);

// The dictionary of the entries read from a file (moved out of the list, which stays for
// reuse); a key listed twice keeps its first value (the later one is logged and dropped).
Dict dictFromReadEntries(QList<Dict::Entry>& entries);

} // namespace hrl::plist
