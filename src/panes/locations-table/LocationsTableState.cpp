/*
 * Writes the sort, column order and first column width of a locations table to a dictionary, and
 * sets a table up from one, with a default for each missing value.
 */
#include "panes/locations-table/LocationsTableState.h"

#include "panes/locations-table/LocationsTableView.h"

#include "model/DefaultsKeys.h"

namespace hrl {

Dict locationsTableState(const LocationsTableView& view, bool withContents) {
    Dict state{{field::PrimarySortKey, view.primarySortKey()},
               {field::Ascending, view.isAscending()},
               {field::Switched, view.isSwitched()},
               {field::FirstColumnWidth, view.firstColumnWidthToSave()}};
    if (withContents)
        state.insert(field::Contents, view.contents());
    return state;
}

void restoreLocationsTable(LocationsTableView& view, const Dict& state, const QString& contents,
                           LocationsTableViewController* controller) {
    const Value switched = state.value(field::Switched),
                width = state.value(field::FirstColumnWidth);
    // An absent value is passed on as nullopt, which differs from a stored false or 0.
    view.switchColumns(switched.isNull() ? std::nullopt : std::optional<bool>(switched.boolValue()),
                       width.isNumber() ? std::optional<double>(width.doubleValue())
                                        : std::nullopt);
    const QString shown =
        state.value(field::Contents).isString() ? state.value(field::Contents).string() : contents;
    const bool cities = shown == key::Cities;
    const QString name = cities ? QString(field::City) : QString(field::TimeZone);
    const QString other = cities ? QString(field::Country) : QString(field::Abbreviation);
    QString primary = state.value(field::PrimarySortKey).string();
    // A saved Country key with time zones as contents becomes TimeZone, with Abbreviation as the
    // secondary key.
    if (primary != name && primary != other)
        primary = name;
    const Value ascending = state.value(field::Ascending);
    view.setContents(shown, primary, primary == name ? other : name,
                     ascending.isNull() || ascending.boolValue());
    // Comes last: switchColumns() can move a section, which makes the view save, and a new table
    // without a controller saves nothing.
    view.setController(controller);
}

} // namespace hrl
