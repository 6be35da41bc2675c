/*
 * Lets a clock drawer serve as the face of the taskbar icon. The factory picks a digital or an
 * analog drawer sized to the whole icon and hands it to a wrapper, which passes drawing and
 * settings on to it.
 */
#include "DockClockFaces.h"

#include "faces/AnalogClockDrawer.h"
#include "faces/DigitalClockDrawer.h"

namespace hrl {

// Takes ownership; the drawer must not be null, as the methods below use it untested.
DockClockFace::DockClockFace(std::unique_ptr<ClockDrawer> drawer) : m_drawer(std::move(drawer)) {}

// Defined here because destroying the unique_ptr needs the complete ClockDrawer, which the header
// only declares.
DockClockFace::~DockClockFace() = default;

void DockClockFace::drawClockAtIndex(QPainter& painter, qsizetype index, Date date) {
    m_drawer->drawClockAtIndex(painter, index, date);
}

QSizeF DockClockFace::clockSize() const {
    return m_drawer->clockSize();
}
void DockClockFace::setDarkBackground(bool dark) {
    m_drawer->setDarkBackground(dark);
}
void DockClockFace::setTruncateCity(bool truncate) {
    m_drawer->setTruncateCity(truncate);
}
void DockClockFace::setLabelStyle(qint64 style) {
    m_drawer->setLabelStyle(style);
}

std::unique_ptr<DockFaceDrawer> makeDockClockFace(qint64 dockStyle, qint64 labelStyle,
                                                  bool darkBackground, bool truncateCity) {
    const QRectF picture(0, 0, DockMenuController::kIconSize, DockMenuController::kIconSize);
    std::unique_ptr<ClockDrawer> drawer;
    if (dockStyle == 0)
        drawer =
            std::make_unique<DigitalClockDrawer>(picture, labelStyle, darkBackground, truncateCity);
    else
        drawer =
            std::make_unique<AnalogClockDrawer>(picture, labelStyle, darkBackground, truncateCity);
    return std::make_unique<DockClockFace>(std::move(drawer));
}

} // namespace hrl
