#pragma once

#include "VLWidget.h"

namespace hrl {

// What the resize grip asks of the window it resizes.
class PaletteResizing {
public:
    virtual ~PaletteResizing() = default;
    virtual void prepareForResizePalette() = 0;
    virtual void resizePalette() = 0; // after each step
    virtual void concludeResizePalette() = 0;
};

// The grip in the bottom-right corner: dragging it resizes the window within its minimum
// and maximum sizes while the window's top-left corner stays put.
class VLResizeWidget final : public VLWidget {
    Q_OBJECT
public:
    VLResizeWidget(const QStringList& imageNames, bool verticalDisplay, QWidget* parent = nullptr);
    void setTarget(PaletteResizing* target) { m_target = target; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool onDesktopLevel() const;

    PaletteResizing* m_target = nullptr;
    Point m_mouseLocation;
    bool m_resizing = false;
};

} // namespace hrl
