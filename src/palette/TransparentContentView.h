#pragma once

#include "controls/BackdropPainter.h"

#include <QWidget>

namespace hrl {

// (r, g, b) at `alpha`; `opaque` (no compositor): the opaque colour it gives over mid grey.
QColor translucentOrOverGrey(double r, double g, double b, double alpha, bool opaque);

// The see-through content of the overlay window: a translucent white fill inside a two-line
// frame, drawn by replacing what was there so the desktop shows through. Without a
// compositor the same colours are drawn opaque over a mid grey. Faces placed on it paint
// that picture under themselves.
class TransparentContentView final : public QWidget, public BackdropPainter {
    Q_OBJECT
public:
    explicit TransparentContentView(QWidget* parent = nullptr);
    void setOpaqueBackdrop(bool opaque);
    bool opaqueBackdrop() const { return m_opaque; }
    // The colour of white `white` at `alpha`, as this view draws it.
    QColor shade(double white, double alpha) const;
    void paintBackdrop(QPainter& painter, const QRect& area, QPoint origin) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Paints `area` (painted over, the rest clipped away by the painter).
    void paintArea(QPainter& p, const QRect& area) const;

    bool m_opaque = false;
};

} // namespace hrl
