/*
 * Draws a focus ring that follows a flag instead of Qt's own focus, which the constructor turns
 * off. becomeFirstResponder and resignFirstResponder set the flag and ask for a repaint, and
 * paintEvent shows the ring while the window is active too.
 */
#include "controls/VLFocusDrawer.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace hrl {

VLFocusDrawer::VLFocusDrawer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

bool VLFocusDrawer::becomeFirstResponder() {
    m_iAmFirstResponder = true;
    update();
    return true;
}

bool VLFocusDrawer::resignFirstResponder() {
    m_iAmFirstResponder = false;
    update();
    return true;
}

bool VLFocusDrawer::showsFocusRing() const {
    return m_iAmFirstResponder && isActiveWindow();
}

void VLFocusDrawer::paintEvent(QPaintEvent*) {
    if (!showsFocusRing())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    // initFrom copies the state of this widget, so the focus flags have to be added after it.
    option.initFrom(this);
    option.rect = rect();
    // Styles draw the ring only for focus that the keyboard can move.
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace hrl
