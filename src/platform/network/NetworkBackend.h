#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <utility>

// The boundary between the program and libhrl_network.so, the one part of it built over
// Qt Network. A start uses no network, so the library (and the TLS, proxy and Kerberos
// libraries below it) is opened at the first transfer. Only plain interfaces cross it: the
// library shares no QObject type, and so no meta-object, with the program.
namespace hrl {

// Bumped whenever anything below changes: a library of another build is refused.
inline constexpr int kNetworkBackendVersion = 1;
// extern "C" NetworkBackend* hrl_network_backend(int version): null for another version.
inline constexpr const char* kNetworkBackendEntry = "hrl_network_backend";

// A GET: HTTP/1.1, nothing cached, the peer of https verified against the system's
// authorities and the test ones.
struct NetworkRequest {
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // The transfer ends after this long without data; zero waits for ever.
    std::chrono::milliseconds quietTimeout{0};
    // Redirects are followed unless they lead from https to http; when refused, none is
    // followed and each is announced (the transfer then waits to be aborted).
    bool followRedirects = true;
};

// Why a transfer failed. Those before Proxy are the transport's own.
enum class NetworkError {
    None,
    ConnectionRefused,
    RemoteHostClosed,
    HostNotFound,
    Timeout,
    OperationCanceled,
    SslHandshakeFailed,
    TemporaryNetworkFailure,
    NetworkSessionFailed,
    TooManyRedirects,
    InsecureRedirect,
    OtherTransport,
    Proxy,        // any failure of the proxy
    Content,      // the server answered, with an error or in a way not understood
    Unavailable,  // the network library could not be loaded
};

// What the library tells the program of one transfer, on the thread that started it.
class NetworkTransferEvents {
public:
    virtual void transferMetaDataChanged() = 0;
    virtual void transferReadyRead() = 0;
    virtual void transferProgress(qint64 received, qint64 total) = 0;
    virtual void transferRedirected(const QUrl& target) = 0;
    virtual void transferFinished() = 0;

protected:
    ~NetworkTransferEvents() = default;
};

// One transfer under way in the library; destroying it aborts it.
class NetworkBackendTransfer {
public:
    virtual ~NetworkBackendTransfer() = default;
    // Everything received when `maxSize` is negative.
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual qint64 bytesAvailable() const = 0;
    virtual bool isFinished() const = 0;
    // -1 before a status line arrived.
    virtual int httpStatus() const = 0;
    virtual QByteArray rawHeader(const QByteArray& name) const = 0;
    // -1 when the server gives none.
    virtual qint64 contentLength() const = 0;
    // The address answered last, after redirects.
    virtual QUrl url() const = 0;
    virtual NetworkError error() const = 0;
    virtual QString errorString() const = 0;
    // Ends the transfer: finished is announced at once unless it was already.
    virtual void abort() = 0;
};

class NetworkBackend {
public:
    virtual NetworkBackendTransfer* get(const NetworkRequest& request,
                                        NetworkTransferEvents& events) = 0;
    // PEM certificates trusted besides the system's; empty removes them.
    virtual void setTestCertificateAuthorities(const QByteArray& pem) = 0;
    // False only when the system says it is disconnected.
    virtual bool isNetworkReachable() = 0;

protected:
    ~NetworkBackend() = default;
};

} // namespace hrl
