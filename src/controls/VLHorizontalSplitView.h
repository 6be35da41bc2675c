#pragma once

#include <QPointer>
#include <QWidget>

namespace hrl {

// Shares every change of its height between a top and a bottom view, half each; an odd
// point goes to the view that has been given less so far, so both grow alike.
class VLHorizontalSplitView : public QWidget {
    Q_OBJECT
public:
    explicit VLHorizontalSplitView(QWidget* parent = nullptr) : QWidget(parent) {}

    void setTopView(QWidget* view) { m_topView = view; }
    void setBottomView(QWidget* view) { m_bottomView = view; }
    QWidget* topView() const { return m_topView; }
    QWidget* bottomView() const { return m_bottomView; }
    // The heights given to each view so far (both 0 once loaded).
    double topViewDelta() const { return m_topViewDelta; }
    double bottomViewDelta() const { return m_bottomViewDelta; }
    void awakeFromNib() { m_topViewDelta = m_bottomViewDelta = 0; }

    void resizeSubviewsWithOldSize(const QSize& oldSize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_topView, m_bottomView;
    double m_topViewDelta = 0, m_bottomViewDelta = 0;
};

} // namespace hrl
