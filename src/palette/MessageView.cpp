/*
 * Draws a short text on a translucent rounded pane whose size is worked out from the text.
 * setMessage stores the text, measures it with the font and flags that painting uses, and resizes
 * the view; the window stretches the view to its own size and takes its opaque shape from the
 * outline that is painted. The window is not resized here when the text changes, so the caller
 * must fit it to the view afterwards.
 */
#include "MessageView.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace hrl {

namespace {
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextDontClip;
} // namespace

MessageView::MessageView(const QStringList& hotKeys, QWidget* parent)
    : QWidget(parent), m_hotKeys(hotKeys) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(0, 0);
}

QFont MessageView::textFont() const {
    QFont font = QWidget::font();
    font.setPixelSize(16);
    font.setBold(true);
    return font;
}

QSizeF MessageView::textSize() const {
    if (m_message.isEmpty())
        return {0, 0};
    return QFontMetricsF(textFont()).boundingRect(QRectF(), kTextFlags, m_message).size();
}

void MessageView::setMessage(const QString& message) {
    m_message = message;
    const QSizeF s = textSize();
    // The margins are 20 at each side and 12 above and below, and rounding up keeps fractions from
    // being cut off: a text of 100.3 by 19 gives 141 by 43, an empty one 40 by 24.
    resize(int(std::ceil(s.width() + 40)), int(std::ceil(s.height() + 24)));
    update();
}

QPainterPath MessageView::outline() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    return path;
}

void MessageView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(event->rect(), Qt::transparent);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline(), PopupWindow::fill(0.08, 0.08, 0.08, 0.3));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QSizeF s = textSize();
    const QRectF box(QPointF((width() - s.width() - 10) / 2, (height() - s.height()) / 2),
                     QSizeF(s.width() + 10, s.height()));
    p.setFont(textFont());
    // A soft black shadow one point below the text.
    p.setPen(QColor(0, 0, 0, 160));
    // The shadow goes first, so that the white text painted next lies over it.
    p.drawText(box.translated(0, 1), kTextFlags, m_message);
    p.setPen(Qt::white);
    p.drawText(box, kTextFlags, m_message);
}

MessageWindow::MessageWindow(const QStringList& hotKeys)
    : PopupWindow(Rect{}), m_view(new MessageView(hotKeys, this)) {}

QRegion MessageWindow::opaqueShape() const {
    return QRegion(m_view->outline().toFillPolygon().toPolygon());
}

void MessageWindow::resizeEvent(QResizeEvent* event) {
    m_view->resize(size());
    PopupWindow::resizeEvent(event);
}

} // namespace hrl
