#pragma once

#include "platform/plist/Value.h"

namespace hrl {

class LocationsTableView;
class LocationsTableViewController;

// The saved state of a locations table: {"Contents", "PrimarySortKey", "Ascending",
// "Switched", "FirstColumnWidth"}; the controller that keeps it decides where.

// The state of the table now; "Contents" only when asked for.
Dict locationsTableState(const LocationsTableView& view, bool withContents);

// Sets a table up from a saved state: the columns, the contents ("Contents" of the state,
// else `contents`) sorted by the saved key with the other column of the pair as secondary
// key, and the controller. A primary key that names neither column of the contents sorts
// by the name column. The caller reloads.
void restoreLocationsTable(LocationsTableView& view, const Dict& state, const QString& contents,
                           LocationsTableViewController* controller);

} // namespace hrl
