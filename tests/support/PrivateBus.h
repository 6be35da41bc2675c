/*
 * Starts a dbus-daemon on a configuration written to a temporary directory and keeps the address
 * it prints, which tests use to open their connections. A test builds a PrivateBus, checks
 * isRunning(), then hands address() to BusPeer objects, each of which opens a named connection,
 * claims a service name and sends signals under it. Setup failures do not throw: they leave the
 * address empty and a reason in error(). waitUntil() and settle() keep Qt's event loop turning in
 * the meantime, because D-Bus traffic for objects in this thread is delivered through it.
 */
#pragma once

// A private dbus-daemon for the length of a test, standing in for the system bus, and
// peers on it that play system services. Header-only so that any suite can use it.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

namespace hrl::test {

// Runs the event loop until `condition` holds or `timeoutMs` pass; whether it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Lets whatever is already on its way arrive.
inline void settle(int ms = 150) {
    // Always spends the whole time, which suits a check that something did not arrive, where there
    // is no condition to wait for.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            // The address stays empty on this and the other early returns, so isRunning() is false
            // and a test can skip or fail with this text.
            m_error = QStringLiteral("dbus-daemon is not installed (scripts/deps)");
            return;
        }
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write the bus configuration");
            return;
        }
        // %1 becomes the temporary directory, so the socket is created there. The policy lets a
        // peer own whatever name it asks for, including those of system services.
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        // QFile buffers its writes; closing puts the text on disk before the daemon reads it.
        file.close();
        // --nofork keeps the daemon as the direct child of m_process, so the destructor can end
        // it.
        m_process.start(daemon, {QStringLiteral("--config-file=") + config,
                                 QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        if (!m_process.waitForStarted(5000)) {
            m_error = QStringLiteral("dbus-daemon did not start");
            return;
        }
        // Output may come in pieces, so this waits for a complete line rather than for the first
        // bytes.
        QDeadlineTimer deadline(5000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
        if (m_address.isEmpty())
            m_error = QStringLiteral("dbus-daemon printed no address: ") +
                      QString::fromUtf8(m_process.readAllStandardError());
    }
    // Asks the daemon to end and kills it after 3 seconds. The waits let it finish before the
    // members are destroyed.
    ~PrivateBus() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    const QString& address() const { return m_address; }
    const QString& error() const { return m_error; }

private:
    // Declared before m_process and so destroyed after it: the directory with the socket and
    // configuration outlasts the daemon.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
    QString m_error;
};

// A connection of its own that owns a well-known name and sends signals as that service.
class BusPeer {
public:
    // Qt's connection names are process-wide, so the service in the name keeps peers of different
    // services apart. m_name must stay declared before m_connection, which is initialised from it.
    BusPeer(const QString& address, const QString& service)
        : m_name(QStringLiteral("test-peer-") + service),
          m_connection(QDBusConnection::connectToBus(address, m_name)) {
        m_registered = m_connection.isConnected() && m_connection.registerService(service);
    }
    ~BusPeer() { QDBusConnection::disconnectFromBus(m_name); }
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    bool isRegistered() const { return m_registered; }
    bool emitSignal(const QString& path, const QString& interface, const QString& member,
                    const QVariantList& arguments) {
        // A true result means the message was queued for sending, not that anyone received it.
        QDBusMessage m = QDBusMessage::createSignal(path, interface, member);
        m.setArguments(arguments);
        return m_connection.send(m);
    }

private:
    QString m_name;
    QDBusConnection m_connection;
    bool m_registered = false;
};

} // namespace hrl::test
