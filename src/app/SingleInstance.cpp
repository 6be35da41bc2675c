#include "SingleInstance.h"

#include "AppLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace hrl {

namespace {

constexpr QByteArrayView kReopen = "reopen\n";
// The running program's answer once it has the request: a later start that does not get it
// cannot tell a dropped request from a taken one otherwise.
constexpr QByteArrayView kTaken = "taken\n";
constexpr int kConnectTimeoutMs = 1000;
constexpr int kAnswerTimeoutMs = 3000;
constexpr int kMaxMessage = 64;
// A later start sends its request at once; a peer silent for longer only holds a descriptor.
constexpr int kPeerTimeoutMs = 3000;
constexpr int kMaxPeers = 16;

// Only our own user may hand us requests or take ours, whatever the socket's permissions say.
bool peerIsOurUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// False when the path does not fit an AF_UNIX address.
bool socketAddress(const QString& path, sockaddr_un* addr) {
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty() || name.size() >= qsizetype(sizeof addr->sun_path)) {
        errno = ENAMETOOLONG;
        return false;
    }
    *addr = {};
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, name.constData(), size_t(name.size()));
    return true;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The first line `fd` sends within `timeoutMs`, at most kMaxMessage bytes of it; empty when
// none comes.
QByteArray readLine(int fd, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray received;
    while (!received.contains('\n') && received.size() < kMaxMessage) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&waiting, 1, int(left)) <= 0)
            break;
        char chunk[kMaxMessage];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0 && !(n < 0 && errno == EINTR))
            break;
        if (n > 0)
            received.append(chunk, n);
    }
    const qsizetype end = received.indexOf('\n');
    return end < 0 ? QByteArray() : received.left(end + 1);
}

// One accepted connection: it sends one line, is answered and dropped.
class Peer final : public QObject {
public:
    Peer(int fd, const std::function<void()>& onReopen, QObject* parent)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read), m_onReopen(onReopen) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Peer::onReadable);
    }
    ~Peer() override { close(); }

    void drop() {
        close();
        deleteLater();
    }

private:
    void close() {
        m_notifier.setEnabled(false);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    void onReadable() {
        char chunk[kMaxMessage + 1];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) { // gone
            drop();
            return;
        }
        m_received.append(chunk, n);
        const qsizetype end = m_received.indexOf('\n');
        if (end < 0) {
            if (m_received.size() > kMaxMessage)
                drop();
            return;
        }
        const bool reopen = m_received.left(end + 1) == kReopen;
        if (reopen)
            ::send(m_fd, kTaken.data(), size_t(kTaken.size()), MSG_NOSIGNAL);
        drop();
        if (reopen && m_onReopen)
            m_onReopen();
    }

    int m_fd;
    QSocketNotifier m_notifier;
    const std::function<void()>& m_onReopen;
    QByteArray m_received;
};

} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath), m_peerTimeoutMs(kPeerTimeoutMs), m_maxPeers(kMaxPeers) {}

void SingleInstance::setPeerLimits(int timeoutMs, int maxPeers) {
    m_peerTimeoutMs = timeoutMs;
    m_maxPeers = maxPeers;
}

SingleInstance::~SingleInstance() {
    if (m_listener < 0)
        return;
    delete m_notifier;
    ::close(m_listener);
    ::unlink(QFile::encodeName(m_path).constData());
}

QString SingleInstance::defaultSocketPath() {
    const QString name = QStringLiteral(HRL_BUNDLE_ID ".instance");
    // Either folder may have been made by someone else, who would then receive our requests
    // or answer them.
    QString whyNot;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
        if (usePrivateDirectory(runtime, &whyNot))
            return runtime + u'/' + name;
        qCWarning(lcApp).noquote() << "XDG_RUNTIME_DIR is not private, the temporary folder is used:" << whyNot;
    }
    const QString dir = QDir::tempPath() + QStringLiteral("/horalith-%1").arg(::getuid());
    if (!usePrivateDirectory(dir, &whyNot)) {
        qCWarning(lcApp).noquote() << "running without the single-instance socket:" << whyNot;
        return {};
    }
    return dir + u'/' + name;
}

