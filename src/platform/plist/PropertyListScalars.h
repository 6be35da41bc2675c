#pragma once

// The text forms of the XML property list's integers, reals, dates and data. Each takes the
// element's text as it stands in the file (surrounding white space allowed) and gives
// nothing when the text is malformed.

#include "platform/plist/Date.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace hrl::plist {

// Decimal or 0x-hexadecimal with an optional sign: exact where it fits 64 bits, saturated
// where it does not.
std::optional<qint64> integerFromText(QByteArrayView text);
// A decimal number, or nan, inf, infinity with an optional sign; beyond the range of a
// double, infinity or zero.
std::optional<double> realFromText(QByteArrayView text);
// "[-]YYYY[-MM[-DD[THH[:MM[:SS[.fff]]]]]]Z" in UTC, years of four or more digits. A date
// too far out for any settings file comes back not representable.
std::optional<Date> dateFromText(QByteArrayView text);
// Base64 with white space anywhere and optional padding, decoded into *out, or only
// checked when out is null.
bool base64FromText(QByteArrayView text, QByteArray* out);

} // namespace hrl::plist
