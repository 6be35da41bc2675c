/*
 * Builds the row of text cells for a date, a time of day or Internet-time beats, and finds the
 * editable cells in such a row. Each builder takes format pieces and ready-made texts by value or
 * const reference and returns a fresh layout, so no state is shared between calls. Fixed texts and
 * element texts go into one array, and the element indexes tell the control which cell means what.
 * The two search methods then walk only the cells in use, judging by the editable flag.
 */
#include "controls/date-time/VLDateTimeCells.h"

namespace hrl {

// The two directions fail differently: with nothing editable the forward search gives cellInUse,
// one past the row, while the backward one gives -1. Callers must not index `cells` with either
// result unchecked.
int DateTimeCellLayout::defaultEditingCell(bool backwards) const {
    if (backwards) {
        for (int i = cellInUse - 1; i >= 0; --i)
            if (cells[size_t(i)].editable)
                return i;
        return -1;
    }
    for (int i = 0; i < cellInUse; ++i)
        if (cells[size_t(i)].editable)
            return i;
    return cellInUse;
}

// The search starts beside `cell` and does not wrap, so -1 tells the caller that the end of the
// row is reached.
int DateTimeCellLayout::nextEditableCell(int cell, bool backwards) const {
    const int step = backwards ? -1 : 1;
    for (int i = cell + step; i >= 0 && i < cellInUse; i += step)
        if (cells[size_t(i)].editable)
            return i;
    return -1;
}

namespace {

void put(DateTimeCellLayout& layout, int cell, const QString& text, bool editable) {
    layout.cells[size_t(cell)] = DateTimeCell{text, editable};
}

} // namespace

DateTimeCellLayout dateCellLayout(const DatePieces& pieces, const DateCellTexts& texts) {
    DateTimeCellLayout layout;
    layout.cellInUse = 7;
    // Elements sit at odd cells, at 2 * position + 1: in the order "DMY" the day takes cell 1, the
    // month 3 and the year 5. An element absent from the order gives -1.
    auto cellOf = [&](QChar element) {
        const qsizetype position = pieces.dateOrder.indexOf(element);
        return position < 0 ? -1 : int(2 * position + 1);
    };
    layout.yearCell = cellOf(u'Y');
    layout.monthCell = cellOf(u'M');
    layout.dayCell = cellOf(u'D');
    const QStringList fixed =
        pieces.modernDateStrings && pieces.modernDateStrings->size() >= 4
            ? *pieces.modernDateStrings
            : QStringList{QString(), pieces.dateSeparator, pieces.dateSeparator, QString()};
    for (int i = 0; i < 4; ++i)
        put(layout, 2 * i, fixed[i], false);
    for (int cell : {1, 3, 5})
        put(layout, cell, QString(), true);
    if (layout.yearCell > 0)
        put(layout, layout.yearCell, texts.year, true);
    if (layout.monthCell > 0)
        put(layout, layout.monthCell, texts.month, true);
    if (layout.dayCell > 0)
        put(layout, layout.dayCell, texts.day, true);
    return layout;
}

DateTimeCellLayout beatsCellLayout(int beats) {
    DateTimeCellLayout layout;
    layout.cellInUse = 2;
    put(layout, 0, QStringLiteral("@"), false);
    // Padded with zeros to three digits, so 7 shows as "007".
    put(layout, 1, QStringLiteral("%1").arg(beats, 3, 10, QLatin1Char('0')), true);
    return layout;
}

DateTimeCellLayout timeCellLayout(const TimePieces& pieces, bool is12HoursClock,
                                  const TimeCellTexts& texts) {
    DateTimeCellLayout layout;
    const bool appends = pieces.formatAppendsAMPMStrings;
    const QStringList* modern = pieces.modernTimeStrings && pieces.modernTimeStrings->size() >= 5
                                    ? &*pieces.modernTimeStrings
                                    : nullptr;
    // With five modern texts the elements sit between fixed texts in cells 0, 2, 4 and 6;
    // otherwise four cells hold the elements and one separator.
    if (modern) {
        layout.cellInUse = 7;
        layout.hourCell = appends ? 1 : 3;
        layout.minuteCell = appends ? 3 : 5;
        layout.ampmCell = appends ? 5 : 1;
        // The texts around hour, minute and marker; the one next to the seconds is left out.
        const std::array<int, 4> shown =
            appends ? std::array<int, 4>{0, 1, 3, 4} : std::array<int, 4>{0, 1, 2, 4};
        for (int i = 0; i < 4; ++i)
            put(layout, 2 * i, (*modern)[shown[size_t(i)]], false);
    } else {
        layout.cellInUse = 4;
        layout.hourCell = appends ? 0 : 1;
        layout.minuteCell = appends ? 2 : 3;
        layout.ampmCell = appends ? 3 : 0;
        put(layout, appends ? 1 : 2, pieces.timeSeparator, false);
    }
    put(layout, layout.hourCell, texts.hour, true);
    put(layout, layout.minuteCell, texts.minute, true);
    const bool showsAMPM = pieces.formatDisplaysAMPMStrings;
    put(layout, layout.ampmCell, showsAMPM ? (texts.isPM ? texts.pm : texts.am) : QString(),
        showsAMPM && is12HoursClock);
    return layout;
}

} // namespace hrl
