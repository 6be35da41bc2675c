#include "VLHorizontalSplitView.h"

#include <QResizeEvent>

namespace hrl {

void VLHorizontalSplitView::resizeEvent(QResizeEvent* event) {
    if (event->oldSize().isValid())
        resizeSubviewsWithOldSize(event->oldSize());
}

void VLHorizontalSplitView::resizeSubviewsWithOldSize(const QSize& oldSize) {
    const int dw = width() - oldSize.width();
    const int dh = height() - oldSize.height();
    const int a = dh / 2; // towards zero
    const int b = dh - a;
    const bool topAhead = m_topViewDelta > m_bottomViewDelta;
    const int topShare = topAhead ? a : b;
    const int bottomShare = topAhead ? b : a;
    // In the design's y-up frame the bottom view keeps its origin and the top view moves up
    // by the bottom view's growth; from the top, the top view stays and the bottom one moves
    // down by the top view's growth.
    if (m_topView) {
        const QRect r = m_topView->geometry();
        m_topView->setGeometry(r.x(), r.y(), r.width() + dw, r.height() + topShare);
        m_topViewDelta += topShare;
    }
    if (m_bottomView) {
        const QRect r = m_bottomView->geometry();
        m_bottomView->setGeometry(r.x(), r.y() + topShare, r.width() + dw, r.height() + bottomShare);
        m_bottomViewDelta += bottomShare;
    }
}

} // namespace hrl
