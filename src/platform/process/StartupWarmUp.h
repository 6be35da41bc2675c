#pragma once

#include <thread>

namespace hrl {

// Fills, on a thread of its own, the caches the first window needs and the main thread would
// otherwise fill on its way there: the session bus connection (the tray icon's, and Qt's
// accessibility bridge's as the first window shows), Qt's font database (listing the installed
// fonts takes longer than anything else before the first window) and ICU's data for the default
// locale (calendars, date and number formats). Made once the application object exists; its
// end waits for the thread.
class StartupWarmUp {
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace hrl
