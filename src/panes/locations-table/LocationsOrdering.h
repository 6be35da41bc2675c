#pragma once

#include "platform/plist/Value.h"

#include <QStringList>

namespace hrl {

// The order of the locations tables, in the context (primary key, secondary key): the
// primary key's value localized through the locations bundle's table of that name (a value
// missing from the table sorts as stored), then the secondary key's, both by finderCompare,
// then "Index". Descending exchanges the two records in every step, so records compare
// equal only with equal indexes. -1, 0 or +1.
int HRLCompareLocationsAscending(const Dict& a, const Dict& b, const QStringList& context);
int HRLCompareLocationsDescending(const Dict& a, const Dict& b, const QStringList& context);

// The record's value for a column, localized through the table of the column's name.
QString localizedLocationValue(const Dict& record, const QString& key);

// The records sorted in that order; each value is localized once.
Array sortedLocations(const Array& records, const QString& primaryKey, const QString& secondaryKey,
                      bool ascending);

} // namespace hrl
