#pragma once

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace hrl {

// The program's one road to the network: a single access manager on the main thread that
// follows the system's proxy settings and always verifies TLS peers. Services are reached at
// hosts fixed by the build; tests point them at a loopback server of their own and may add
// a certificate authority of their own (there is no switch that ignores TLS errors).
class Network {
public:
    static QNetworkAccessManager& accessManager();

    // `scheme`://`host``path`, or the same path on the test base URL when one is set.
    static QUrl serviceUrl(const QString& scheme, const QString& host, const QString& path);
    // A GET request for `url`: HTTP/1.1, redirects followed unless they lead from https to
    // http, the peer verified against the system's authorities and the test ones.
    static QNetworkRequest request(const QUrl& url);

    // Test seams: an empty URL / list removes them.
    static void setTestBaseUrl(const QUrl& base);
    static void setTestCertificateAuthorities(const QList<QSslCertificate>& authorities);
};

// The host of the weather observations, a setting of the build.
QString weatherHost();

// Whether the network can be used at all: false only when the system says it is
// disconnected; an unknown state, or a system that cannot tell, lets the caller try.
class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool isNetworkReachable() = 0;
};

Reachability& reachability();
// Installs one (not owned); nullptr restores the system's.
void setReachability(Reachability* reachability);

} // namespace hrl
