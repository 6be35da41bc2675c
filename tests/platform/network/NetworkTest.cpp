// The network factory: service URLs and their test base, and TLS peers verified against the
// system's authorities only, unless a test adds its own (a loopback HTTPS server with a
// certificate signed by a throwaway authority); transfers through the program's network
// library, and a clear failure when it cannot be loaded.
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "TestTlsServer.h"

#include "platform/bundles/Bundle.h"
#include "platform/network/Network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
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
        NetworkTransfer* reply = Network::get(url);
        QElapsedTimer t;
        t.start();
        while (!reply->isFinished() && t.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto result = std::make_pair(reply->error(), reply->readAll());
        reply->deleteLater();
        return result;
    };
    EXPECT_EQ(get().first, NetworkTransfer::Error::SslHandshakeFailed);
    const QByteArray authority = server.authority();
    ASSERT_TRUE(authority.startsWith("-----BEGIN CERTIFICATE-----"));
    Network::setTestCertificateAuthorities(authority);
    const auto ok = get();
    EXPECT_EQ(ok.first, NetworkTransfer::Error::None);
    EXPECT_EQ(ok.second, "ok");
    Network::setTestCertificateAuthorities({});
    EXPECT_EQ(get().first, NetworkTransfer::Error::SslHandshakeFailed);
}

// The library lives beside the executable of the bundle; one that is missing, or not ours,
// leaves a transfer that fails with the reason, from the event loop as a refused connection
// does, and an abort before then ends it once.
TEST(Network, ATransferWithoutTheLibraryFailsWithTheReason) {
    EXPECT_EQ(Network::libraryPath(), Bundle::mainBundle().contentsPath() + "/MacOS/libhrl_network.so");
    EXPECT_TRUE(QFileInfo::exists(Network::libraryPath()));

    const QString missing = test::buildBundlePath() + "/Contents/MacOS/libhrl_nowhere.so";
    const QString notOurs = QStringLiteral("libz.so.1"); // loaded by Qt already
    for (const QString& path : {missing, notOurs}) {
        const NetworkLibrary library = NetworkLibrary::open(path);
        EXPECT_EQ(library.backend, nullptr) << path.toStdString();
        for (const bool aborted : {false, true}) {
            NetworkRequest request;
            request.url = QUrl("https://127.0.0.1:1/x");
            NetworkTransfer transfer(library, request);
            int finished = 0;
            QObject::connect(&transfer, &NetworkTransfer::finished, [&] { ++finished; });
            EXPECT_FALSE(transfer.isFinished());
            if (aborted)
                transfer.abort();
            EXPECT_EQ(finished, aborted ? 1 : 0) << "finished before the event loop";
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(finished, 1);
            EXPECT_TRUE(transfer.isFinished());
            EXPECT_EQ(transfer.error(), NetworkTransfer::Error::Unavailable);
            EXPECT_FALSE(transfer.httpStatus());
            EXPECT_EQ(transfer.url(), request.url);
            const QString why = transfer.errorString();
            EXPECT_TRUE(why.startsWith("The network support of Horalith could not be loaded: "))
                << why.toStdString();
            EXPECT_TRUE(why.contains(path)) << why.toStdString();
        }
    }
}

} // namespace
} // namespace hrl
