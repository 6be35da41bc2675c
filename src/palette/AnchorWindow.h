#pragma once

#include "PopupWindow.h"

namespace hrl {

// The quarter disc in the anchored corner: green, red while the anchor is locked.
class AnchorView final : public QWidget {
    Q_OBJECT
public:
    AnchorView(qint64 anchor, bool locked, QWidget* parent);
    qint64 anchor() const { return m_anchor; }
    bool locked() const { return m_locked; }
    void setAnchor(qint64 anchor);
    void setLocked(bool locked);
    // The disc in the view's own coordinates.
    QRect discRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_anchor;
    bool m_locked;
};

// The marker of the anchored corner of a working area. It pops each time it is shown or
// moves to another corner or screen.
class AnchorWindow final : public PopupWindow {
    Q_OBJECT
public:
    AnchorWindow(const Rect& screen, double radius, qint64 anchor, bool locked);

    Rect screenFrame() const { return m_screenFrame; }
    qint64 anchor() const { return m_anchor; }
    bool locked() const { return m_locked; }
    AnchorView* view() const { return m_view; }

    // Shows the marker, then pops.
    void orderFront();
    // To another working area or corner (popping), recoloured first.
    void setScreen(const Rect& screen, qint64 anchor, bool locked);
    void setAnchor(qint64 anchor);
    void setLocked(bool locked);
    Rect _anchorWindowFrame() const;

protected:
    QRegion opaqueShape() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveToAnchor();

    Rect m_screenFrame;
    double m_radius;
    qint64 m_anchor;
    bool m_locked;
    AnchorView* m_view;
};

} // namespace hrl
