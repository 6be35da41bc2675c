#pragma once

#include <QString>

namespace hrl {

// The one order of every sorted list of names: the locale's collation (LC_ALL, LC_COLLATE,
// LANG) with runs of digits compared as numbers ("City 2" before "City 10"), case and
// full/half width ignored, composed and decomposed forms equal, diacritics and punctuation
// significant. -1 ascending, 0 same, +1 descending. Should the collator be unavailable the
// order is that of the UTF-16 code units throughout, so sorting stays consistent.
int finderCompare(const QString& a, const QString& b);

} // namespace hrl
