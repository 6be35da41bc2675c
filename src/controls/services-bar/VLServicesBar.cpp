/*
 * Paints the services bar and keeps its height and its buttons' height in step with where it sits.
 * setBottomBarStyle turns one style into two flags through their setters, which can also be called
 * alone to depart from the style. paintEvent reads only those flags, never the style. Buttons are
 * child widgets, so they paint themselves over the bar's face.
 */
#include "controls/services-bar/VLServicesBar.h"

#include "controls/AccessibleNames.h"
#include "controls/IntegralRectInView.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/services-bar/VLServicePopUpButton.h"
#include "controls/services-bar/VLServicesBarAppearance.h"

#include <QPainter>
#include <typeinfo>

namespace hrl {

namespace {

// Window units per view unit, and view units per window unit: 1 for widgets.
constexpr double kFrameWidth = 1;
constexpr double kScale = 1;

} // namespace

VLServicesBar::VLServicesBar(QWidget* parent) : QWidget(parent) {
    // The same height that setBarIsAtContainerBottom(true) gives.
    setFixedHeight(int(VLServicesBarAppearance::bottomBarHeight()) - 1);
}

void VLServicesBar::setBottomBarStyle(int style) {
    // Setting the current style again leaves flags changed through the other setters as they are.
    if (style == m_bottomBarStyle)
        return;
    switch (style) {
    case BottomResizable:
    case Bottom:
    case Framed:
        m_bottomBarStyle = style;
        // BottomResizable gives at-bottom and resizable, Bottom only at-bottom, Framed neither.
        setBarIsAtContainerBottom(style != Framed);
        setBarIsResizable(style == BottomResizable);
        break;
    // An unknown value keeps the previous style and flags.
    default:
        break;
    }
    update();
}

void VLServicesBar::setBarIsResizable(bool resizable) {
    m_barIsResizable = resizable;
    update();
}

void VLServicesBar::setBarIsAtContainerBottom(bool atBottom) {
    const double height = VLServicesBarAppearance::bottomBarHeight() - (atBottom ? 1 : 0);
    // Stored before the children are resized: the buttons ignore the size passed to them and read
    // this flag back through bordered().
    m_barIsAtContainerBottom = atBottom;
    setFixedHeight(int(height));
    setSubviewsFrameSize(QSizeF(VLServicesBarAppearance::buttonWidth(), height));
    update();
}

// Changes sizes only; the buttons keep their positions.
void VLServicesBar::setSubviewsFrameSize(QSizeF size) {
    for (QObject* child : children()) {
        // The two button classes themselves; subclasses size themselves.
        const std::type_info& type = typeid(*child);
        if (type == typeid(VLServiceButton) || type == typeid(VLServicePopUpButton))
            static_cast<VLServiceButton*>(child)->setFrameSize(size);
    }
}

void VLServicesBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double fw = kFrameWidth;
    const QRectF r = IntegralRectInView(*this, nullptr, QRectF(rect()));
    const double x = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();

    fillServicesBackground(painter, r, false);
    strokeHairline(painter, {{x, top + fw / 2}, {right, top + fw / 2}},
                   m_barIsAtContainerBottom ? VLServicesBarAppearance::topLineColor()
                                            : VLServicesBarAppearance::framedTopLineColor(),
                   fw);
    // One polyline runs down the left, along the bottom and up the right, so the corners join; it
    // starts and ends below the top line. At the container's bottom only the top line is drawn.
    if (!m_barIsAtContainerBottom)
        strokeHairline(painter,
                       {{x + fw / 2, top + fw},
                        {x + fw / 2, bottom - fw / 2},
                        {right - fw / 2, bottom - fw / 2},
                        {right - fw / 2, top + fw}},
                       VLServicesBarAppearance::framedLineColor(), fw);
    if (m_barIsResizable) {
        // The y flip measures from the other edge: in a bar 23 high, a rectangle at y-up 4 and 10
        // high would get its top at 23 - 14 = 9.
        const double k = fw * kScale;
        // The knob's y-up rectangle in Qt's coordinates.
        const QRectF up =
            VLServicesBarAppearance::resizeRectFromViewRect(QRectF(0, 0, width(), height()));
        QRectF knob = IntegralRectInView(
            *this, nullptr,
            QRectF(up.x(), height() - (up.y() + up.height()), up.width(), up.height()));
        // Dark lines, then light ones one unit right and one down: an engraved look.
        for (const QColor* color : {&VLServicesBarAppearance::resizeColor(),
                                    &VLServicesBarAppearance::resizeInsetColor()}) {
            for (double offset : {1.5, 4.5, 7.5}) {
                const double lineX = knob.right() - offset * k;
                strokeHairline(painter, {{lineX, knob.bottom()}, {lineX, knob.top()}}, *color, k);
            }
            // Moved only after the dark pass, so the light lines fall beside the dark ones instead
            // of covering them.
            knob.translate(k, k);
        }
    }
}

// The bar's buttons show an icon and no text, so a screen reader needs these names. None of the
// three pointers may be null.
void nameServicesButtons(QWidget* add, QWidget* remove, QWidget* actions) {
    add->setAccessibleName(accessibleString("AddButton"));
    remove->setAccessibleName(accessibleString("RemoveButton"));
    actions->setAccessibleName(accessibleString("ActionButton"));
}

} // namespace hrl
