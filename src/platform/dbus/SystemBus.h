#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QString>

namespace hrl {

// The system bus address: DBUS_SYSTEM_BUS_ADDRESS when set (tests point it at a private
// daemon), else the standard socket.
QString systemBusAddress();

// A connection of its own to the bus at `address`, closed when the object goes. A bus that
// cannot be reached gives a connection that is not connected, at once.
class BusConnection {
public:
    explicit BusConnection(const QString& address);
    ~BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    QDBusConnection& connection() { return m_connection; }
    bool isConnected() const { return m_connection.isConnected(); }
    // Whether `service` has an owner or can be started by the bus.
    bool hasService(const QString& service) const;

private:
    QString m_name;
    QDBusConnection m_connection;
};

} // namespace hrl
