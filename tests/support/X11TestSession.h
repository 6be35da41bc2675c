#pragma once

#include <QString>

class QWidget;

namespace hrl::test {

// Runs this test program again inside a private X11 session (xvfb-run -a picks a free
// display; openbox manages the windows, ready before the tests start; one session of all
// test programs at a time), on the xcb platform,
// with only the tests of `gtestFilter` and `variable`=1 in its environment. Answers the
// exit code (-1 when it did not end in time) and what it printed; *missing names a tool
// that is not installed, and then nothing runs.
struct X11SessionRun {
    int exitCode = -1;
    QString output;
    QString missing;
};
X11SessionRun runInX11Session(const QString& gtestFilter, const char* variable,
                              const QString& screen = QStringLiteral("1280x800x24"));

// The outer half of a test that runs its inner tests in such a session: skipped inside the
// session itself or when a tool is missing, else every inner test must have run and passed.
void expectInnerTestsPassInX11Session(const QString& gtestFilter, const char* variable);

// True inside such a session (the variable is set and Qt runs on xcb).
bool inX11Session(const char* variable);

// Inside the session: once the window manager manages `window`, asks it to close the window
// as the title bar's close button does (wmctrl; openbox then sends WM_DELETE_WINDOW). Events
// keep flowing meanwhile. False when the window was never managed or wmctrl failed.
bool closeByWindowManager(const QWidget& window);

} // namespace hrl::test
