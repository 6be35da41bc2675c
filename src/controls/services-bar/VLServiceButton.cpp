/*
 * Sizes and paints the buttons of a services bar, and supplies the hairline and background helpers
 * that the bar paints with too. paintEvent hands the button to the cell returned by the virtual
 * cell(), so a subclass changes its look by returning another cell. Cells hold no state and read
 * everything from the control passed in. The size follows the parent: _setupFrame records whether
 * it is a services bar, then setFrameSize works out the height, on construction and again after
 * each change of parent.
 */
#include "controls/services-bar/VLServiceButton.h"

#include "controls/IntegralRectInView.h"
#include "controls/services-bar/VLServicesBar.h"
#include "controls/services-bar/VLServicesBarAppearance.h"
#include "model/OperatingSystem.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <cmath>
#include <typeinfo>

namespace hrl {

namespace {

// One unit of the window's coordinates in the button's: widgets are never scaled against
// their window, so hairlines are one logical pixel (two device pixels at ratio 2).
constexpr double kFrameWidth = 1;

} // namespace

void strokeHairline(QPainter& painter, std::initializer_list<QPointF> points, const QColor& color,
                    double fw) {
    QPen pen(color, fw);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(std::data(points), int(points.size()));
}

// With the flat look `disabled` has no effect; otherwise it picks the gradient, which runs from
// the top edge to the bottom edge of `rect`.
void fillServicesBackground(QPainter& painter, const QRectF& rect, bool disabled) {
    if (VLOperatingSystem::is10_10orLater()) {
        painter.fillRect(rect, VLServicesBarAppearance::backgroundColor());
        return;
    }
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setStops(disabled ? VLServicesBarAppearance::disabledButtonBackgroundGradient()
                               : VLServicesBarAppearance::backgroundGradient());
    painter.fillRect(rect, gradient);
}

// --- Cell ------------------------------------------------------------------------------

void VLServiceButtonCell::drawWithFrame(QPainter& painter, const QRectF& frame,
                                        const VLServiceButton& control) const {
    // The helpers change pen, brush and render hints; restore() at the end gives the painter back
    // as it came.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBezel(painter, frame, control);
    drawImage(painter, frame, control);
    // Painted after the bezel and image so that the fill lies over both.
    if (control.isDown())
        painter.fillRect(frame, VLServicesBarAppearance::pressedButtonFillColor());
    if (control.isActiveWindow() && control.hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(&control);
        option.rect = frame.adjusted(1, 1, -1, -1).toRect();
        // Some styles, the Windows ones among them, leave out the focus rectangle unless this
        // state is set.
        option.state |= QStyle::State_KeyboardFocusChange;
        control.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, &control);
    }
    painter.restore();
}

// Works from the outside in: face, top line, frame lines, then the inset lines beside them. In a
// bordered 27 × 24 button at 0, 0 the right line is centred on x = 26.5, the bottom line on y =
// 23.5 and the right inset on x = 25.5. The side lines start at top + fw so that they do not paint
// over the top line.
void VLServiceButtonCell::drawBezel(QPainter& painter, const QRectF& frame,
                                    const VLServiceButton& control) const {
    const double fw = kFrameWidth;
    const QRectF r = IntegralRectInView(control, nullptr, frame);
    const bool bordered = control.bordered();
    const bool insetLeftEdge = control.drawLeftEdge();
    const double x = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();

    fillServicesBackground(painter, r, !control.isEnabled());
    strokeHairline(painter, {{x, top + fw / 2}, {right, top + fw / 2}},
                   bordered ? VLServicesBarAppearance::framedTopLineColor()
                            : VLServicesBarAppearance::topLineColor(),
                   fw);
    // The right line separates neighbouring buttons.
    const QColor& line = VLServicesBarAppearance::framedLineColor();
    // Bottom and right lines form one polyline, so their corner is joined and not painted twice.
    if (bordered)
        strokeHairline(
            painter,
            {{x, bottom - fw / 2}, {right - fw / 2, bottom - fw / 2}, {right - fw / 2, top + fw}},
            line, fw);
    else
        strokeHairline(painter, {{right - fw / 2, bottom - fw / 2}, {right - fw / 2, top + fw}},
                       line, fw);
    if (insetLeftEdge)
        strokeHairline(painter,
                       {{x + fw / 2, top + fw}, {x + fw / 2, bordered ? bottom - fw : bottom}},
                       line, fw);
    const double insetBottom = bordered ? bottom - fw : bottom;
    const QColor& inset = VLServicesBarAppearance::buttonInsetColor();
    // The left edge line takes the first unit when present, moving the inset's centre from 0.5 to
    // 1.5.
    const double left = x + (insetLeftEdge ? 1.5 : 0.5) * fw;
    strokeHairline(painter, {{left, top + fw}, {left, insetBottom}}, inset, fw);
    strokeHairline(painter, {{right - 1.5 * fw, top + fw}, {right - 1.5 * fw, insetBottom}}, inset,
                   fw);
}

