#include "SingleInstance.h"

#include "AppLogging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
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
bool peerIsOurUser(const QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent), m_path(socketPath), m_peerTimeoutMs(kPeerTimeoutMs), m_maxPeers(kMaxPeers) {}

void SingleInstance::setPeerLimits(int timeoutMs, int maxPeers) {
    m_peerTimeoutMs = timeoutMs;
    m_maxPeers = maxPeers;
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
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
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return std::nullopt;
    if (!peerIsOurUser(&socket)) {
        qCWarning(lcApp) << "the program listening on" << m_path << "is another user's";
        return std::nullopt;
    }
    socket.write(kReopen.data(), kReopen.size());
    QElapsedTimer waited;
    waited.start();
    while (!socket.canReadLine() && waited.elapsed() < kAnswerTimeoutMs &&
           socket.waitForReadyRead(int(kAnswerTimeoutMs - waited.elapsed()))) {
    }
    const bool taken = socket.canReadLine() && socket.readLine(kMaxMessage) == kTaken;
    socket.abort();
    return taken ? Start::HandedOver : Start::NotTaken;
}

SingleInstance::Start SingleInstance::start(std::function<void()> onReopen) {
    if (m_path.isEmpty())
        return Start::Alone;
    if (const std::optional<Start> ended = handOverToRunningInstance())
        return *ended;
    m_onReopen = std::move(onReopen);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(m_path))
        return Start::First;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Another start may have won the race a moment ago; otherwise the socket was left
        // by a program that did not end cleanly and nobody answers on it.
        if (const std::optional<Start> ended = handOverToRunningInstance())
            return *ended;
        if (QLocalServer::removeServer(m_path) && m_server->listen(m_path))
            return Start::First;
    }
    qCWarning(lcApp) << "cannot listen on" << m_path << ":" << m_server->errorString();
    return Start::Alone;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsOurUser(socket) || m_peers >= m_maxPeers) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_peers;
        connect(socket, &QObject::destroyed, this, [this] { --m_peers; });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(m_peerTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessage);
    if (line == kReopen)
        socket->write(kTaken.data(), kTaken.size());
    socket->disconnectFromServer();
    if (line == kReopen && m_onReopen)
        m_onReopen();
}

} // namespace hrl
