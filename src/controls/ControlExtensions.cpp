/*
 * Resizes controls to their size hints and shifts them or a neighbour to make up for the change in
 * width. The shared helper returns the old width, from which both public functions work out the
 * shift.
 */
#include "ControlExtensions.h"

#include <QFontDatabase>
#include <QMenu>
#include <QWidget>

namespace hrl {

namespace {

constexpr int kSmallSystemFontSize = 11;

// Returns the width before sizing.
int sizeToFit(QWidget& control) {
    const QRect old = control.geometry();
    const QSize hint = control.sizeHint();
    // Qt's y grows downwards, so keeping the bottom edge means moving the top: y 10 and height 30
    // with a hint of 20 gives y 20.
    if (hint.isValid())
        control.setGeometry(old.x(), old.y() + old.height() - hint.height(), hint.width(),
                            hint.height());
    return old.width();
}

} // namespace

void sizeToFitAndAlignRight(QWidget& control) {
    const int oldWidth = sizeToFit(control);
    control.move(control.x() + oldWidth - control.width(), control.y());
}

void sizeToFitAndAdjustControl(QWidget& control, QWidget& neighbour) {
    // Positive when the control shrank. Growing from 80 to 100 gives -20: the neighbour starts 20
    // further right and is 20 narrower.
    const int d = sizeToFit(control) - control.width();
    if (d == 0)
        return;
    const QRect n = neighbour.geometry();
    neighbour.setGeometry(n.x() - d, n.y(), n.width() + d, n.height());
}

void useSmallFont(QMenu& menu) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(kSmallSystemFontSize);
    menu.setFont(font);
}

} // namespace hrl
