/*
 * Carries a signal to the event loop as one byte through a socket pair. The signal handler writes
 * to one end; the notifier wakes on the other, and readSignal() calls the callback from there. The
 * pair is global because a signal handler is given no object, so it serves one instance at a time.
 */
#include "platform/process/QuitSignals.h"

#include "platform/process/Logging.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace hrl {

namespace {
int gPipe[2] = {-1, -1};

void onSignal(int sig) {
    const char c = char(sig);
    [[maybe_unused]] const auto n = ::write(gPipe[1], &c, 1);
}
} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent), m_onQuit(std::move(onQuit)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gPipe) != 0) {
        qCWarning(lcPlatform) << "cannot watch quit signals";
        return;
    }
    m_notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

QuitSignals::~QuitSignals() {
    // The default actions come back before the descriptors close, so that no later signal writes
    // to a closed one.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        std::signal(sig, SIG_DFL);
    if (gPipe[0] >= 0) {
        ::close(gPipe[0]);
        ::close(gPipe[1]);
        gPipe[0] = gPipe[1] = -1;
    }
}

void QuitSignals::readSignal() {
    char c;
    if (::read(gPipe[0], &c, 1) == 1 && m_onQuit)
        m_onQuit();
}

} // namespace hrl
