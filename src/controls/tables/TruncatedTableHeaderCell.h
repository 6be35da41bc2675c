#pragma once

#include "controls/tables/CellExtensions.h"

#include <QRect>

class QHeaderView;
class QPainter;

namespace hrl {

// A header cell whose title is cut at its end with "..." when it does not fit, leaving room
// for the sort indicator of the sorted column.
class TruncatedTableHeaderCell : public VLCell {
public:
    explicit TruncatedTableHeaderCell(const QString& title) { setTitle(title); }

    // Draws the title (the section's background is the header's) in `frame`.
    virtual void drawInteriorWithFrame(QPainter& painter, const QRect& frame, const QHeaderView& view,
                                       int logicalIndex);
    // The title as drawn in a section `width` wide, sorted or not.
    QString truncatedTitle(double width, bool sorted) const;

protected:
    // The title as the header draws any label, unshortened.
    void drawPlainInterior(QPainter& painter, const QRect& frame, const QHeaderView& view, int logicalIndex,
                           const QString& title) const;
};

// The title shortened at its end with "..." to `maximumWidth` in `font`.
QString endTruncatedTitle(const QString& title, const QFont& font, double maximumWidth);

} // namespace hrl
