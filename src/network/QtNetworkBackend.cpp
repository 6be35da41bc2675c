// The program's transfers over Qt Network, loaded by the program at its first transfer
// (platform/NetworkBackend.h): the only code of it that links Qt Network.
#include "platform/network/NetworkBackend.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace hrl {

namespace {

// Codes with a counterpart are mapped by name and the rest by range. Qt numbers its errors in
// groups: transport below 101, proxy from 101, content from 201, then protocol and server errors.
// The two checks must therefore stay in ascending order, and everything from 201 up, a server's
// 500 included, ends as Content.
NetworkError errorOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError: return NetworkError::None;
    case QNetworkReply::ConnectionRefusedError: return NetworkError::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError: return NetworkError::RemoteHostClosed;
    case QNetworkReply::HostNotFoundError: return NetworkError::HostNotFound;
    case QNetworkReply::TimeoutError: return NetworkError::Timeout;
    case QNetworkReply::OperationCanceledError: return NetworkError::OperationCanceled;
    case QNetworkReply::SslHandshakeFailedError: return NetworkError::SslHandshakeFailed;
    case QNetworkReply::TemporaryNetworkFailureError: return NetworkError::TemporaryNetworkFailure;
    case QNetworkReply::NetworkSessionFailedError: return NetworkError::NetworkSessionFailed;
    case QNetworkReply::TooManyRedirectsError: return NetworkError::TooManyRedirects;
    case QNetworkReply::InsecureRedirectError: return NetworkError::InsecureRedirect;
    default: break;
    }
    if (error < QNetworkReply::ProxyConnectionRefusedError)
        return NetworkError::OtherTransport;
    if (error < QNetworkReply::ContentAccessDenied)
        return NetworkError::Proxy;
    return NetworkError::Content;
}

// Wraps one reply, passes its signals on to the events and deletes it at the end. The connections
// hold the events by reference, so the receiver must live at least as long as this object.
class QtTransfer final : public NetworkBackendTransfer {
public:
    QtTransfer(QNetworkReply* reply, NetworkTransferEvents& events) : m_reply(reply) {
        // The receiver of all the connections, so that the destructor can cut exactly these and
        // leave others on the reply alone.
        QObject* context = &m_context;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, context,
                         [&events] { events.transferMetaDataChanged(); });
        QObject::connect(reply, &QNetworkReply::readyRead, context,
                         [&events] { events.transferReadyRead(); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, context,
                         [&events](qint64 received, qint64 total) {
                             events.transferProgress(received, total);
                         });
        // Under the user-verified policy Qt follows a redirect only after redirectAllowed is
        // emitted, which this class does not do; the target is then reported without being
        // fetched.
        QObject::connect(reply, &QNetworkReply::redirected, context,
                         [&events](const QUrl& target) { events.transferRedirected(target); });
        QObject::connect(reply, &QNetworkReply::finished, context,
                         [&events] { events.transferFinished(); });
    }
    ~QtTransfer() override {
        if (!m_reply)
            return;
        // Only our own connections go, not the access manager's; the events' receiver is
        // being destroyed, so the abort announces nothing.
        QObject::disconnect(m_reply, nullptr, &m_context, nullptr);
        // abort() emits finished at once, which is why the connections are cut first.
        m_reply->abort();
        // Deletion waits for the event loop, because this destructor may run inside one of the
        // reply's own signals.
        m_reply->deleteLater();
    }

