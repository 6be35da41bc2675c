/*
 * Fits a header title into its section and has the view's style draw it as an ordinary header
 * label. drawInteriorWithFrame asks truncatedTitle for the text and passes it to
 * drawPlainInterior, which subclasses can also call with a text of their own.
 */
#include "controls/tables/TruncatedTableHeaderCell.h"

#include "controls/text/StringExtensions.h"
#include "controls/text/TextLines.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace hrl {

namespace {

constexpr double kTitleInsets = 6;
constexpr double kSortIndicatorWidth = 10;

// A section counts as sorted only while the indicator is shown, since otherwise no room has to be
// kept for it.
bool isSortedSection(const QHeaderView& view, int logicalIndex) {
    return view.isSortIndicatorShown() && view.sortIndicatorSection() == logicalIndex;
}

} // namespace

QString endTruncatedTitle(const QString& title, const QFont& font, double maximumWidth) {
    return endTruncatedStringWithEllipses(
        title, QStringLiteral("..."), [&font](const QString& s) { return measureText(s, font).width(); },
        maximumWidth);
}

QString TruncatedTableHeaderCell::truncatedTitle(double width, bool sorted) const {
    // A 100 wide section leaves 94 for the title, or 84 when it is sorted.
    const double available = width - kTitleInsets - (sorted ? kSortIndicatorWidth : 0);
    if (measureText(title(), font()).width() <= available)
        return title();
    return endTruncatedTitle(title(), font(), available);
}

void TruncatedTableHeaderCell::drawPlainInterior(QPainter& painter, const QRect& frame, const QHeaderView& view,
                                                 int logicalIndex, const QString& title) const {
    QStyleOptionHeader option;
    option.initFrom(&view);
    option.rect = frame;
    option.section = logicalIndex;
    option.text = title;
    option.textAlignment = alignment;
    option.icon = image;
    // initFrom took the view's metrics; the cell's font may differ, so both the option and the
    // painter are given the cell's.
    option.fontMetrics = QFontMetrics(font());
    painter.save();
    painter.setFont(font());
    view.style()->drawControl(QStyle::CE_HeaderLabel, &option, &painter, &view);
    painter.restore();
}

void TruncatedTableHeaderCell::drawInteriorWithFrame(QPainter& painter, const QRect& frame,
                                                     const QHeaderView& view, int logicalIndex) {
    drawPlainInterior(painter, frame, view, logicalIndex,
                      truncatedTitle(frame.width(), isSortedSection(view, logicalIndex)));
}

} // namespace hrl
