#pragma once

#include "model/FormatPieces.h"

#include <QString>
#include <array>

namespace hrl {

// The row of text cells of the date and time entry control: which cell holds which element,
// what every cell shows and which cells take editing.
struct DateTimeCell {
    QString text;
    bool editable = false;
};

struct DateTimeCellLayout {
    static constexpr int kCellCount = 8;

    std::array<DateTimeCell, kCellCount> cells;
    int cellInUse = 0;
    // The cell of each element; -1 when the layout has none.
    int yearCell = -1, monthCell = -1, dayCell = -1;
    int hourCell = -1, minuteCell = -1, ampmCell = -1;

    bool isEditable(int cell) const {
        return cell >= 0 && cell < cellInUse && cells[size_t(cell)].editable;
    }
    // The first (or, backwards, the last) editable cell. Forwards without one: the cell
    // count (0 when no cell is in use); backwards without one: -1.
    int defaultEditingCell(bool backwards) const;
    // The next editable cell after (or before) `cell`; -1 when there is none.
    int nextEditableCell(int cell, bool backwards) const;
};

// The element texts as the general formatter shows them.
struct DateCellTexts {
    QString year, month, day;
};

struct TimeCellTexts {
    QString hour, minute;
    QString am, pm;
    bool isPM = false; // the hour is above 11
};

// A date: the elements take cells 1, 3 and 5 in the order of the pieces' date order; the
// cells around them hold the four modern texts, or "", the separator twice and "".
DateTimeCellLayout dateCellLayout(const DatePieces& pieces, const DateCellTexts& texts);

// Internet time: "@" and the three digits of the beats.
DateTimeCellLayout beatsCellLayout(int beats);

// A time of hours and minutes (never seconds) in the pieces' order. `is12HoursClock`
// decides, with whether the pattern shows AM/PM at all, whether the AM/PM cell takes
// editing; it shows nothing when the pattern has no AM/PM.
DateTimeCellLayout timeCellLayout(const TimePieces& pieces, bool is12HoursClock,
                                  const TimeCellTexts& texts);

} // namespace hrl
