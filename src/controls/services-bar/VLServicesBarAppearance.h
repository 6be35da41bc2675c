#pragma once

#include <QColor>
#include <QGradientStops>
#include <QIcon>
#include <QRectF>

namespace hrl {

// The metrics, colours, gradients and images of the services bar and its buttons, made on
// first use and kept (the images follow a change of the icon theme).
class VLServicesBarAppearance {
public:
    static constexpr double bottomBarHeight() { return 24; }
    static constexpr double buttonWidth() { return 27; }
    // The resize knob's place in a bar of `viewRect`, both y-up: 12 from the right edge, 6
    // above the bottom, 7 × 10.
    static QRectF resizeRectFromViewRect(const QRectF& viewRect);

    static const QColor& backgroundColor();
    static const QColor& topLineColor();
    static const QColor& lineColor();
    static const QColor& framedTopLineColor();
    static const QColor& framedLineColor();
    static const QColor& pressedButtonFillColor();
    static const QColor& resizeColor();
    static const QColor& resizeInsetColor();
    static const QColor& buttonInsetColor();
    // From the top edge (0) to the bottom (1).
    static const QGradientStops& backgroundGradient();
    static const QGradientStops& disabledButtonBackgroundGradient();

    // The pop-up's arrow and its grey disabled form.
    static const QIcon& arrowDown();
    static const QIcon& arrowDownDisabled();
    // The icon theme's "emblem-system", "list-add" and "list-remove" when it has them, else
    // the application's own images.
    static const QIcon& actionTemplate();
    static const QIcon& addTemplate();
    static const QIcon& removeTemplate();
};

} // namespace hrl
