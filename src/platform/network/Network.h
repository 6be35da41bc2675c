#pragma once

#include "platform/network/NetworkTransfer.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace hrl {

// The program's one road to the network: libhrl_network.so beside the executable, opened at
// the first transfer, with a single access manager on the main thread that follows the
// system's proxy settings and always verifies TLS peers. Services are reached at hosts fixed
// by the build; tests point them at a loopback server of their own and may add a certificate
// authority of their own (there is no switch that ignores TLS errors).
class Network {
public:
    // `scheme`://`host``path`, or the same path on the test base URL when one is set.
    static QUrl serviceUrl(const QString& scheme, const QString& host, const QString& path);
    // Starts a GET (see NetworkRequest); the caller owns the transfer.
    static NetworkTransfer* get(const NetworkRequest& request);
    static NetworkTransfer* get(const QUrl& url);
    // Where the program's network library is looked for.
    static QString libraryPath();

    // Test seams: an empty URL / text removes them. `pem`: certificates in PEM.
    static void setTestBaseUrl(const QUrl& base);
    static void setTestCertificateAuthorities(const QByteArray& pem);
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
