#include "SingleInstance.h"

#include "AppLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <sys/socket.h>
#include <unistd.h>

namespace hrl {

namespace {

constexpr QByteArrayView kReopen = "reopen\n";
constexpr int kConnectTimeoutMs = 1000;
constexpr int kMaxMessage = 64;

// Only our own user may hand us requests, whatever the socket's permissions say.
bool peerIsOurUser(const QLocalSocket* socket) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 &&
           cred.uid == ::getuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent) : QObject(parent), m_path(socketPath) {}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultSocketPath() {
    const QString name = QStringLiteral(HRL_BUNDLE_ID ".instance");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + u'/' + name;
    const QString dir = QDir::tempPath() + QStringLiteral("/horalith-%1").arg(::getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir + u'/' + name;
}

bool SingleInstance::handOverToRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kReopen.data(), kReopen.size());
    const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return sent;
}

SingleInstance::Start SingleInstance::start(std::function<void()> onReopen) {
    if (handOverToRunningInstance())
        return Start::HandedOver;
    m_onReopen = std::move(onReopen);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    if (m_server->listen(m_path))
        return Start::First;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Another start may have won the race a moment ago; otherwise the socket was left
        // by a program that did not end cleanly and nobody answers on it.
        if (handOverToRunningInstance())
            return Start::HandedOver;
        if (QLocalServer::removeServer(m_path) && m_server->listen(m_path))
            return Start::First;
    }
    qCWarning(lcApp) << "cannot listen on" << m_path << ":" << m_server->errorString();
    return Start::Alone;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsOurUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
    socket->disconnectFromServer();
    if (line == kReopen && m_onReopen)
        m_onReopen();
}

} // namespace hrl
