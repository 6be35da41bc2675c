/*
 * Plays the tray host on a test bus and lets a test question the item it registers. The watcher
 * exports its object when built but takes the well-known name only in start(), so a test can make
 * the host appear and vanish. Calls are sent asynchronously while waitUntil() runs the event loop,
 * because a blocking call would deadlock with an item answering in the same thread.
 * BusSignalRecorder collects signals for a test to look through afterwards.
 */
#include "StatusHost.h"

#include "PrivateBus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace hrl::test {

QDBusMessage callAndWait(const QDBusConnection& connection, const QDBusMessage& call,
                         int timeoutMs) {
    QDBusPendingCall pending = connection.asyncCall(call, timeoutMs);
    // The extra second lets the call's own timeout end it first: with 5000 ms the loop waits up to
    // 6000, and reply() then holds the timeout error.
    waitUntil([&] { return pending.isFinished(); }, timeoutMs + 1000);
    return pending.reply();
}

QVariant busProperty(const QDBusConnection& connection, const QString& service, const QString& path,
                     const QString& interface, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get.setArguments({interface, name});
    const QDBusMessage reply = callAndWait(connection, get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get returns its value wrapped in a D-Bus variant, so the inner value is unpacked here.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

namespace {
// Gives each watcher its own connection name, "test-watcher-1", then "test-watcher-2", as Qt would
// otherwise hand back the existing connection.
int watcherConnections = 0;
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const QString& address)
    : m_name(QStringLiteral("test-watcher-%1").arg(++watcherConnections)),
      m_connection(QDBusConnection::connectToBus(address, m_name)) {
    m_connection.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), this);
}

// The object is withdrawn first, so no message can be dispatched to it while it is being
// destroyed.
FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
    m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(m_name);
}

bool FakeStatusNotifierWatcher::start() {
    return m_connection.registerService(kWatcher);
}

// Only the name is given up: the connection, the exported object and the recorded registrations
// stay, and start() can take the name again.
void FakeStatusNotifierWatcher::stop() {
    m_connection.unregisterService(kWatcher);
}

// Returning true tells QtDBus that the message was answered here; on false it sends an error reply
// itself.
bool FakeStatusNotifierWatcher::handleMessage(const QDBusMessage& message,
                                              const QDBusConnection& connection) {
    if (message.interface() == kWatcher &&
        message.member() == QLatin1String("RegisterStatusNotifierItem") &&
        !message.arguments().isEmpty()) {
        m_registrations.append(message.arguments().first().toString());
        connection.send(message.createReply());
        return true;
    }
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
        // The arguments of Get are the interface and then the property, so the name is at index 1.
        // value() gives an empty name when it is absent.
        const QString property = message.arguments().value(1).toString();
        QVariant value;
        if (property == QLatin1String("IsStatusNotifierHostRegistered"))
            value = true;
        else if (property == QLatin1String("ProtocolVersion"))
            value = 0;
        else if (property == QLatin1String("RegisteredStatusNotifierItems"))
            value = m_registrations;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
    return false;
}

QString FakeStatusNotifierWatcher::introspect(const QString&) const {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
        "</interface>");
}

BusSignalRecorder::BusSignalRecorder(QDBusConnection connection, const QString& path,
                                     const QString& interface) {
    // The empty service and signal name match any sender and any signal, and a slot taking
    // QDBusMessage accepts them whatever their arguments.
    connection.connect(QString(), path, interface, QString(), this, SLOT(record(QDBusMessage)));
}

qsizetype BusSignalRecorder::count(const QString& member) const {
    return named(member).size();
}

QList<QDBusMessage> BusSignalRecorder::named(const QString& member) const {
    QList<QDBusMessage> out;
    for (const QDBusMessage& m : received)
        if (m.member() == member)
            out.append(m);
    return out;
}

} // namespace hrl::test
