#pragma once

// The X11 session as the keyboard services see it (inside the platform layer only).

#include <xcb/xcb.h>

struct xkb_context;

namespace hrl {

class KeyboardLayoutSource;

// Qt's own connection when the program runs on the xcb platform, else null.
xcb_connection_t* qtX11Connection();
// The first screen's root window of that connection.
xcb_window_t x11RootWindow(xcb_connection_t* connection);
// The keyboard layout of the X server, or null without an X11 session.
KeyboardLayoutSource* x11KeyboardLayoutSource();
xkb_context* sharedXkbContext();

} // namespace hrl