bool SingleInstance::usePrivateDirectory(const QString& dir, QString* whyNot) {
    const QByteArray path = QFile::encodeName(dir);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        // Made here: the mode is ours to set, whatever the umask took away.
        if (errno != ENOENT || ::mkdir(path.constData(), 0700) != 0 || ::chmod(path.constData(), 0700) != 0 ||
            ::lstat(path.constData(), &st) != 0) {
            *whyNot = QStringLiteral("cannot make %1: %2").arg(dir, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode))
        *whyNot = QStringLiteral("%1 is not a directory").arg(dir);
    else if (st.st_uid != ::getuid())
        *whyNot = QStringLiteral("%1 belongs to user %2").arg(dir).arg(st.st_uid);
    else if ((st.st_mode & 07777) != 0700)
        *whyNot = QStringLiteral("%1 has mode %2, not 0700").arg(dir).arg(st.st_mode & 07777, 4, 8, QChar(u'0'));
    else
        return true;
    return false;
}

std::optional<SingleInstance::Start> SingleInstance::handOverToRunningInstance() {
    sockaddr_un addr;
    if (!socketAddress(m_path, &addr))
        return std::nullopt;
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A connect that waits for room in a full backlog gives up with the send time-out.
    const timeval connectTimeout{kConnectTimeoutMs / 1000, (kConnectTimeoutMs % 1000) * 1000};
    if (socket.get() < 0 ||
        ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &connectTimeout, sizeof connectTimeout) != 0 ||
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
        return std::nullopt;
    if (!peerIsOurUser(socket.get())) {
        qCWarning(lcApp) << "the program listening on" << m_path << "is another user's";
        return std::nullopt;
    }
    const bool sent = ::send(socket.get(), kReopen.data(), size_t(kReopen.size()), MSG_NOSIGNAL) ==
                      ssize_t(kReopen.size());
    const bool taken = sent && readLine(socket.get(), kAnswerTimeoutMs) == kTaken;
    return taken ? Start::HandedOver : Start::NotTaken;
}

bool SingleInstance::listen() {
    sockaddr_un addr;
    if (!socketAddress(m_path, &addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // The socket file is made with the socket's own mode: only our user may connect to it,
    // from the moment it exists.
    if (::fchmod(fd, 0600) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    if (::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(addr.sun_path);
        errno = error;
        return false;
    }
    m_listener = fd;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::accept);
    return true;
}

SingleInstance::Start SingleInstance::start(std::function<void()> onReopen) {
    if (m_path.isEmpty())
        return Start::Alone;
    if (const std::optional<Start> ended = handOverToRunningInstance())
        return *ended;
    m_onReopen = std::move(onReopen);
    if (listen())
        return Start::First;
    int error = errno;
    if (error == EADDRINUSE) {
        // Another start may have won the race a moment ago; otherwise the socket was left
        // by a program that did not end cleanly and nobody answers on it.
        if (const std::optional<Start> ended = handOverToRunningInstance())
            return *ended;
        const bool removed = ::unlink(QFile::encodeName(m_path).constData()) == 0;
        if (removed && listen())
            return Start::First;
        error = errno;
    }
    qCWarning(lcApp).noquote() << "cannot listen on" << m_path << ":"
                               << QString::fromLocal8Bit(std::strerror(error));
    return Start::Alone;
}

void SingleInstance::accept() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!peerIsOurUser(fd) || m_peers >= m_maxPeers) {
            ::close(fd);
            continue;
        }
        ++m_peers;
        auto* peer = new Peer(fd, m_onReopen, this);
        connect(peer, &QObject::destroyed, this, [this] { --m_peers; });
        QTimer::singleShot(m_peerTimeoutMs, peer, &Peer::drop);
    }
}

} // namespace hrl
