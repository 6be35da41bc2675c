#pragma once

#include "platform/plist/Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace hrl {

class DateAndTimeFormats;

// The arithmetic of the Clocks pane, apart from its widgets: what a check-box click
// changes, where dragged rows go, what the sort box lists, how pop-up items encode a
// clock's formats and how stored format numbers follow a deletion.

// ---- Check-box clicks ----

// Where one clock is shown.
struct ClockVisibility {
    bool visible = false, dock = false, menuBar = false;
    bool value(const QString& key) const;
};

// One flag to set.
struct VisibilityChange {
    qsizetype row;
    QString key;
    bool value;
    friend bool operator==(const VisibilityChange&, const VisibilityChange&) = default;
};

// How the palette's window of displayed clocks follows the click.
enum class PaletteUpdate { None, AddedShowed, Hidden, ShowAll, HideOthers };

struct CheckBoxClick {
    QList<VisibilityChange> changes; // in the order they are made
    QStringList changeAffects;       // the keys that changed
    qint64 index = -1;               // the clock the palette brings into view
    PaletteUpdate paletteUpdate = PaletteUpdate::None;
};

// A click that gives column `key` ("Visible", "VisibleInDock" or "VisibleInMenuBar") of
// `row` the value `value`, with the modifier word of the click (ModifierFlags.h): control
// sets the three flags of the row, option (or shift) the column of every clock, neither the
// one box.
// The last palette clock is never hidden.
CheckBoxClick checkBoxClick(const QList<ClockVisibility>& clocks, const QString& key, qsizetype row,
                            bool value, quint32 modifiers);

// ---- Drag reordering ----

struct RowsDrop {
    QList<qsizetype> order; // element i: the former row of the clock now at row i
    qsizetype target = 0;   // the new row of the first moved clock
    QList<int> selection;   // the rows selected afterwards, ascending
};

// Moves `dragged` (ascending rows of a table of `count` rows) above row `target`
// (0..count). When the first dragged row is selected the moved rows end selected;
// otherwise the selected clocks stay selected where they now are.
RowsDrop dropRows(qsizetype count, const QList<int>& dragged, qsizetype target,
                  const QList<int>& selected);

// The rows where the clocks of `rows` are after a reordering (`order` as above), ascending.
QList<int> rowsAfterReordering(const QList<int>& rows, const QList<qsizetype>& order);

// ---- The sort box ----

inline constexpr int kSortCriteria = 5; // name, UTC offset, longitude, longitude from here, label

// "SortClocksBy" and what its pop-ups list. The secondary pop-up holds every criterion but
// the primary while the secondary row shows, and all five while it is hidden.
struct SortBoxState {
    Array sortBy;              // one or two {"SortIndex", "Ascending"}
    QList<int> secondaryItems; // the criteria (tags) of the secondary pop-up, in order
    int secondaryTag = 0;      // the criterion its selected item stands for

    static SortBoxState fromSortBy(const Array& sortBy);
    bool hasSecondary() const { return sortBy.size() > 1; }
    int primary() const;
    bool primaryAscending() const;
    int secondary() const;
    bool secondaryAscending() const;
    int secondarySelectedItem() const { return int(secondaryItems.indexOf(secondaryTag)); }

    // Each answers whether "SortClocksBy" changed.
    bool setPrimary(int criterion);
    bool setPrimaryAscending(bool ascending);
    // With one criterion: adds the first other one with the primary's direction; with two:
    // removes the primary (the secondary becomes the only criterion).
    bool primaryPlusMinus();
    bool setSecondary(int criterion);
    bool setSecondaryAscending(bool ascending);
    bool removeSecondary();

private:
    void putBack(int criterion);
    void takeOut(int criterion);
};

// ---- Format pop-ups ----

// Where the user's formats start: after the system items and a separator.
inline constexpr int kTimeFormatsOffset = 2;
inline constexpr int kDateFormatsOffset = 5;

// A stored "TimeFormat" → the item of the time pop-up, and back.
int timeFormatItem(qint64 timeFormat, const DateAndTimeFormats* formats);
qint64 timeFormatValue(int item, const DateAndTimeFormats* formats);
// "DateFormat" → the item of a user format; none for 0 (the item tagged "DateStyle").
std::optional<int> dateFormatItem(qint64 dateFormat, const DateAndTimeFormats* formats);
// A user-format item → its "DateFormat" ("DateStyle" is then 1).
qint64 dateFormatValue(int item, const DateAndTimeFormats* formats);

// A stored format number (position + 1, 0 the system format) after the formats at
// `deleted` (positions, largest first) were removed.
qint64 renumberedFormatValue(qint64 value, const QList<qint64>& deleted);
// The numbers of an array, each once, largest first.
QList<qint64> descendingUnique(const Array& numbers);

} // namespace hrl
