#pragma once

#include "platform/plist/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the cities import does with its rows, apart from its window: ordering, the offset
// text, conflicts with the stored cities, and the cities that importing appends.
namespace hrl {

class Bundle;

// Three keys out of "City", "Country" and "Import", the primary first. "Import" puts ticked
// rows first when ascending; names compare with finderCompare. Descending swaps the operands
// of every comparison.
int HRLCompareImportRowsAscending(const Dict& a, const Dict& b, const QStringList& keys);
int HRLCompareImportRowsDescending(const Dict& a, const Dict& b, const QStringList& keys);
void sortImportRows(Array& rows, const QStringList& keys, bool ascending);

// "-" for 0; else a sign and "UTCOffset1" (hours and minutes), "UTCOffset2" (whole hours)
// or "UTCOffset3" (below an hour: minutes) of the bundle's default table.
QString importOffsetText(qint64 seconds, const Bundle& bundle);

struct ImportConflict {
    qsizetype row = 0;    // position in the shown rows
    bool import = true;   // import it anyway
    QString message;      // "CityAndCoordinatesExistAlready", "CityExistsAlready", "CoordinatesExistAlready"
    QString cityCountry;  // the existing city at those coordinates (the last kind only)
};

// The conflicts of the ticked rows with `cities`, in row order. Names match ignoring case,
// also through the "City" and "Country" tables of `locations`; places match by latitude and
// longitude.
QList<ImportConflict> findImportConflicts(const Array& rows, const Array& cities, const Bundle& locations);

// `cities` with the ticked rows appended: abbreviations from the bundle's "TimeZoneReference"
// list (the country through its "EquivalentCountry" table; the first matching key in sorted
// order wins), the lowest free "Index", no "Import". `appended` counts them.
Array appendImportedCities(const Array& rows, Array cities, const Bundle& locations, int* appended);

} // namespace hrl
