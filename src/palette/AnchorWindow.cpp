/*
 * Shows a half-transparent disc at a screen anchor, in a popup window of its own. The window works
 * out its frame from screen, radius and anchor, while its child view paints the disc and also
 * supplies the window's shape. A changed screen or anchor hides the window, moves it and shows it
 * again with a sound; a changed lock only repaints.
 */
#include "AnchorWindow.h"

#include "Anchoring.h"

#include "platform/desktop/Sounds.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace hrl {

AnchorView::AnchorView(qint64 anchor, bool locked, QWidget* parent)
    : QWidget(parent), m_anchor(anchor), m_locked(locked) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void AnchorView::setAnchor(qint64 anchor) {
    m_anchor = anchor;
    update();
}

void AnchorView::setLocked(bool locked) {
    m_locked = locked;
    update();
}

// The radius is the view's smaller side, so the disc can reach past the view. In a 100 by 100 view
// with the centre at (0, 0) y-up, cy becomes 100 and the square is (-100, 0, 200, 200), of which
// the view shows a quarter.
QRect AnchorView::discRect() const {
    const Rect bounds{{0, 0}, {double(width()), double(height())}};
    const Point c = anchoring::markerCentre(bounds, m_anchor);
    const int r = std::min(width(), height());
    // y-up centre to the view's rows.
    const int cx = int(std::lround(c.x)), cy = int(std::lround(height() - c.y));
    return {cx - r, cy - r, 2 * r, 2 * r};
}

void AnchorView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Source mode overwrites alpha too; blending transparent over the old disc would leave it in
    // place.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(event->rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_locked ? PopupWindow::fill(1, 0, 0, 0.5) : PopupWindow::fill(0, 1, 0, 0.5));
    p.drawEllipse(discRect());
}

AnchorWindow::AnchorWindow(const Rect& screen, double radius, qint64 anchor, bool locked)
    : PopupWindow(anchoring::anchorWindowFrame(screen, radius, anchor)), m_screenFrame(screen),
      m_radius(radius), m_anchor(anchor), m_locked(locked),
      m_view(new AnchorView(anchor, locked, this)) {
    m_view->setGeometry(rect());
    // Needs the view's geometry from the line above, since the disc is measured from it.
    applyShape();
}

Rect AnchorWindow::_anchorWindowFrame() const {
    return anchoring::anchorWindowFrame(m_screenFrame, m_radius, m_anchor);
}

void AnchorWindow::orderFront() {
    show();
    raise();
    soundPlayer().play(QStringLiteral("Pop"));
}

// The view and the frame change while the window is hidden, so the marker is not seen at the old
// place with the new anchor.
void AnchorWindow::moveToAnchor() {
    orderOut();
    m_view->setAnchor(m_anchor);
    setFrame(_anchorWindowFrame());
    orderFront();
}

void AnchorWindow::setScreen(const Rect& screen, qint64 anchor, bool locked) {
    // Comes before the early return, so a change of the lock alone still recolours the disc.
    setLocked(locked);
    if (screen == m_screenFrame && anchor == m_anchor)
        return;
    m_screenFrame = screen;
    m_anchor = anchor;
    moveToAnchor();
}

void AnchorWindow::setAnchor(qint64 anchor) {
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    moveToAnchor();
}

void AnchorWindow::setLocked(bool locked) {
    if (locked == m_locked)
        return;
    m_locked = locked;
    m_view->setLocked(locked);
}

QRegion AnchorWindow::opaqueShape() const {
    if (!m_view)
        return {};
    return QRegion(m_view->discRect(), QRegion::Ellipse);
}

void AnchorWindow::resizeEvent(QResizeEvent* event) {
    if (m_view)
        m_view->setGeometry(rect());
    PopupWindow::resizeEvent(event);
}

} // namespace hrl
