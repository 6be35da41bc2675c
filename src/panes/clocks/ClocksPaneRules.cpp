/*
 * Works out what the user's actions in the Clocks pane mean, as plain values with no widget
 * involved. Check-box clicks and row drops return a description of the change and leave the inputs
 * untouched. The sort box keeps its state in SortBoxState, which fromSortBy builds first; its
 * setters edit the stored criteria and the secondary pop-up's list together, so the order of those
 * edits matters. The format functions translate between one-based stored numbers, where 0 means no
 * user format, and pop-up items.
 */
#include "panes/clocks/ClocksPaneRules.h"

#include "controls/ModifierFlags.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"

#include <algorithm>
#include <numeric>

namespace hrl {

// Any key other than the first two reads the menu bar flag, so an unknown key is not detected.
bool ClockVisibility::value(const QString& key) const {
    if (key == field::Visible)
        return visible;
    if (key == field::VisibleInDock)
        return dock;
    return menuBar;
}

CheckBoxClick checkBoxClick(const QList<ClockVisibility>& clocks, const QString& key, qsizetype row,
                            bool value, quint32 modifiers) {
    CheckBoxClick click;
    if (row < 0 || row >= clocks.size())
        return click;
    // Counted before the click, so the clicked clock is included if it is visible.
    const auto shown = std::count_if(clocks.begin(), clocks.end(),
                                     [](const ClockVisibility& c) { return c.visible; });
    auto change = [&click](qsizetype r, const QString& k, bool v) {
        click.changes << VisibilityChange{r, k, v};
        if (!click.changeAffects.contains(k))
            click.changeAffects << k;
    };
    const bool visibleColumn = key == field::Visible;
    if (modifiers & modifier::kControl) {
        for (const QString& k : {QString(field::Visible), QString(field::VisibleInDock),
                                 QString(field::VisibleInMenuBar)}) {
            if (clocks.at(row).value(k) == value)
                continue;
            // The row is known to be visible here, because equal values were skipped above; a
            // count of 1 therefore means this very clock. Its other two flags are still cleared.
            if (k == field::Visible && !value && shown <= 1)
                continue; // the last palette clock stays
            change(row, k, value);
        }
        // The palette follows only if the visible flag really changed; otherwise index stays -1
        // and the update None.
        if (click.changeAffects.contains(field::Visible)) {
            click.index = value ? row : -1;
            click.paletteUpdate = value ? PaletteUpdate::AddedShowed : PaletteUpdate::Hidden;
        }
        return click;
    }
    // Most window managers take Alt+click for moving windows: Shift+click does the same.
    if (modifiers & (modifier::kOption | modifier::kShift)) {
        // Clearing the visible column by a click on row 1 of three gives false, true, false. In
        // the other columns every clock takes the clicked value, so they can end up empty.
        for (qsizetype i = 0; i < clocks.size(); ++i) {
            // Hiding the palette column hides the others: the clicked clock stays.
            const bool v = visibleColumn && !value && i == row ? true : value;
            if (clocks.at(i).value(key) != v)
                change(i, key, v);
        }
        if (visibleColumn && !click.changes.isEmpty())
            click.paletteUpdate = value ? PaletteUpdate::ShowAll : PaletteUpdate::HideOthers;
        return click;
    }
    if (clocks.at(row).value(key) == value || (visibleColumn && !value && shown <= 1))
        return click;
    change(row, key, value);
    if (visibleColumn) {
        click.index = value ? row : -1;
        click.paletteUpdate = value ? PaletteUpdate::AddedShowed : PaletteUpdate::Hidden;
    }
    return click;
}

// The position of a former row within the order is its new row: order {1, 2, 0} takes rows {0, 1}
// to 2 and 0, returned as {0, 2}. Rows not in the order are dropped.
QList<int> rowsAfterReordering(const QList<int>& rows, const QList<qsizetype>& order) {
    QList<int> moved;
    for (int r : rows)
        if (const qsizetype p = order.indexOf(qsizetype(r)); p >= 0)
            moved << int(p);
    std::sort(moved.begin(), moved.end());
    return moved;
}

RowsDrop dropRows(qsizetype count, const QList<int>& dragged, qsizetype target,
                  const QList<int>& selected) {
    RowsDrop drop;
    drop.order.resize(count);
    std::iota(drop.order.begin(), drop.order.end(), qsizetype(0));
    qsizetype t = std::clamp(target, qsizetype(0), count);
    QList<qsizetype> moved;
    // Runs from the last row to the first so that a removal doesn't shift rows still to be taken
    // out; this relies on ascending, distinct rows. Each row removed above the target pulls it up
    // by one. With 5 rows, dragging {1, 3} to 4 lowers the target to 2 and gives {0, 2, 1, 3, 4}.
    for (auto it = dragged.crbegin(); it != dragged.crend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= drop.order.size())
            continue;
        moved.prepend(drop.order.at(row));
        drop.order.removeAt(row);
        if (row < t)
            --t;
    }
    for (qsizetype i = 0; i < moved.size(); ++i)
        drop.order.insert(t + i, moved.at(i));
    drop.target = t;
    if (!dragged.isEmpty() && selected.contains(dragged.first())) {
        for (qsizetype i = 0; i < moved.size(); ++i)
            drop.selection << int(t + i);
    } else {
        drop.selection = rowsAfterReordering(selected, drop.order);
    }
    return drop;
}

