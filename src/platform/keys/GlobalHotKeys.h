#pragma once

#include <QtGlobal>
#include <functional>

namespace hrl {

// Keys that reach the program whichever application is active. A key is a virtual key code
// with the classic modifier bits (VirtualKeyCodes.h) and is known by the id it was given.
class GlobalHotKeys {
public:
    virtual ~GlobalHotKeys() = default;
    // False when the session refuses the key (another program holds it) or has no global
    // keys at all; nothing is left registered then.
    virtual bool registerHotKey(quint32 id, quint16 virtualKeyCode, quint32 modifiers) = 0;
    // False when `id` is not registered.
    virtual bool unregisterHotKey(quint32 id) = 0;
    // Receives the id of a registered key each time it is pressed (not its repeats).
    void setPressedHandler(std::function<void(quint32 id)> handler) {
        m_pressed = std::move(handler);
    }

protected:
    void pressed(quint32 id) const {
        if (m_pressed)
            m_pressed(id);
    }

private:
    std::function<void(quint32)> m_pressed;
};

// The session's hot keys: X11 key grabs on the root window; where the program does not run
// on X11 (pure Wayland, offscreen) every registration is refused, which is logged once.
// Installs another service for tests when given one (nullptr restores the session's).
GlobalHotKeys& globalHotKeys();
void setGlobalHotKeys(GlobalHotKeys* service);

} // namespace hrl
