/*
 * Shows an image and acts as a button. A left press starts tracking and selects the view, moves
 * during tracking keep the selection in step with the pointer, and the release ends both and fires
 * if it lands inside. Selection picks between two images prepared in setImage, so painting does no
 * tinting.
 */
#include "BigIconView.h"

#include "ImageExtensions.h"

#include <QMouseEvent>
#include <QPainter>

namespace hrl {

BigIconView::BigIconView(QWidget* parent) : QWidget(parent) {}

void BigIconView::setImage(const QImage& image) {
    m_image = image;
    m_selectedImage = tintedImageWithColor(image, QColor(0, 0, 0, 102), false);
    update();
}

void BigIconView::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void BigIconView::paintEvent(QPaintEvent*) {
    const QImage& shown = m_selected ? m_selectedImage : m_image;
    if (shown.isNull())
        return;
    // Centred, scaled down proportionally when it does not fit, never scaled up.
    QSizeF size = QSizeF(shown.size()) / shown.devicePixelRatio();
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, shown);
}

void BigIconView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    setSelected(true);
}

void BigIconView::mouseMoveEvent(QMouseEvent* event) {
    if (m_tracking)
        setSelected(rect().contains(event->position().toPoint()));
}

void BigIconView::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press on this view; other buttons leave the tracking as
    // it is.
    if (!m_tracking || event->button() != Qt::LeftButton)
        return;
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    // The darkened look is dropped before the action runs, so the view is already back to normal
    // during it.
    setSelected(false);
    if (inside) {
        if (m_action)
            m_action();
        Q_EMIT actionSent();
    }
}

} // namespace hrl
