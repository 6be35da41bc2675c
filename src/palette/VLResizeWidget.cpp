/*
 * Turns a left-button drag on the grip into steps of window resizing. The press records the
 * pointer and tells the target to prepare, each move applies the difference since the last step
 * and reports it, and the release concludes. A window on the desktop level is raised for the
 * length of the drag and put back after the target has concluded.
 */
#include "VLResizeWidget.h"

#include "OverlayWindow.h"
#include "PaletteGeometry.h"
#include "ScreenAreas.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/geometry/ScreenGeometry.h"

#include <QCursor>
#include <QMouseEvent>

namespace hrl {

VLResizeWidget::VLResizeWidget(const QStringList& imageNames, bool verticalDisplay, QWidget* parent)
    : VLWidget(imageNames, ResizeGrip, verticalDisplay, parent) {}

bool VLResizeWidget::onDesktopLevel() const {
    return gPreferences && gPreferences->integerForKey(key::PaletteLevel) == 2;
}

void VLResizeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A desktop-level window floats while it is resized, so it stays in sight.
    if (onDesktopLevel())
        if (OverlayWindow* w = overlayWindow())
            w->setFloatingLevel();
    m_resizing = true;
    m_mouseLocation = designPoint(event->globalPosition().toPoint());
    if (m_target)
        m_target->prepareForResizePalette();
}

void VLResizeWidget::mouseMoveEvent(QMouseEvent*) {
    if (!m_resizing)
        return;
    QWidget* w = window();
    // The pointer is read in global coordinates because the grip moves along with the corner it
    // drags.
    const Point p = designPoint(QCursor::pos());
    const double dx = p.x - m_mouseLocation.x;
    // Positive dy means downwards: in y-up coordinates, going from 500 to 480 gives 20.
    const double dy = m_mouseLocation.y - p.y;
    // Differences are per step, so the position is renewed before the next move.
    m_mouseLocation = p;
    const QSize min = w->minimumSize(), max = w->maximumSize();
    setWindowFrame(*w,
                   resizedFrame(windowFrame(*w), Size{double(min.width()), double(min.height())},
                                Size{double(max.width()), double(max.height())}, dx, dy));
    if (m_target)
        m_target->resizePalette();
}

void VLResizeWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A release without a press that began here must not conclude a resize that was never
    // prepared.
    if (event->button() != Qt::LeftButton || !m_resizing)
        return;
    m_resizing = false;
    if (m_target)
        m_target->concludeResizePalette();
    if (onDesktopLevel())
        if (OverlayWindow* w = overlayWindow())
            w->setDesktopLevel();
}

} // namespace hrl
