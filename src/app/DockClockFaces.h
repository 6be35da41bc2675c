#pragma once

#include "DockMenuController.h"

#include <memory>

namespace hrl {

class ClockDrawer;

// A clock drawer of the faces as the taskbar icon's face.
class DockClockFace final : public DockFaceDrawer {
public:
    explicit DockClockFace(std::unique_ptr<ClockDrawer> drawer);
    ~DockClockFace() override;

    void drawClockAtIndex(QPainter& painter, qsizetype index, Date date) override;
    QSizeF clockSize() const override;
    void setDarkBackground(bool dark) override;
    void setTruncateCity(bool truncate) override;
    void setLabelStyle(qint64 style) override;

    const ClockDrawer& drawer() const { return *m_drawer; }

private:
    std::unique_ptr<ClockDrawer> m_drawer;
};

// The face "DockStyle" selects (0 digital, else analog) over the whole taskbar picture.
std::unique_ptr<DockFaceDrawer> makeDockClockFace(qint64 dockStyle, qint64 labelStyle,
                                                  bool darkBackground, bool truncateCity);

} // namespace hrl
