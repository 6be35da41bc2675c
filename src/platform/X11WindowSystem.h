#pragma once

#include "WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <xcb/xcb.h>

namespace hrl {

// The X11 window system: EWMH hints to the window manager and the compositor's selection
// (_NET_WM_CM_S<screen>) watched through XFixes.
class X11WindowSystem final : public WindowSystem, public QAbstractNativeEventFilter {
public:
    // Nothing when Qt does not run on xcb.
    static std::unique_ptr<X11WindowSystem> create();
    ~X11WindowSystem() override;

    bool hasWindowManagement() const override { return true; }
    bool canPlaceWindows() const override { return true; }
    void setSkipTaskbar(QWindow* window, bool skip) override;
    void setOnAllDesktops(QWindow* window, bool all) override;
    bool compositorActive() const override { return m_compositor; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11WindowSystem(xcb_connection_t* connection, xcb_window_t root, int screen);
    xcb_atom_t atom(const char* name) const;
    bool readCompositor() const;
    quint32 currentDesktop() const;
    // Sets a window-manager state or desktop: the property before the window is mapped, a
    // message to the root window afterwards.
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5]);
    void changeState(QWindow* window, bool add, xcb_atom_t first, xcb_atom_t second);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_compositorSelection;
    quint8 m_xfixesEvent = 0;
    bool m_compositor = false;
};

} // namespace hrl
