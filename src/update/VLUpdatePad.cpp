/*
 * Fetches the update list in one network transfer and gives the delegate either the parsed list or
 * an error. The bytes gather in m_incrementalData until the transfer finishes and are then read as
 * a property list. m_connection marks the running transfer; cancelUpdate clears it and cuts its
 * signals, so a new fetch replaces the old one without a report.
 */
#include "VLUpdatePad.h"

#include "UpdateLogging.h"

#include "platform/network/Network.h"
#include "platform/plist/PropertyList.h"

namespace hrl {

namespace {

constexpr std::chrono::milliseconds kTimeout{30000};

UpdateError connectionError(const NetworkTransfer& reply) {
    using namespace updateerror;
    qint64 code = Unknown;
    // Reachability is asked first: without a network, even a host that was not found counts as no
    // connection, which decides the stored result and the alert's text.
    if (!reachability().isNetworkReachable()) {
        code = NotConnectedToInternet;
    } else {
        switch (reply.error()) {
        case NetworkTransfer::Error::RemoteHostClosed:
            code = NetworkConnectionLost;
            break;
        case NetworkTransfer::Error::Timeout:
        // cancelUpdate disconnects before it aborts, so its own cancellations do not arrive here;
        // one that does is treated as a timeout.
        case NetworkTransfer::Error::OperationCanceled:
            code = TimedOut;
            break;
        case NetworkTransfer::Error::HostNotFound:
            code = CannotFindHost;
            break;
        case NetworkTransfer::Error::ConnectionRefused:
            code = CannotConnectToHost;
            break;
        case NetworkTransfer::Error::SslHandshakeFailed:
            code = SecureConnectionFailed;
            break;
        case NetworkTransfer::Error::NetworkSessionFailed:
        case NetworkTransfer::Error::TemporaryNetworkFailure:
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
    NetworkRequest request;
    request.url = url;
    request.followRedirects = false;
    request.quietTimeout = kTimeout;
    // A null string leaves the header out, while an empty one still sends it.
    if (!m_userAgentString.isNull())
        request.headers.append({"User-Agent", m_userAgentString.toUtf8()});
    m_incrementalData.clear();
    NetworkTransfer* reply = Network::get(request);
    m_connection = reply;
    // New headers begin a new answer, so bytes from an earlier one are dropped.
    connect(reply, &NetworkTransfer::metaDataChanged, this, [this] { m_incrementalData.clear(); });
    connect(reply, &NetworkTransfer::readyRead, this, [this, reply] {
        m_incrementalData += reply->readAll();
        // Checked with each chunk, so that a list that is too long is stopped on the way and not
        // first gathered whole.
        if (m_incrementalData.size() > kMaximumSize)
            fail({QString(updateerror::CheckDomain), updateerror::InvalidUpdateList,
                  QStringLiteral("The update list is too long")});
    });
    connect(reply, &NetworkTransfer::redirected, this, [this](const QUrl& target) {
        qCInfo(lcUpdate) << "Update list redirected to" << target << "- not followed";
        fail({QString(updateerror::URLDomain), updateerror::RedirectRefused,
              QStringLiteral("Redirect refused")});
    });
    connect(reply, &NetworkTransfer::finished, this, &VLUpdatePad::connectionDidFinish);
}

void VLUpdatePad::cancelUpdate() {
    if (!m_connection)
        return;
    NetworkTransfer* reply = m_connection;
    // Cleared before the abort, which can finish the transfer at once; connectionDidFinish returns
    // when it finds null.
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
    NetworkTransfer* reply = m_connection;
    if (!reply)
        return;
    // Picks up bytes that no readyRead has taken yet.
    m_incrementalData += reply->readAll();
    // A server's error page is an answer like any other: its body decides.
    const bool answered = reply->httpStatus().has_value();
    // A 404 whose body is a valid list is thus accepted, while a transfer that broke off before
    // any status is a connection error.
    if (reply->error() != NetworkTransfer::Error::None && !answered) {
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

// A connection lost on the way counts as none, so both codes lead to the same stored result and
// message.
bool errorIsNotConnectedToInternet(const UpdateError& error) {
    return error.domain == updateerror::URLDomain &&
           (error.code == updateerror::NotConnectedToInternet ||
            error.code == updateerror::NetworkConnectionLost);
}

} // namespace hrl
