#pragma once

#include "controls/tables/TruncatedTableHeaderCell.h"

#include <QHeaderView>
#include <map>
#include <memory>

class QMenu;

namespace hrl {

class PopupTableHeaderCell;

// The header of a locations table: it draws each section through its own header cell, tells
// the cells whether the mouse is over the header, and opens a column's toggle menu on a
// click in its plate. Its table is its parent, as a ColumnToggleTable.
class PopupTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit PopupTableHeaderView(QWidget* parent = nullptr);
    ~PopupTableHeaderView() override;

    // The cell that draws a section (one per section; none: the header's own drawing).
    void setHeaderCell(int logicalIndex, std::unique_ptr<TruncatedTableHeaderCell> cell);
    TruncatedTableHeaderCell* headerCell(int logicalIndex) const;

    // Follows the mouse over the header while on (the table switches it with column toggling).
    void setColumnToggleTracking(bool track);
    bool hasTrackingRect() const { return m_hasTrackingRect; }

    // Re-checks where the mouse is; the toolbar's show and hide notices come here, as
    // showing or hiding a toolbar moves the header without moving the mouse.
    void _updateTrackingRect();
    void _setMouseOver(bool over);

protected:
    // Opens the menu below the rectangle and returns when it closes.
    virtual void popUpMenu(QMenu& menu, const QRect& below);

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A header that moves or changes size under a still mouse re-checks it.
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool tableAllowsColumnToggle() const;
    bool mouseIsInside() const;
    void installTracking();

    std::map<int, std::unique_ptr<TruncatedTableHeaderCell>> m_cells;
    bool m_hasTrackingRect = false;
};

} // namespace hrl