// ---- Sort box ----

namespace {

Dict criterion(int sortIndex, bool ascending) {
    return Dict{{field::SortIndex, qint64(sortIndex)}, {field::Ascending, ascending}};
}

int sortIndexOf(const Value& entry) {
    return int(entry.dict().value(field::SortIndex).integerValue());
}

// An entry without a direction counts as ascending.
bool ascendingOf(const Value& entry) {
    const Value a = entry.dict().value(field::Ascending);
    return a.isNull() || a.boolValue();
}

QList<int> allCriteria() {
    return {0, 1, 2, 3, 4};
}

} // namespace

SortBoxState SortBoxState::fromSortBy(const Array& sortBy) {
    SortBoxState s;
    // An empty setting becomes criterion 0 ascending, and entries after the second are dropped.
    s.sortBy = sortBy.isEmpty() ? Array{Value(criterion(0, true))} : sortBy.mid(0, 2);
    s.secondaryItems = allCriteria();
    if (s.hasSecondary()) {
        // Taking out the primary may move the tag, so the stored secondary is assigned afterwards.
        s.takeOut(s.primary());
        s.secondaryTag = s.secondary();
    }
    return s;
}

int SortBoxState::primary() const {
    return sortIndexOf(sortBy.value(0));
}
bool SortBoxState::primaryAscending() const {
    return ascendingOf(sortBy.value(0));
}
int SortBoxState::secondary() const {
    return hasSecondary() ? sortIndexOf(sortBy.at(1)) : -1;
}
bool SortBoxState::secondaryAscending() const {
    return hasSecondary() && ascendingOf(sortBy.at(1));
}

void SortBoxState::putBack(int c) {
    if (secondaryItems.contains(c))
        return;
    // Inserting at the lower bound keeps the list ascending, whatever order criteria leave and
    // return in.
    const auto at = std::lower_bound(secondaryItems.begin(), secondaryItems.end(), c);
    secondaryItems.insert(at, c);
}

// If the selected criterion is the one removed, the selection falls to the first remaining item.
void SortBoxState::takeOut(int c) {
    secondaryItems.removeAll(c);
    if (!secondaryItems.contains(secondaryTag) && !secondaryItems.isEmpty())
        secondaryTag = secondaryItems.first();
}

bool SortBoxState::setPrimary(int c) {
    if (c == primary() || c < 0 || c >= kSortCriteria)
        return false;
    if (hasSecondary()) {
        // The old primary must return before sortBy[0] is overwritten. Choosing the current
        // secondary doesn't swap the two: with primary 2 and secondary 3, choosing 3 leaves {0, 1,
        // 2, 4}, and the secondary becomes 0.
        putBack(primary());
        takeOut(c);
        sortBy[1] = criterion(secondaryTag, secondaryAscending());
    }
    sortBy[0] = criterion(c, primaryAscending());
    return true;
}

