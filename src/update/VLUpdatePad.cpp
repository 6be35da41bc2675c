#include "VLUpdatePad.h"

#include "UpdateLogging.h"

#include "platform/Network.h"
#include "platform/PropertyList.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace hrl {

namespace {

constexpr int kTimeoutMs = 30000;

UpdateError connectionError(const QNetworkReply& reply) {
    using namespace updateerror;
    qint64 code = Unknown;
    if (!reachability().isNetworkReachable()) {
        code = NotConnectedToInternet;
    } else {
        switch (reply.error()) {
        case QNetworkReply::RemoteHostClosedError:
            code = NetworkConnectionLost;
            break;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:
            code = TimedOut;
            break;
        case QNetworkReply::HostNotFoundError:
            code = CannotFindHost;
            break;
        case QNetworkReply::ConnectionRefusedError:
            code = CannotConnectToHost;
            break;
        case QNetworkReply::SslHandshakeFailedError:
            code = SecureConnectionFailed;
            break;
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
            code = NotConnectedToInternet;
            break;
        default:
            break;
        }
    }
    return {URLDomain, code, reply.errorString()};
}

} // namespace

VLUpdatePad::~VLUpdatePad() {
    cancelUpdate();
}

void VLUpdatePad::fetchUpdatePadFromURL(const QUrl& url) {
    cancelUpdate();
    QNetworkRequest request = Network::request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(kTimeoutMs);
    if (!m_userAgentString.isNull())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgentString);
    m_incrementalData.clear();
    QNetworkReply* reply = Network::accessManager().get(request);
    m_connection = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { m_incrementalData.clear(); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_incrementalData += reply->readAll();
        if (m_incrementalData.size() > kMaximumSize)
            fail({QString(updateerror::CheckDomain), updateerror::InvalidUpdateList,
                  QStringLiteral("The update list is too long")});
    });
    connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        qCInfo(lcUpdate) << "Update list redirected to" << target << "- not followed";
        fail({QString(updateerror::URLDomain), updateerror::RedirectRefused,
              QStringLiteral("Redirect refused")});
    });
    connect(reply, &QNetworkReply::finished, this, &VLUpdatePad::connectionDidFinish);
}

void VLUpdatePad::cancelUpdate() {
    if (!m_connection)
        return;
    QNetworkReply* reply = m_connection;
    m_connection = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void VLUpdatePad::fail(const UpdateError& error) {
    cancelUpdate();
    if (m_delegate)
        m_delegate->updatePadFailedToLoad(*this, error);
}

void VLUpdatePad::connectionDidFinish() {
    QNetworkReply* reply = m_connection;
    if (!reply)
        return;
    m_incrementalData += reply->readAll();
    // A server's error page is an answer like any other: its body decides.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError && !answered) {
        const UpdateError error = connectionError(*reply);
        fail(error);
        return;
    }
    m_connection = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    std::optional<Value> root = plist::read(m_incrementalData);
    m_incrementalData.clear();
    if (root)
        m_list = UpdateList::fromValue(*root);
    if (!m_list) {
        if (m_delegate)
            m_delegate->updatePadFailedToLoad(
                *this, {QString(updateerror::CheckDomain), updateerror::InvalidUpdateList,
                        QStringLiteral("The update list is missing or not valid")});
        return;
    }
    if (m_delegate)
        m_delegate->updatePadDidFinishLoading(*this);
}

bool errorIsNotConnectedToInternet(const UpdateError& error) {
    return error.domain == updateerror::URLDomain &&
           (error.code == updateerror::NotConnectedToInternet ||
            error.code == updateerror::NetworkConnectionLost);
}

} // namespace hrl
