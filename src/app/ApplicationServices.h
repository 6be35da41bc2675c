#pragma once

namespace hrl {

// What the application delegate asks of the application object.
class ApplicationServices {
public:
    virtual ~ApplicationServices() = default;
    virtual bool isActive() const = 0;
    virtual void activateIgnoringOtherApps() = 0;
    // Ends the running modal window or alert as if it had been dismissed.
    virtual void abortModal() = 0;
    // Leaves the event loop once termination has run.
    virtual void quitEventLoop() = 0;
    // Ends the process at once, running no termination handlers.
    virtual void forceTerminate() = 0;
};

} // namespace hrl
