#pragma once

#include "ClassicText.h"

#include "platform/plist/Value.h"

#include <QByteArray>
#include <QByteArrayView>

// The city lists of the earlier versions' preference files and the import rows made of them.
namespace hrl {

inline constexpr qsizetype kClassicCityRecordSize = 166;

// A city list: a signed 16-bit count, then that many 166-byte records, nothing more. The
// rows of the accepted records ({"City", "Country", "Station", "Loc", "DSTInfo", "Import",
// "Index"}), "Index" counting the accepted ones; empty when the list is refused.
Array readCitiesFromData(const QByteArray& list, ClassicEncoding encoding);

// The checks of one record, on its big-endian fields.
bool machineLocationIsValid(int32_t latitude, int32_t longitude, int32_t gmtDelta);
// `bigDstInfo` is the 32-byte rule as built for the row.
bool dstInfoIsValid(const QByteArray& bigDstInfo);

} // namespace hrl
