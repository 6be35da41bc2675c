#pragma once

// A panel's side of the tray protocols for tests: a StatusNotifierWatcher that records the
// items registered with it, a recorder of bus signals, and calls that keep the event loop
// running while they wait (the item answering may live in the same thread).

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QObject>
#include <QStringList>

namespace hrl::test {

// Sends `call` and runs the event loop until its reply (or an error after `timeoutMs`).
QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call,
                         int timeoutMs = 5000);
// org.freedesktop.DBus.Properties.Get; an invalid variant on error.
QVariant busProperty(const QDBusConnection& connection, const QString& service, const QString& path,
                     const QString& interface, const QString& name);

// org.kde.StatusNotifierWatcher on a connection of its own.
class FakeStatusNotifierWatcher : public QDBusVirtualObject {
public:
    explicit FakeStatusNotifierWatcher(const QString& address);
    ~FakeStatusNotifierWatcher() override;

    // Takes the well-known name (again) / gives it up.
    bool start();
    void stop();
    const QStringList& registrations() const { return m_registrations; }
    QDBusConnection& connection() { return m_connection; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    QString m_name;
    QDBusConnection m_connection;
    QStringList m_registrations;
};

// Records the signals of one interface at one path, from any sender.
class BusSignalRecorder : public QObject {
    Q_OBJECT
public:
    BusSignalRecorder(QDBusConnection connection, const QString& path, const QString& interface);
    QList<QDBusMessage> received;
    qsizetype count(const QString& member) const;
    QList<QDBusMessage> named(const QString& member) const;

public Q_SLOTS:
    void record(const QDBusMessage& message) { received.append(message); }
};

} // namespace hrl::test
