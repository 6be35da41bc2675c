#pragma once

#include <QColor>
#include <QImage>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

namespace hrl {

// The grid's cell: it fills its whole rectangle with the time-of-day colour it is given
// (darkened while its row or column is selected, never the system's selection colour),
// keeps a strip on each side for the DST indicator, draws the indicator in the right one,
// and strikes the text through for a slot that has begun. Its owner sets the properties
// before each cell is drawn.
class MeetingPlannerCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The indicator strips: the 12 x 12 image and 3 points of margin.
    static constexpr int kIndicatorSize = 12;
    static constexpr int kStripWidth = kIndicatorSize + 3;

    explicit MeetingPlannerCell(QObject* parent = nullptr);

    bool showDST = false;
    bool hasDST = false;
    bool isPastDate = false;
    std::optional<QColor> meetingPlannerBackgroundColor;
    std::optional<QColor> meetingPlannerTextColor;

    // Called before each cell is drawn with the cell reset and its index.
    using Configure = std::function<void(MeetingPlannerCell&, const QModelIndex&)>;
    void setConfigure(Configure configure) { m_configure = std::move(configure); }

    static const QImage& DSTIndicator();
    static const QImage& noDSTIndicator();
    // The highlight fill of a selected cell that has no colour.
    static QColor highlightColor();

    // The rectangle of the indicator in a cell's frame; empty without showDST.
    QRect imageFrameForCellFrame(const QRect& frame) const;
    // What is left of the frame for the text.
    QRect textFrameForCellFrame(const QRect& frame) const;

    // Draws the cell in `frame`: `highlighted` while its row or column is selected,
    // `focused` while the grid is the focus of the active window.
    void drawWithFrame(QPainter& painter, const QRect& frame, const QString& text, const QFont& font,
                       bool highlighted, bool focused) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void reset();
    Configure m_configure;
};

} // namespace hrl
