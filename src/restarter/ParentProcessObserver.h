#pragma once

#include <string>
#include <sys/types.h>

namespace hrl {

// Waits for the application's process to end, then opens the application bundle again.
class ParentProcessObserver {
public:
    static constexpr int kPollIntervalMs = 500;

    // `parentProcessPid` ≤ 0, or a process that no longer exists, counts as gone.
    ParentProcessObserver(std::string executablePath, pid_t parentProcessPid)
        : _executablePath(std::move(executablePath)), _parentProcessPid(parentProcessPid) {}

    // Waits, relaunches and answers the exit status of the restarter.
    int run();

    // Blocks until the process has gone: woken by the kernel when it can (a process file
    // descriptor), else checking every half second.
    void waitForParent() const;
    // Starts the bundle's executable on its own; 0 when it runs, else 1 (with the reason on
    // standard error).
    int relaunchParent() const;

private:
    std::string _executablePath;
    pid_t _parentProcessPid;
};

// The process id argument read as a decimal integer: leading white space and a sign, then
// the leading digits; no digits, or a value beyond a process id, reads as 0.
pid_t parseProcessId(const char* text);

// Closes every descriptor above standard error, so that nothing of the program that started
// us stays open in the program we start.
void closeInheritedDescriptors();

} // namespace hrl
