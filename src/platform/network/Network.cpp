/*
 * Opens the network library on first use and shares it between all transfers and the reachability
 * check. Service addresses are built here too, and the test settings kept in the globals redirect
 * them or add certificate authorities.
 */
#include "platform/network/Network.h"

#include "platform/bundles/Bundle.h"

#ifndef HRL_WEATHER_HOST
#define HRL_WEATHER_HOST "tgftp.nws.noaa.gov"
#endif

namespace hrl {

namespace {

QUrl gTestBase;
QByteArray gTestAuthorities;
// Lets the test setter see whether the library is open without opening it by asking.
bool gLibraryOpened = false;

NetworkLibrary& programLibrary() {
    // Runs once; a failed open is kept as well and not tried again. Authorities set earlier are
    // handed over here, before the first transfer can start.
    static NetworkLibrary library = [] {
        NetworkLibrary opened = NetworkLibrary::open(Network::libraryPath());
        if (opened.backend && !gTestAuthorities.isEmpty())
            opened.backend->setTestCertificateAuthorities(gTestAuthorities);
        gLibraryOpened = true;
        return opened;
    }();
    return library;
}

class SystemReachability final : public Reachability {
public:
    // Asking opens the library if no transfer has done so yet.
    bool isNetworkReachable() override {
        NetworkBackend* backend = programLibrary().backend;
        // Without the library the transfer itself fails, with the reason.
        return !backend || backend->isNetworkReachable();
    }
};

SystemReachability gSystemReachability;
Reachability* gReachability = nullptr;

} // namespace

QUrl Network::serviceUrl(const QString& scheme, const QString& host, const QString& path) {
    QUrl url;
    // The test base replaces scheme and host together and keeps its port; only its path is
    // overwritten.
    if (gTestBase.isValid() && !gTestBase.isEmpty()) {
        url = gTestBase;
    } else {
        url.setScheme(scheme);
        url.setHost(host);
    }
    url.setPath(path);
    return url;
}

NetworkTransfer* Network::get(const NetworkRequest& request) {
    return new NetworkTransfer(programLibrary(), request);
}

NetworkTransfer* Network::get(const QUrl& url) {
    NetworkRequest request;
    request.url = url;
    return get(request);
}

QString Network::libraryPath() {
    return Bundle::mainBundle().contentsPath() + QStringLiteral("/MacOS/libhrl_network.so");
}

void Network::setTestBaseUrl(const QUrl& base) {
    gTestBase = base;
}

void Network::setTestCertificateAuthorities(const QByteArray& pem) {
    gTestAuthorities = pem;
    // Before the library is open the text just waits in gTestAuthorities; afterwards it must be
    // passed on directly.
    if (gLibraryOpened && programLibrary().backend)
        programLibrary().backend->setTestCertificateAuthorities(pem);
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
