/*
 * Shares one access manager, builds the URLs and requests meant for it, and answers whether the
 * network is up. The test overrides are file-level globals without a lock, read at each call, so a
 * change affects only the URLs and requests built after it.
 */
#include "Network.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkProxyFactory>
#include <QSslConfiguration>

#ifndef HRL_WEATHER_HOST
#define HRL_WEATHER_HOST "tgftp.nws.noaa.gov"
#endif

namespace hrl {

namespace {

QUrl gTestBase;
QList<QSslCertificate> gTestAuthorities;

class SystemReachability final : public Reachability {
public:
    bool isNetworkReachable() override {
        // Loading waits for the first question because this object is constructed before main(),
        // when there is no application object yet. The flag is set whatever the outcome, so a
        // failed load is not repeated.
        if (!m_loaded) {
            m_loaded = true;
            QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
        }
        const QNetworkInformation* info = QNetworkInformation::instance();
        return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
    }

private:
    bool m_loaded = false;
};

SystemReachability gSystemReachability;
Reachability* gReachability = nullptr;

} // namespace

QNetworkAccessManager& Network::accessManager() {
    // Made at the first call and never deleted, so its destructor cannot run at exit after the
    // application object has gone.
    static QNetworkAccessManager* manager = [] {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        auto* m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}

QUrl Network::serviceUrl(const QString& scheme, const QString& host, const QString& path) {
    QUrl url;
    if (gTestBase.isValid() && !gTestBase.isEmpty()) {
        // The base keeps its scheme, host and port; only its path is replaced below. A base ending
        // in :8080/x asked for /a gives :8080/a.
        url = gTestBase;
    } else {
        url.setScheme(scheme);
        url.setHost(host);
    }
    url.setPath(path);
    return url;
}

QNetworkRequest Network::request(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A reply is fetched anew even if the manager is given a cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // These add to the default authorities rather than replace them, so ordinary hosts still
        // verify during a test.
        if (!gTestAuthorities.isEmpty())
            tls.addCaCertificates(gTestAuthorities);
        request.setSslConfiguration(tls);
    }
    return request;
}

void Network::setTestBaseUrl(const QUrl& base) {
    gTestBase = base;
}

void Network::setTestCertificateAuthorities(const QList<QSslCertificate>& authorities) {
    gTestAuthorities = authorities;
    // Connections are kept with the trust they were opened under: drop them.
    accessManager().clearConnectionCache();
}

QString weatherHost() {
    return QStringLiteral(HRL_WEATHER_HOST);
}

Reachability& reachability() {
    return gReachability ? *gReachability : gSystemReachability;
}

void setReachability(Reachability* r) {
    gReachability = r;
}

} // namespace hrl
