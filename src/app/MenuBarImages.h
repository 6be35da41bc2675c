#pragma once

#include "MenuBarMenuControllerImages.h"

#include <deque>

namespace hrl {

// The tray item's pictures: the label pill of the clock faces' label images and the small
// analog face, in the label's shades of the safe colours.
class MenuBarImages final : public MenuBarImageSource {
public:
    QImage labelImage(const RGBA& color, double xOffset, qreal scale) override;
    QImage clockFace(const MenuBarFace& face, qreal scale) override;

private:
    // The pills last asked for: a tick asks for the same ones again.
    struct Label {
        RGBA color;
        double xOffset;
        qreal scale;
        QImage image;
    };
    std::deque<Label> m_labels;
};

} // namespace hrl