QPointF VLServiceButtonCell::imageOffset(const VLServiceButton& control) const {
    // One left and one down of the centre; with the left edge only down.
    return QPointF(control.drawLeftEdge() ? 0 : -1, 1);
}

void VLServiceButtonCell::drawImage(QPainter& painter, const QRectF& frame,
                                    const VLServiceButton& control) const {
    const QIcon icon = control.icon();
    if (icon.isNull())
        return;
    const double s = VLServiceButton::kImageSize;
    // Rounding down keeps the image on whole pixels: in a 27 × 24 frame the origin is (7, 6)
    // rather than (7.5, 6), and the plain button's offset of (-1, 1) makes it (6, 7).
    const QPointF origin(frame.left() + std::floor((frame.width() - s) / 2),
                         frame.top() + std::floor((frame.height() - s) / 2));
    const QRect target = QRectF(origin + imageOffset(control), QSizeF(s, s)).toRect();
    icon.paint(&painter, target, Qt::AlignCenter,
               control.isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

// --- Button ----------------------------------------------------------------------------

VLServiceButton::VLServiceButton(QWidget* parent) : QPushButton(parent) {
    // Reached with Tab, but a click leaves the keyboard focus with the list above.
    setFocusPolicy(Qt::TabFocus);
    // While the base class is being constructed, events cannot reach this class's event(), so the
    // first parent is handled here.
    _setupFrame(parent);
}

// The null test has to come first, because typeid of a dereferenced null pointer throws.
void VLServiceButton::_setupFrame(QWidget* superview) {
    // The class itself: a subclass of the bar, with or without its own meta-object, is not it.
    m_serviceBarEmbedded = superview && typeid(*superview) == typeid(VLServicesBar);
    setFrameSize();
}

// A button outside a services bar counts as bordered. The cast relies on m_serviceBarEmbedded
// matching the current parent, which event() keeps up after reparenting.
bool VLServiceButton::bordered() const {
    if (!m_serviceBarEmbedded)
        return true;
    return !static_cast<const VLServicesBar*>(parentWidget())->barIsAtContainerBottom();
}

// m_buttonHeight has to be set before sizeHint() is called, since the hint reads it.
void VLServiceButton::setFrameSize(QSizeF) {
    m_buttonHeight = m_serviceBarEmbedded && !bordered()
                         ? VLServicesBarAppearance::bottomBarHeight() - 1
                         : VLServicesBarAppearance::bottomBarHeight();
    setFixedSize(sizeHint());
}

// The edge adds a unit of width, so the button is resized as well as repainted; its neighbours are
// not moved.
void VLServiceButton::setDrawLeftEdge(bool draw) {
    m_drawLeftEdge = draw;
    setFrameSize();
    update();
}

QSize VLServiceButton::sizeHint() const {
    return QSize(int(VLServicesBarAppearance::buttonWidth()) + (m_drawLeftEdge ? 1 : 0),
                 int(m_buttonHeight));
}

bool VLServiceButton::event(QEvent* event) {
    const bool handled = QPushButton::event(event);
    // Qt sends ParentChange once the new parent is in place, so parentWidget() already returns it.
    if (event->type() == QEvent::ParentChange)
        _setupFrame(parentWidget());
    return handled;
}

// One cell serves all buttons that use this version; an override must likewise return an object
// that outlives the call.
const VLServiceButtonCell& VLServiceButton::cell() const {
    static const VLServiceButtonCell c;
    return c;
}

void VLServiceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    cell().drawWithFrame(painter, QRectF(rect()), *this);
}

} // namespace hrl
