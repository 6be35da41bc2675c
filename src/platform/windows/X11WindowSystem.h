#pragma once

#include "platform/windows/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <array>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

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
    void setApplicationSkipsTaskbar(bool skip) override;
    void setOnAllDesktops(QWindow* window, bool all) override;
    bool compositorActive() const override {
        settle();
        return m_compositor;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Windows about to be mapped while the program skips the taskbar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The atoms used here, all asked for at once when the window system is made and taken
    // when first needed: by then the server has long answered, where a question per name
    // would wait for it each time.
    enum Atom { CompositorSelection, CurrentDesktop, WmState, SkipTaskbar, SkipPager, WmDesktop, AtomCount };

    X11WindowSystem(xcb_connection_t* connection, xcb_window_t root, int screen);
    xcb_atom_t atom(Atom a) const {
        settle();
        return m_atoms[a];
    }
    // Takes the answers asked for at construction and starts following the compositor.
    void settle() const;
    bool readCompositor() const;
    quint32 currentDesktop() const;
    // Sets a window-manager state or desktop: the property before the window is mapped, a
    // message to the root window afterwards.
    void sendToRoot(xcb_window_t window, xcb_atom_t type, const quint32 (&data)[5]);
    // `unmapped`: the window is about to be mapped (it already counts as visible).
    void changeState(QWindow* window, bool add, xcb_atom_t first, xcb_atom_t second,
                     bool unmapped = false);
    void applySkipTaskbar(QWindow* window, bool unmapped);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    struct Pending {
        std::array<xcb_intern_atom_cookie_t, AtomCount> atoms;
        bool xfixes;
        xcb_xfixes_query_version_cookie_t xfixesVersion;
        quint8 xfixesEvent;
    };
    mutable std::optional<Pending> m_pending;
    mutable std::array<xcb_atom_t, AtomCount> m_atoms{};
    mutable quint8 m_xfixesEvent = 0;
    mutable bool m_compositor = false;
};

} // namespace hrl
