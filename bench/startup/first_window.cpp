// Starts a program on the current X display and prints how long it took until it mapped its
// first top-level window, and its resident memory 1.5 s later: "<milliseconds> <RSS kB>".
// With FIRST_WINDOW_SMAPS set, the program's /proc/<pid>/smaps is copied there at that moment.
// The program is then asked to quit (SIGTERM) and waited for. Used by bench/startup.sh.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program [arguments...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "first_window: no X display\n");
        return 2;
    }
    // The window manager maps a frame as a child of the root for each new client window.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);
    free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror("first_window: exec");
        _exit(127);
    }
    double ms = -1;
    pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
    while (ms < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        if (poll(&fd, 1, 100) <= 0)
            continue;
        while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && ms < 0 &&
                !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect)
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                               start)
                         .count();
            free(e);
        }
        if (xcb_connection_has_error(x))
            break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long rss = residentKilobytes(child);
    if (const char* copy = std::getenv("FIRST_WINDOW_SMAPS"))
        std::ofstream(copy) << std::ifstream("/proc/" + std::to_string(child) + "/smaps").rdbuf();
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    xcb_disconnect(x);
    std::printf("%.1f %ld\n", ms, rss);
    return ms < 0 ? 1 : 0;
}
