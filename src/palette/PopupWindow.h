#pragma once

#include "platform/geometry/Geometry.h"

#include <QWidget>

namespace hrl {

// A window of the palette's drag that shows and takes nothing: above every other window,
// outside the window manager's care, never focused, clicked or listed. Without a compositor
// it keeps only the shape its subclass gives and draws opaque colours.
class PopupWindow : public QWidget {
    Q_OBJECT
public:
    explicit PopupWindow(const Rect& frame);

    // In the y-up system.
    Rect frame() const;
    void setFrame(const Rect& frame);
    void orderOut() { hide(); }

    // No compositor is running: the window can only be opaque.
    static bool opaqueFills();
    // The colour at `alpha`, or without a compositor the opaque colour it gives over grey.
    static QColor fill(double r, double g, double b, double alpha);

protected:
    // The part of the window (its own coordinates) that is kept without a compositor; an
    // empty region keeps all of it.
    virtual QRegion opaqueShape() const { return {}; }
    void applyShape();
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace hrl
