#pragma once

#include <thread>

namespace hrl {

// Loads the font database on a worker thread, so that enumerating the desktop's fonts
// overlaps the start-up work that needs no text; the first text measured on the main
// thread waits for it to finish (the database is thread-safe). Needs a QGuiApplication;
// the destructor waits for the worker.
class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::thread m_worker;
};

} // namespace hrl
