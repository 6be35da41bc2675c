#pragma once

#include <QApplication>

namespace hrl {

// The busy pointer over every window while the object lives: a person who asked for long
// work on the main thread sees that it runs, not that the program hangs.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace hrl
