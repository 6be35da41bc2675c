/*
 * Opens separately named bus connections and asks the bus daemon which services it can offer. Each
 * connection gets a fresh name, is opened under it and is closed by it.
 */
#include "platform/dbus/SystemBus.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QtGlobal>

namespace hrl {

namespace {

// Qt hands back the existing connection when a name is reused, so a unique name is what keeps each
// object's connection its own.
QString nextConnectionName() {
    static int counter = 0;
    return QStringLiteral("horalith-bus-%1").arg(++counter);
}

// Bus calls made while starting up answer quickly or not at all.
constexpr int kCallTimeoutMs = 3000;

QDBusMessage busDaemonCall(const QDBusConnection& c, const QString& method,
                           const QVariantList& arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    m.setArguments(arguments);
    // Blocks the caller for up to 3000 ms. A timeout comes back as an error message, which makes
    // the QDBusReply built from it invalid.
    return c.call(m, QDBus::Block, kCallTimeoutMs);
}

} // namespace

QString systemBusAddress() {
    const QString env = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    // A variable that is set but empty counts as unset.
    return env.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket") : env;
}

BusConnection::BusConnection(const QString& address)
    : m_name(nextConnectionName()), m_connection(QDBusConnection::connectToBus(address, m_name)) {}

BusConnection::~BusConnection() { QDBusConnection::disconnectFromBus(m_name); }

// Asks for a running owner first and for startable names only if there is none, so it can block
// for two timeouts. A failed call counts as a no.
bool BusConnection::hasService(const QString& service) const {
    if (!m_connection.isConnected())
        return false;
    const QDBusReply<bool> owned =
        busDaemonCall(m_connection, QStringLiteral("NameHasOwner"), {service});
    if (owned.isValid() && owned.value())
        return true;
    const QDBusReply<QStringList> activatable =
        busDaemonCall(m_connection, QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(service);
}

} // namespace hrl