    // A negative size asks for everything that has arrived so far, not for the whole body.
    QByteArray read(qint64 maxSize) override {
        return maxSize < 0 ? m_reply->readAll() : m_reply->read(maxSize);
    }
    qint64 bytesAvailable() const override { return m_reply->bytesAvailable(); }
    bool isFinished() const override { return m_reply->isFinished(); }
    // -1 until the response headers have arrived, and when there is no HTTP answer, as after a
    // refused connection.
    int httpStatus() const override {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? status.toInt() : -1;
    }
    QByteArray rawHeader(const QByteArray& name) const override { return m_reply->rawHeader(name); }
    // -1 when the length is not known, as with a chunked response.
    qint64 contentLength() const override {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        return length.isValid() ? length.toLongLong() : -1;
    }
    QUrl url() const override { return m_reply->url(); }
    NetworkError error() const override { return errorOf(m_reply->error()); }
    QString errorString() const override { return m_reply->errorString(); }
    void abort() override { m_reply->abort(); }

private:
    QPointer<QNetworkReply> m_reply;
    QObject m_context; // of the connections to the events
};

// All transfers share one access manager, and with it connections and proxy settings; redirects,
// caching, timeout and trust are set anew on each request.
class QtNetworkBackend final : public NetworkBackend {
public:
    // Qt reports on the reply from the event loop, so connecting after get() misses no signal. The
    // backend keeps no pointer to the transfer it returns.
    NetworkBackendTransfer* get(const NetworkRequest& request,
                                NetworkTransferEvents& events) override {
        return new QtTransfer(accessManager().get(qtRequest(request)), events);
    }

    // Replaces the earlier list rather than adding to it. Data without a readable certificate
    // gives an empty list, which leaves the default trust.
    void setTestCertificateAuthorities(const QByteArray& pem) override {
        m_testAuthorities = QSslCertificate::fromData(pem, QSsl::Pem);
        // Connections are kept with the trust they were opened under: drop them.
        accessManager().clearConnectionCache();
    }

    // Only a definite Disconnected counts as unreachable. An unknown state, or a system without a
    // reachability backend, answers true, so that a transfer is not ruled out for lack of
    // information.
    bool isNetworkReachable() override {
        if (!m_reachabilityLoaded) {
            // Set before the load, so a failed load is not tried again on every call.
            m_reachabilityLoaded = true;
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        }
        const QNetworkInformation* info = QNetworkInformation::instance();
        return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
    }

private:
    static QNetworkAccessManager& accessManager() {
        // Created at first use, and bound to the thread that makes that first call, as a QObject
        // is. It is held by a pointer that is not deleted, so no destructor runs at exit after the
        // application object is gone.
        static QNetworkAccessManager* manager = [] {
            QNetworkProxyFactory::setUseSystemConfiguration(true);
            auto* m = new QNetworkAccessManager;
            m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
            return m;
        }();
        return *manager;
    }

    QNetworkRequest qtRequest(const NetworkRequest& from) const {
        QNetworkRequest request(from.url);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        // Overrides the manager's policy for this request. When redirects are followed, one from
        // https to http is refused and arrives as InsecureRedirect.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             from.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                  : QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        // Qt measures the time without any bytes moving, not the whole duration, so a long
        // download goes on while data arrives. Zero or less leaves the timeout unset.
        if (from.quietTimeout.count() > 0)
            request.setTransferTimeout(int(from.quietTimeout.count()));
        for (const auto& [name, value] : from.headers)
            request.setRawHeader(name, value);
        if (from.url.scheme() == QLatin1String("https")) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            // Added to the system's authorities, not put in their place, so ordinary servers still
            // verify.
            if (!m_testAuthorities.isEmpty())
                tls.addCaCertificates(m_testAuthorities);
            request.setSslConfiguration(tls);
        }
        return request;
    }

    QList<QSslCertificate> m_testAuthorities;
    bool m_reachabilityLoaded = false;
};

} // namespace

} // namespace hrl

// C linkage keeps the symbol name unmangled, so that it can be looked up by name in the loaded
// library.
extern "C" __attribute__((visibility("default"))) hrl::NetworkBackend*
hrl_network_backend(int version) {
    // Checked before anything is built: a caller made for another interface version gets null
    // instead of an object whose virtual functions may not match.
    if (version != hrl::kNetworkBackendVersion)
        return nullptr;
    // Never destroyed: the program keeps the library for its life.
    static auto* backend = new hrl::QtNetworkBackend;
    return backend;
}
