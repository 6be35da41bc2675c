#pragma once

#include "platform/network/NetworkBackend.h"

#include <QObject>
#include <memory>
#include <optional>

namespace hrl {

// libhrl_network.so once opened: its backend, or why it could not be had.
struct NetworkLibrary {
    NetworkBackend* backend = nullptr;
    QString error;

    static NetworkLibrary open(const QString& path);
};

// One GET through the network library. When the library could not be loaded it fails, with
// the reason, as a transfer that cannot connect does: finished comes from the event loop.
class NetworkTransfer final : public QObject, private NetworkTransferEvents {
    Q_OBJECT
public:
    using Error = NetworkError;

    NetworkTransfer(const NetworkLibrary& library, const NetworkRequest& request,
                    QObject* parent = nullptr);
    ~NetworkTransfer() override;

    QByteArray read(qint64 maxSize);
    QByteArray readAll() { return read(-1); }
    qint64 bytesAvailable() const;
    bool isFinished() const;
    // None before a status line arrived.
    std::optional<int> httpStatus() const;
    QByteArray rawHeader(const QByteArray& name) const;
    // -1 when the server gives none.
    qint64 contentLength() const;
    // The address answered last, after redirects.
    QUrl url() const;
    Error error() const;
    QString errorString() const;
    // Ends it; finished is emitted at once unless it was already.
    void abort();

Q_SIGNALS:
    void metaDataChanged();
    void readyRead();
    void downloadProgress(qint64 received, qint64 total);
    // Only for a request that refuses redirects: the target, not followed.
    void redirected(const QUrl& target);
    void finished();

private:
    void transferMetaDataChanged() override { Q_EMIT metaDataChanged(); }
    void transferReadyRead() override { Q_EMIT readyRead(); }
    void transferProgress(qint64 received, qint64 total) override {
        Q_EMIT downloadProgress(received, total);
    }
    void transferRedirected(const QUrl& target) override { Q_EMIT redirected(target); }
    void transferFinished() override { Q_EMIT finished(); }
    void finishUnavailable();

    std::unique_ptr<NetworkBackendTransfer> m_transfer;
    QUrl m_url;
    QString m_unavailable;
    bool m_unavailableFinished = false;
};

} // namespace hrl
