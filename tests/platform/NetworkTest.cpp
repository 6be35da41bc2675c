// The network factory: service URLs and their test base, and TLS peers verified against the
// system's authorities only, unless a test adds its own (a loopback HTTPS server with a
// certificate signed by a throwaway authority).
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "platform/Network.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

TEST(Network, ServiceUrlsUseTheBuildHostUnlessATestBaseIsSet) {
    EXPECT_FALSE(weatherHost().isEmpty());
    EXPECT_EQ(Network::serviceUrl("http", "example.org", "/a/B.TXT").toString(),
              "http://example.org/a/B.TXT");
    // The base replaces scheme, host and port, while the path is kept with its upper and lower
    // case.
    Network::setTestBaseUrl(QUrl("http://127.0.0.1:8123"));
    EXPECT_EQ(Network::serviceUrl("http", "example.org", "/a/B.TXT").toString(),
              "http://127.0.0.1:8123/a/B.TXT");
    // An empty URL switches the base off again. The setting is static, so leaving it in place
    // would redirect requests of later tests in this process.
    Network::setTestBaseUrl(QUrl());
    EXPECT_EQ(Network::serviceUrl("https", "example.org", "/x").toString(),
              "https://example.org/x");
}

// Returns false if the program can't be started, runs longer than 30 seconds or ends with a
// nonzero code. The exit code is looked at only after the process has finished.
bool run(const QString& program, const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

TEST(Network, TlsPeersAreVerifiedAgainstTheTestAuthorityOnly) {
    QTemporaryDir dir;
    const QString d = dir.path();
    ASSERT_TRUE(run("openssl",
                    {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                     "ca.pem", "-days", "2", "-subj", "/CN=Horalith Test Authority"},
                    d));
    ASSERT_TRUE(run("openssl",
                    {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                     "server.csr", "-subj", "/CN=127.0.0.1"},
                    d));
    // Puts the loopback address into the server certificate's alternative names, to match the host
    // in the URL. The file is closed before openssl reads it.
    QFile ext(dir.filePath("san.ext"));
    ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    ASSERT_TRUE(run("openssl",
                    {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                     "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.ext"},
                    d));

    QProcess server;
    server.start("python3", {test::fixturePath("tls_server.py"), dir.filePath("server.pem"),
                             dir.filePath("server.key")});
    ASSERT_TRUE(server.waitForReadyRead(10000));
    // The server reports its port as its first line of output. Text that isn't a number becomes 0
    // and is stopped by the next check.
    const int port = server.readLine().trimmed().toInt();
    ASSERT_GT(port, 0);
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/check").arg(port));

    // The reply advances only while events are processed, so this polls for up to 15 seconds.
    // Error and body are taken before the reply is given up for deletion.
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
    // The same server is asked three times. Failing before the authority is added shows that the
    // later success comes from that authority and not from the system's list.
    EXPECT_EQ(get().first, QNetworkReply::SslHandshakeFailedError);
    const QList<QSslCertificate> authority = QSslCertificate::fromPath(dir.filePath("ca.pem"));
    ASSERT_EQ(authority.size(), 1);
    Network::setTestCertificateAuthorities(authority);
    const auto ok = get();
    EXPECT_EQ(ok.first, QNetworkReply::NoError);
    EXPECT_EQ(ok.second, "ok");
    // An empty list withdraws the authority. The next request must fail again, so a connection
    // kept from the successful one must not be reused for it.
    Network::setTestCertificateAuthorities({});
    EXPECT_EQ(get().first, QNetworkReply::SslHandshakeFailedError);

    // Closing its standard input lets the server end by itself; if it hasn't after three seconds,
    // it is killed.
    server.closeWriteChannel();
    if (!server.waitForFinished(3000))
        server.kill();
    server.waitForFinished(3000);
}

} // namespace
} // namespace hrl
