/*
 * Turns the service button into a pop-up button by swapping only its cell. The inherited
 * drawWithFrame calls the overrides here for bezel and image offset, while the pressed fill and
 * focus ring stay as in the base. The arrow is part of the bezel, so the image is painted after
 * it.
 */
#include "controls/services-bar/VLServicePopUpButton.h"

#include "controls/IntegralRectInView.h"
#include "controls/services-bar/VLServicesBarAppearance.h"

#include <QPainter>

namespace hrl {

namespace {

// Copies of an icon share its cache key; the name also matches an equal icon created separately.
// Empty names are ruled out, or any two unnamed icons would match.
bool isActionTemplate(const QIcon& icon) {
    const QIcon& action = VLServicesBarAppearance::actionTemplate();
    return icon.cacheKey() == action.cacheKey() ||
           (!icon.name().isEmpty() && icon.name() == action.name());
}

} // namespace

void VLServicePopUpButtonCell::drawBezel(QPainter& painter, const QRectF& frame,
                                         const VLServiceButton& control) const {
    VLServiceButtonCell::drawBezel(painter, frame, control);
    _drawArrowWithFrame(painter, frame, control, 1);
}

// The action image sits 2 left of centre and others 1; a left edge takes one off, giving 1 and 0.
QPointF VLServicePopUpButtonCell::imageOffset(const VLServiceButton& control) const {
    const double shift = isActionTemplate(control.icon()) ? -2 : -1;
    return QPointF(control.drawLeftEdge() ? shift + 1 : shift, 0);
}

// In a 27 × 24 frame with `u` = 1 the arrow spans x 19 to 24 and y 18 to 21.
void VLServicePopUpButtonCell::_drawArrowWithFrame(QPainter& painter, const QRectF& frame,
                                                   const VLServiceButton& control, double u) const {
    // 8 units left of the right edge and 3 above the bottom, 5 × 3.
    const QRectF arrow(frame.right() - 8 * u, frame.bottom() - 6 * u, 5 * u, 3 * u);
    const QRect r = IntegralRectInView(control, nullptr, arrow).toRect();
    const QIcon& image = control.isEnabled() ? VLServicesBarAppearance::arrowDown()
                                             : VLServicesBarAppearance::arrowDownDisabled();
    image.paint(&painter, r);
}

VLServicePopUpButton::VLServicePopUpButton(QWidget* parent) : VLServiceButton(parent) {}

const VLServiceButtonCell& VLServicePopUpButton::cell() const {
    static const VLServicePopUpButtonCell c;
    return c;
}

} // namespace hrl
