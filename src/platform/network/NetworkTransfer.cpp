/*
 * Loads the network library through its single entry function and wraps one of its transfers as a
 * QObject with signals. With a backend, calls go to m_transfer, whose events come back as signals.
 * Without one, the object acts as a failed transfer: it has no data, reports Unavailable and
 * finishes once.
 */
#include "platform/network/NetworkTransfer.h"

#include "platform/process/SharedLibrary.h"

#include <QFile>

namespace hrl {

NetworkLibrary NetworkLibrary::open(const QString& path) {
    using Entry = NetworkBackend*(int);
    SharedLibrary library(QFile::encodeName(path).constData());
    Entry* entry = nullptr;
    if (!library.resolve(entry, kNetworkBackendEntry))
        return {nullptr, library.error()};
    // The entry returns null when its version differs from the one this program was built with.
    if (NetworkBackend* backend = entry(kNetworkBackendVersion))
        return {backend, {}};
    return {nullptr, QStringLiteral("%1 belongs to another build of the program").arg(path)};
}

NetworkTransfer::NetworkTransfer(const NetworkLibrary& library, const NetworkRequest& request,
                                 QObject* parent)
    : QObject(parent), m_url(request.url) {
    if (library.backend) {
        m_transfer.reset(library.backend->get(request, *this));
        return;
    }
    m_unavailable =
        QStringLiteral("The network support of Horalith could not be loaded: %1").arg(library.error);
    // Queued, so that the caller can connect to finished after the constructor returns. With this
    // as context, the call is dropped if the transfer is deleted first.
    QMetaObject::invokeMethod(this, [this] { finishUnavailable(); }, Qt::QueuedConnection);
}

NetworkTransfer::~NetworkTransfer() = default;

void NetworkTransfer::finishUnavailable() {
    // Both abort() and the queued call end here, so whichever comes second must not emit again.
    if (m_unavailableFinished)
        return;
    // Set before the signal, so that isFinished() is already true in the connected slots.
    m_unavailableFinished = true;
    Q_EMIT finished();
}

QByteArray NetworkTransfer::read(qint64 maxSize) {
    return m_transfer ? m_transfer->read(maxSize) : QByteArray();
}

qint64 NetworkTransfer::bytesAvailable() const {
    return m_transfer ? m_transfer->bytesAvailable() : 0;
}

bool NetworkTransfer::isFinished() const {
    return m_transfer ? m_transfer->isFinished() : m_unavailableFinished;
}

std::optional<int> NetworkTransfer::httpStatus() const {
    // Both a missing library and a missing status line give -1, which becomes an empty optional.
    const int status = m_transfer ? m_transfer->httpStatus() : -1;
    return status < 0 ? std::nullopt : std::optional<int>(status);
}

QByteArray NetworkTransfer::rawHeader(const QByteArray& name) const {
    return m_transfer ? m_transfer->rawHeader(name) : QByteArray();
}

qint64 NetworkTransfer::contentLength() const {
    return m_transfer ? m_transfer->contentLength() : -1;
}

QUrl NetworkTransfer::url() const {
    return m_transfer ? m_transfer->url() : m_url;
}

NetworkTransfer::Error NetworkTransfer::error() const {
    return m_transfer ? m_transfer->error() : Error::Unavailable;
}

QString NetworkTransfer::errorString() const {
    return m_transfer ? m_transfer->errorString() : m_unavailable;
}

void NetworkTransfer::abort() {
    if (m_transfer)
        m_transfer->abort();
    else
        finishUnavailable();
}

} // namespace hrl
