/*
 * Waits for a given process to end, then starts a bundle's executable in a session of its own.
 * run() does both in that order and passes on the relaunch result as exit status. The wait sleeps
 * on a process descriptor where the kernel offers one and otherwise probes the process id at
 * intervals. Two free functions prepare the start: one turns an argument into a process id, the
 * other drops inherited descriptors.
 */
#include "ParentProcessObserver.h"

#include "platform/bundles/Bundle.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace hrl {

pid_t parseProcessId(const char* text) {
    // strtol reports overflow through errno alone, so it is cleared first. The range test precedes
    // the cast: 4294967297 reads as 0, not as a truncated 1.
    errno = 0;
    const long value = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || value <= 0 || value > INT_MAX)
        return 0;
    return pid_t(value);
}

void closeInheritedDescriptors() {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0)
        return;
#endif
    // Descriptors are gathered first and closed after the walk, so the listing does not change
    // while it is read. "." and ".." read as 0 and are skipped.
    std::vector<int> open;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (fd > 2 && fd != ::dirfd(dir))
                open.push_back(fd);
        }
        ::closedir(dir);
    }
    for (int fd : open)
        ::close(fd);
}

namespace {

bool processExists(pid_t pid) {
    // EPERM: it runs, under another user.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void ParentProcessObserver::waitForParent() const {
    if (_parentProcessPid <= 0)
        return;
#ifdef SYS_pidfd_open
    // The descriptor stands for this very process, so a later reuse of its number cannot prolong
    // the wait.
    const int pidfd = int(::syscall(SYS_pidfd_open, _parentProcessPid, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        for (;;) {
            const int n = ::poll(&p, 1, kPollIntervalMs);
            // It becomes readable when the process ends. A timeout (0) or an interrupted call
            // polls again; any other error gives up waiting.
            if (n > 0 || (n < 0 && errno != EINTR))
                break;
        }
        ::close(pidfd);
        return;
    }
    // No such process: already gone. Other failures, such as a kernel without the call, fall
    // through to probing.
    if (errno == ESRCH)
        return;
#endif
    while (processExists(_parentProcessPid))
        ::usleep(kPollIntervalMs * 1000);
}

int ParentProcessObserver::relaunchParent() const {
    const Bundle bundle(QString::fromStdString(_executablePath));
    const QByteArray executable = bundle.executablePath().toLocal8Bit();
    if (executable.isEmpty()) {
        std::fprintf(stderr, "HRL Restarter: %s is not an application bundle (no CFBundleExecutable)\n",
                     _executablePath.c_str());
        return 1;
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the program outlives us and whatever terminal started the first one.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(executable.constData()), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, so that is what is printed, not errno.
    const int error = ::posix_spawn(&child, executable.constData(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        std::fprintf(stderr, "HRL Restarter: cannot start %s: %s\n", executable.constData(), std::strerror(error));
        return 1;
    }
    return 0;
}

int ParentProcessObserver::run() {
    waitForParent();
    return relaunchParent();
}

} // namespace hrl
