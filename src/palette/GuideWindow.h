#pragma once

#include "PopupWindow.h"

namespace hrl {

// A white guide line, one point wide.
class GuideView final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A guide along one of the palette's anchored edges, across its working area.
class GuideWindow final : public PopupWindow {
    Q_OBJECT
public:
    explicit GuideWindow(const Rect& frame);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    GuideView* m_view;
};

} // namespace hrl
