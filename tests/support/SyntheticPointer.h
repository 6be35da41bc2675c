#pragma once

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

namespace hrl::test {

// Presses, moves and releases the left button over a window at global Qt positions, as the
// pointer does (the cursor moves there too).
struct SyntheticPointer {
    QWidget& w;
    void send(QEvent::Type type, QPoint global, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers keys) {
        QCursor::setPos(global);
        const QPointF local = w.mapFromGlobal(global);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, QPointF(global), button, buttons, keys);
        QApplication::sendEvent(&w, &e);
    }
    void press(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, keys);
    }
    void drag(QPoint to) { send(QEvent::MouseMove, to, Qt::LeftButton, Qt::NoModifier); }
    void hover(QPoint to) { send(QEvent::MouseMove, to, Qt::NoButton, Qt::NoModifier); }
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::NoModifier); }
};

} // namespace hrl::test
