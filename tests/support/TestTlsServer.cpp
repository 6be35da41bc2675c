/*
 * Issues a short-lived certificate with openssl and runs a Python HTTPS server with it as a child
 * process. start() must succeed before baseUrl() is of use; the server reports its port, and later
 * its requests, as lines on standard output. A client has to trust authority() to accept the
 * certificate. stop() may be called repeatedly and also runs on destruction.
 */
#include "TestTlsServer.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>

namespace hrl::test {

namespace {

// The working directory lets the openssl arguments name their files without a path.
bool run(const QStringList& args, const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

TestTlsServer::~TestTlsServer() {
    stop();
}

bool TestTlsServer::start(const QString& documentRoot) {
    const QString d = m_dir.path();
    // First a self-signed authority, then a key and signing request for the server. -nodes leaves
    // the keys unencrypted, so nothing asks for a passphrase.
    if (!run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
              "ca.pem", "-days", "2", "-subj", "/CN=Horalith Test Authority"},
             d) ||
        !run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
              "-subj", "/CN=127.0.0.1"},
             d))
        return false;
    QFile ext(m_dir.filePath("san.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    // Clients match an IP address against the subject alternative name, so the common name alone
    // would not do.
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    if (!run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
              "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "san.ext"},
             d))
        return false;
    QStringList args{fixturePath("tls_server.py"), m_dir.filePath("server.pem"),
                     m_dir.filePath("server.key")};
    if (!documentRoot.isEmpty())
        args << documentRoot;
    m_server.start(QStringLiteral("python3"), args);
    if (!m_server.waitForReadyRead(10000))
        return false;
    // The first line is the port; text that is not a number gives 0 and so a failed start.
    m_port = m_server.readLine().trimmed().toInt();
    return m_port > 0;
}

void TestTlsServer::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    // End of input is the server's cue to exit; it is killed if it still runs 3 seconds later.
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(3000))
        m_server.kill();
    m_server.waitForFinished(3000);
}

QUrl TestTlsServer::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port));
}

QByteArray TestTlsServer::authority() const {
    QFile file(m_dir.filePath("ca.pem"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects what the server has printed since the last call and returns the whole list so far. An
// unfinished line is left for the next call.
QStringList TestTlsServer::requests() {
    QCoreApplication::processEvents();
    m_server.waitForReadyRead(50);
    while (m_server.canReadLine()) {
        const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
        // The prefix is 8 characters long, so "REQUEST /a Agent" is stored as "/a Agent".
        if (line.startsWith(QLatin1String("REQUEST ")))
            m_requests << line.mid(8);
    }
    return m_requests;
}

} // namespace hrl::test
