#pragma once

class QPainter;
class QPoint;
class QRect;

namespace hrl {

// A parent whose children paint what shows through them themselves. Qt then repaints such
// a child alone, leaving the parent out (a palette's faces, each second): the child tells Qt
// it is opaque and paints the parent's picture under itself first.
class BackdropPainter {
public:
    // Paints the parent's own picture over `area` of a child placed at `origin`, in the
    // child's coordinates, replacing what the painter's device held there.
    virtual void paintBackdrop(QPainter& painter, const QRect& area, QPoint origin) const = 0;

protected:
    ~BackdropPainter() = default;
};

} // namespace hrl
