#pragma once

#include <thread>

namespace hrl {

// Fills Qt's font database on a thread of its own: listing the installed fonts takes longer
// than anything else before the first window, and the start-up repair and the first text
// drawn need it. Made once the application object exists; its end waits for the thread.
class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace hrl