bool SortBoxState::setPrimaryAscending(bool ascending) {
    if (ascending == primaryAscending())
        return false;
    sortBy[0] = criterion(primary(), ascending);
    return true;
}

bool SortBoxState::primaryPlusMinus() {
    if (!hasSecondary()) {
        takeOut(primary());
        secondaryTag = secondaryItems.first();
        sortBy.append(criterion(secondaryTag, primaryAscending()));
        return true;
    }
    // Read before the removal, since primary() then answers the former secondary.
    const int removed = primary();
    sortBy.removeFirst();
    putBack(removed);
    return true;
}

bool SortBoxState::setSecondary(int c) {
    if (!hasSecondary() || c == secondary() || !secondaryItems.contains(c))
        return false;
    secondaryTag = c;
    sortBy[1] = criterion(c, secondaryAscending());
    return true;
}

bool SortBoxState::setSecondaryAscending(bool ascending) {
    if (!hasSecondary() || ascending == secondaryAscending())
        return false;
    sortBy[1] = criterion(secondary(), ascending);
    return true;
}

bool SortBoxState::removeSecondary() {
    if (!hasSecondary())
        return false;
    sortBy.removeLast();
    // The primary was the only criterion held out, so the hidden list is complete again.
    putBack(primary());
    return true;
}

// ---- Format pop-ups ----

int timeFormatItem(qint64 timeFormat, const DateAndTimeFormats* formats) {
    if (timeFormat <= 0 || !formats)
        return 0;
    // Stored numbers are one-based, the lookup zero-based. A format found at sorted position 0 is
    // item 2; one not found falls back to item 0.
    const qsizetype s = formats->sortedFormatsIndexForPrefsIndex(timeFormat - 1);
    return s < 0 ? 0 : int(s) + kTimeFormatsOffset;
}

qint64 timeFormatValue(int item, const DateAndTimeFormats* formats) {
    if (item < kTimeFormatsOffset || !formats)
        return 0;
    const qsizetype p = formats->prefsIndexForSortedFormatsIndex(item - kTimeFormatsOffset);
    return p < 0 ? 0 : p + 1;
}

// Unlike the time version, a failed lookup gives no item, leaving the choice to the caller.
std::optional<int> dateFormatItem(qint64 dateFormat, const DateAndTimeFormats* formats) {
    if (dateFormat <= 0 || !formats)
        return std::nullopt;
    const qsizetype s = formats->sortedFormatsIndexForPrefsIndex(dateFormat - 1);
    if (s < 0)
        return std::nullopt;
    return int(s) + kDateFormatsOffset;
}

qint64 dateFormatValue(int item, const DateAndTimeFormats* formats) {
    if (item < kDateFormatsOffset || !formats)
        return 0;
    const qsizetype p = formats->prefsIndexForSortedFormatsIndex(item - kDateFormatsOffset);
    return p < 0 ? 0 : p + 1;
}

qint64 renumberedFormatValue(qint64 value, const QList<qint64>& deleted) {
    // Largest first matters: value 5 with {3, 1} deleted goes to 4, then 3. In the order {1, 3} it
    // would reach 4 and then be mistaken for the deleted format. Once 0, the value stays 0.
    for (qint64 d : deleted) {
        if (value == d + 1)
            value = 0;
        else if (value > d + 1)
            --value;
    }
    return value;
}

QList<qint64> descendingUnique(const Array& numbers) {
    QList<qint64> list;
    for (const Value& v : numbers)
        if (v.isNumber())
            list << v.integerValue();
    // Sorting first brings duplicates together for unique; a repeated position would make
    // renumberedFormatValue shift a number twice.
    std::sort(list.begin(), list.end(), std::greater<>());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

} // namespace hrl
