#pragma once

#include "controls/services-bar/VLServiceButton.h"

namespace hrl {

// The pop-up's look: the button's, with the small arrow at the lower right.
class VLServicePopUpButtonCell : public VLServiceButtonCell {
protected:
    void drawBezel(QPainter& painter, const QRectF& frame,
                   const VLServiceButton& control) const override;
    QPointF imageOffset(const VLServiceButton& control) const override;

private:
    void _drawArrowWithFrame(QPainter& painter, const QRectF& frame, const VLServiceButton& control,
                             double unit) const;
};

// The action pop-up of a services bar: a service button that opens its menu.
class VLServicePopUpButton : public VLServiceButton {
    Q_OBJECT
public:
    explicit VLServicePopUpButton(QWidget* parent = nullptr);

protected:
    const VLServiceButtonCell& cell() const override;
};

} // namespace hrl
