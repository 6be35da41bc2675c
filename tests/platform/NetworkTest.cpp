// The network factory: service URLs and their test base, and TLS peers verified against the
// system's authorities only, unless a test adds its own (a loopback HTTPS server with a
// certificate signed by a throwaway authority).
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestTlsServer.h"

#include "platform/Network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace hrl {
namespace {

TEST(Network, ServiceUrlsUseTheBuildHostUnlessATestBaseIsSet) {
    EXPECT_FALSE(weatherHost().isEmpty());
    EXPECT_EQ(Network::serviceUrl("http", "example.org", "/a/B.TXT").toString(),
              "http://example.org/a/B.TXT");
    Network::setTestBaseUrl(QUrl("http://127.0.0.1:8123"));
    EXPECT_EQ(Network::serviceUrl("http", "example.org", "/a/B.TXT").toString(),
              "http://127.0.0.1:8123/a/B.TXT");
    Network::setTestBaseUrl(QUrl());
    EXPECT_EQ(Network::serviceUrl("https", "example.org", "/x").toString(),
              "https://example.org/x");
}

TEST(Network, TlsPeersAreVerifiedAgainstTheTestAuthorityOnly) {
    test::TestTlsServer server;
    ASSERT_TRUE(server.start());
    const QUrl url(server.baseUrl().toString() + QStringLiteral("/check"));

    const auto get = [&] {
        QNetworkReply* reply = Network::accessManager().get(Network::request(url));
        QElapsedTimer t;
        t.start();
        while (!reply->isFinished() && t.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto result = std::make_pair(reply->error(), reply->readAll());
        reply->deleteLater();
        return result;
    };
    EXPECT_EQ(get().first, QNetworkReply::SslHandshakeFailedError);
    const QList<QSslCertificate> authority = server.authority();
    ASSERT_EQ(authority.size(), 1);
    Network::setTestCertificateAuthorities(authority);
    const auto ok = get();
    EXPECT_EQ(ok.first, QNetworkReply::NoError);
    EXPECT_EQ(ok.second, "ok");
    Network::setTestCertificateAuthorities({});
    EXPECT_EQ(get().first, QNetworkReply::SslHandshakeFailedError);
}

} // namespace
} // namespace hrl
