#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace hrl::test {

// A loopback HTTPS server for one test: a throw-away certificate authority and a
// certificate for 127.0.0.1 made with openssl, and tests/fixtures/tls_server.py serving
// "ok", or the files of `documentRoot` when one is given.
class TestTlsServer {
public:
    TestTlsServer() = default;
    ~TestTlsServer();

    // False when the certificates or the server could not be made.
    bool start(const QString& documentRoot = {});
    void stop();
    QUrl baseUrl() const;
    int port() const { return m_port; }
    // The authority that signed the server's certificate, in PEM.
    QByteArray authority() const;
    // "<path> <User-Agent>" of each request so far.
    QStringList requests();

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QStringList m_requests;
};

} // namespace hrl::test
