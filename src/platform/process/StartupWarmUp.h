#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace hrl {

// Fills, on a thread of its own, the caches the first window needs and the main thread would
// otherwise fill on its way there: the font configuration (reading it takes longer than
// anything else before the first window), ICU's data for the default locale (calendars, date
// and number formats), Qt's font database with the desktop font's fallbacks and the session
// bus connection (the tray icon's, and Qt's accessibility bridge's as the first window shows).
// Made before the application object: what needs Qt waits until applicationMade(). The
// program's own look-ups that need neither (`ahead`) run first. Its end waits for the thread.
class StartupWarmUp {
public:
    explicit StartupWarmUp(std::function<void()> ahead = {});
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // The application object exists (called on the main thread).
    void applicationMade();
    // Waits for the thread. Called before the application object goes: what needs Qt may not
    // outlive it (a second start, which hands over and ends at once, comes here early).
    void finish();

private:
    std::mutex m_mutex;
    std::condition_variable m_made;
    bool m_applicationMade = false;
    std::thread m_thread;
};

} // namespace hrl
