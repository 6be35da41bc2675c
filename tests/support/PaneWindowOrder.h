#pragma once

// The main window of a pane under test, ended in the program's order: the window first (its
// view goes back to the pane, the sheets shown on it go with it), then the pane, as the
// members of PaneWindowController go.
#include <QMainWindow>

#include <memory>

namespace hrl::test {

template <class Pane>
void endWindowThenPane(std::unique_ptr<QMainWindow>& window, std::unique_ptr<Pane>& pane) {
    if (window)
        window->takeCentralWidget();
    window.reset();
    pane.reset();
}

} // namespace hrl::test
