/*
 * Paints a grid cell in layers: background, DST indicator, centred text, strike line. The table
 * draws its cells through this one delegate object, so paint clears the properties, lets the
 * owner's callback fill them for the index, and passes them with the selection and focus state to
 * drawWithFrame. The frame helpers split the rectangle, so the text keeps clear of the indicator
 * and stays centred.
 */
#include "panes/meeting-planner/MeetingPlannerCell.h"

#include "panes/meeting-planner/MeetingPlannerTableView.h"

#include "controls/SafeColors.h"
#include "platform/bundles/Bundle.h"

#include <QPainter>

namespace hrl {

namespace {

QImage indicator(const QString& name) {
    QImage image(Bundle::mainBundle().pathForResource(name, QStringLiteral("png")));
    if (image.isNull()) {
        image = QImage(MeetingPlannerCell::kIndicatorSize, MeetingPlannerCell::kIndicatorSize,
                       QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
    // The aspect ratio is ignored so that the image fills the square that imageFrameForCellFrame
    // reserves.
    return image.scaled(MeetingPlannerCell::kIndicatorSize, MeetingPlannerCell::kIndicatorSize,
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

MeetingPlannerCell::MeetingPlannerCell(QObject* parent) : QStyledItemDelegate(parent) {}

const QImage& MeetingPlannerCell::DSTIndicator() {
    // The image is loaded at the first call and kept, so drawing doesn't read the file again.
    static const QImage image = indicator(QStringLiteral("DST_menu"));
    return image;
}

const QImage& MeetingPlannerCell::noDSTIndicator() {
    static const QImage image = indicator(QStringLiteral("noDST_menu"));
    return image;
}

QColor MeetingPlannerCell::highlightColor() { return QColor::fromRgbF(0.29f, 0.27f, 0.42f, 1.f); }

void MeetingPlannerCell::reset() {
    showDST = hasDST = isPastDate = false;
    meetingPlannerBackgroundColor.reset();
    meetingPlannerTextColor.reset();
}

QRect MeetingPlannerCell::imageFrameForCellFrame(const QRect& frame) const {
    if (!showDST)
        return {};
    // A 100 x 20 frame at the origin puts the image at x = 100 - 3 - 12 = 85 and y = (20 - 12 + 1)
    // / 2 = 4.
    return QRect(frame.x() + frame.width() - 3 - kIndicatorSize,
                 frame.y() + (frame.height() - kIndicatorSize + 1) / 2, kIndicatorSize, kIndicatorSize);
}

QRect MeetingPlannerCell::textFrameForCellFrame(const QRect& frame) const {
    // Both sides lose a strip, though the indicator needs just the right one, to keep the text
    // centred: 100 wide leaves 70, starting at 15.
    return showDST ? frame.adjusted(kStripWidth, 0, -kStripWidth, 0) : frame;
}

void MeetingPlannerCell::drawWithFrame(QPainter& painter, const QRect& frame, const QString& text, const QFont& font,
                                       bool highlighted, bool focused) const {
    painter.save();
    // A given colour is darkened for the highlight, so the time of day still shows; the fixed fill
    // serves cells without one.
    if (meetingPlannerBackgroundColor)
        painter.fillRect(frame, highlighted ? safeColorWithShadowLevel(*meetingPlannerBackgroundColor, 0.2, true).color()
                                            : *meetingPlannerBackgroundColor);
    else if (highlighted)
        painter.fillRect(frame, highlightColor());
    if (showDST)
        painter.drawImage(imageFrameForCellFrame(frame), hasDST ? DSTIndicator() : noDSTIndicator());

    const QRect textFrame = textFrameForCellFrame(frame);
    painter.setFont(font);
    painter.setPen(meetingPlannerTextColor.value_or(QColor(Qt::black)));
    const QFontMetrics metrics(font);
    // The text is elided first, so the bounds and the strike line match what is really drawn.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textFrame.width());
    QRect bounds;
    painter.drawText(textFrame, Qt::AlignCenter | Qt::TextSingleLine, shown, &bounds);
    if (isPastDate && !shown.isEmpty()) {
        // The strike line in a colour of its own: light on the focused selection, else dark.
        const QColor strike = highlighted && focused ? QColor::fromRgbF(1.f, 1.f, 1.f, 0.75f)
                                                     : QColor::fromRgbF(0.15f, 0.15f, 0.15f, 0.5f);
        // strikeOutPos counts upwards from the baseline, which lies one ascent below the top of
        // the drawn text.
        const int baseline = bounds.y() + metrics.ascent();
        const int y = baseline - metrics.strikeOutPos();
        painter.setPen(QPen(strike, std::max(1, metrics.lineWidth())));
        painter.drawLine(bounds.left(), y, bounds.right(), y);
    }
    painter.restore();
}

void MeetingPlannerCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The owner configures the one cell object for each cell it draws, as a cell of a
    // table is reused.
    auto& cell = const_cast<MeetingPlannerCell&>(*this);
    // Without the reset, a property the callback leaves alone would carry over from the cell drawn
    // before.
    cell.reset();
    if (m_configure)
        m_configure(cell, index);
    const auto* view = qobject_cast<const MeetingPlannerTableView*>(option.widget);
    // A selected column is kept by the table view, apart from the selection model, so both are
    // asked.
    const bool highlighted = (option.state & QStyle::State_Selected) ||
                             (view && view->selectedColumn() == index.column());
    const bool focused = view && view->hasFocus() && view->window()->isActiveWindow();
    drawWithFrame(*painter, option.rect, index.data(Qt::DisplayRole).toString(), option.font, highlighted, focused);
}

QSize MeetingPlannerCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Adds back the two strips that textFrameForCellFrame takes off, 30 in all.
    if (showDST)
        size.rwidth() += 2 * kStripWidth;
    return size;
}

} // namespace hrl
