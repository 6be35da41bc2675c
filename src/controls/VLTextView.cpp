/*
 * Handles links in a text by hand and ignores the mouse events it does not use, so that they reach
 * the parent instead of QTextEdit's own handlers.
 */
#include "VLTextView.h"

#include "platform/desktop/Opener.h"

#include <QMouseEvent>

namespace hrl {

VLTextView::VLTextView(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Without tracking, Qt reports moves only while a button is held, and the pointer would not
    // change over a link.
    viewport()->setMouseTracking(true);
}

void VLTextView::mouseMoveEvent(QMouseEvent* event) {
    if (anchorAt(event->position().toPoint()).isEmpty())
        viewport()->unsetCursor();
    else
        viewport()->setCursor(Qt::PointingHandCursor);
    event->ignore();
}

void VLTextView::mousePressEvent(QMouseEvent* event) {
    const QString link = anchorAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !link.isEmpty()) {
        // The link opens on the press, not on the release.
        openURLString(link);
        event->accept();
        return;
    }
    event->ignore();
}

void VLTextView::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }

void VLTextView::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }

} // namespace hrl
