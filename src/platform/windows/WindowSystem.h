#pragma once

#include <QObject>

class QWindow;

namespace hrl {

// What the desktop's window system offers top-level windows beyond Qt: leaving the taskbar
// and pager, showing on every virtual desktop, and whether a compositor draws translucent
// windows. On X11 it speaks to the window manager; elsewhere (Wayland, offscreen) the
// features are reported unavailable and asking for them does nothing.
class WindowSystem : public QObject {
    Q_OBJECT
public:
    // Stacking levels, all desktops and skip-taskbar reach the window manager.
    virtual bool hasWindowManagement() const = 0;
    // move() places a window where asked (no Wayland compositor lets it).
    virtual bool canPlaceWindows() const = 0;
    // Both are to be called again each time the window is shown: a window manager forgets
    // them when the window is withdrawn.
    virtual void setSkipTaskbar(QWindow* window, bool skip) = 0;
    // The program as a whole leaves the taskbar and pager (it runs without a taskbar icon):
    // every top-level window, shown now or later, skips them. Ending it gives each window
    // back what it asked for with setSkipTaskbar.
    virtual void setApplicationSkipsTaskbar(bool skip) { m_applicationSkipsTaskbar = skip; }
    bool applicationSkipsTaskbar() const { return m_applicationSkipsTaskbar; }
    virtual void setOnAllDesktops(QWindow* window, bool all) = 0;
    // Translucent pixels show what lies behind the window.
    virtual bool compositorActive() const = 0;

Q_SIGNALS:
    void compositorChanged(bool active);

private:
    bool m_applicationSkipsTaskbar = false;
};

// The one for the platform Qt runs on, made on first use.
WindowSystem& windowSystem();
// Installs one (not owned; tests); nullptr returns to the platform's own.
void setWindowSystem(WindowSystem* system);

// The Qt platform to ask for before the application object exists: xcb (XWayland) when both
// a Wayland and an X display are there and the user chose none; empty otherwise.
QByteArray preferredQtPlatform(const QByteArray& qtQpaPlatform, const QByteArray& waylandDisplay,
                               const QByteArray& display);

} // namespace hrl
