#include "controls/tables/VLFocusDrawer.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace hrl {

VLFocusDrawer::VLFocusDrawer(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

VLFocusDrawer::~VLFocusDrawer() {
    // The tables inside tell their drawer when they go: they go while it is still one, not
    // from QWidget's destructor, when only a QWidget is left of it.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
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
    option.initFrom(this);
    option.rect = rect();
    // Styles draw the ring only for focus that the keyboard can move.
    option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

} // namespace hrl
