/*
 * Answers with the installed source's position when there is one, else the real cursor's, asking
 * afresh on each call.
 */
#include "platform/geometry/Pointer.h"

#include <QCursor>

namespace hrl {

namespace {
std::function<QPoint()>& installed() {
    static std::function<QPoint()> source;
    return source;
}
} // namespace

QPoint pointerPosition() {
    return installed() ? installed()() : QCursor::pos();
}

void setPointerPositionSource(std::function<QPoint()> source) {
    installed() = std::move(source);
}

} // namespace hrl
