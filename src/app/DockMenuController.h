#pragma once

#include "AppCollaborators.h"

#include "platform/plist/Date.h"

#include <QImage>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;

namespace hrl {

class Timer;
struct Notification;

// Draws one clock face into the taskbar icon's picture.
class DockFaceDrawer {
public:
    virtual ~DockFaceDrawer() = default;
    // Paints clock `index` at `date` over the whole picture (the painter's device).
    virtual void drawClockAtIndex(QPainter& painter, qsizetype index, Date date) = 0;
    // The face's own size inside the picture; slides move by it.
    virtual QSizeF clockSize() const = 0;
    virtual void setDarkBackground(bool dark) = 0;
    virtual void setTruncateCity(bool truncate) = 0;
    virtual void setLabelStyle(qint64 style) = 0;
};

// Where the pictures go: the application's icon.
class DockIconSink {
public:
    virtual ~DockIconSink() = default;
    virtual void setApplicationIconImage(const QImage& image) = 0;
    // The program's own icon again.
    virtual void setNormalApplicationIcon() = 0;
};

// The icon of every window of the program (_NET_WM_ICON on X11, which taskbars show).
class WindowIconSink final : public DockIconSink {
public:
    void setApplicationIconImage(const QImage& image) override;
    // The bundle's "Horalith.png".
    void setNormalApplicationIcon() override;
};

// The taskbar icon as a clock: the clocks marked "VisibleInDock" shown in turn, each for
// "DockDelay" seconds, with a fade or slide between two clocks ("DockEffect"); redrawn at
// the next change of what the face shows (second, beat or minute), never more often.
class DockMenuController final : public DockClocks {
public:
    // A new drawer of the face "DockStyle" selects, with the label style, dark background
    // and city shortening given.
    using DrawerFactory = std::function<std::unique_ptr<DockFaceDrawer>(
        qint64 dockStyle, qint64 labelStyle, bool darkBackground, bool truncateCity)>;
    static constexpr int kIconSize = 128;

    DockMenuController(DrawerFactory makeDrawer, DockIconSink& sink);
    ~DockMenuController() override;

    void startRotation() override;
    void stopRotation() override;

    // The tick; also run by the settings' change notices.
    void _rotateClocks();
    // Seconds between two frames of an effect.
    static double _intervalForEffect(qint64 effect, double dockDelay);

    bool isRotating() const { return bool(m_rotateClocksTimer); }
    bool effectRunning() const { return bool(m_effectTimer); }
    qsizetype clockIndex() const { return m_clockIndex; }
    double rotationInterval() const { return m_interval; }
    const QImage& dockIconImage() const { return m_dockIconImage; }

private:
    void _drawDockIconForIndex(qsizetype index, Date date, bool playEffect);
    void _playEffect(qint64 effect);
    // Until the clock's face next changes: a second, the next beat or the next minute.
    double nextChangeInterval(qsizetype index, Date date) const;
    void scheduleRotation(double interval);
    std::unique_ptr<DockFaceDrawer> newDrawer() const;
    void onClocksChanged(const Notification& n);
    void observe(const QString& name, std::function<void()> handler);

    DrawerFactory m_makeDrawer;
    DockIconSink& m_sink;
    std::unique_ptr<Timer> m_rotateClocksTimer;
    double m_interval = 0;
    qsizetype m_clockIndex = -1;
    Date m_clockStartDate;
    bool m_clocksOrderChanged = false;
    QImage m_dockIconImage;
    std::unique_ptr<DockFaceDrawer> m_drawer;
    std::unique_ptr<Timer> m_effectTimer;
    QImage m_effectImage;
    double m_delta = 0;
};

} // namespace hrl
