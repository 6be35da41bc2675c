/*
 * Teaches Qt's D-Bus layer to write and read the menu structures. registerDBusMenuTypes has to run
 * before any of them crosses the bus, and the exporter's constructor calls it first. Each pair of
 * operators handles its fields in the same order, which is also their order on the wire, so a
 * change to one must be made in the other.
 */
#include "platform/dbus/DBusMenuTypes.h"

#include <QDBusMetaType>

namespace hrl {

void registerDBusMenuTypes() {
    // The static initialiser runs once per process, so each exporter can call this freely.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        // The adaptor's signatures name the lists by their aliases.
        qRegisterMetaType<DBusMenuItemList>("hrl::DBusMenuItemList");
        qRegisterMetaType<DBusMenuItemKeysList>("hrl::DBusMenuItemKeysList");
        qRegisterMetaType<DBusMenuEventList>("hrl::DBusMenuEventList");
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItem& item) {
    a.beginStructure();
    a << item.id << item.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItem& item) {
    a.beginStructure();
    a >> item.id >> item.properties;
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItemKeys& keys) {
    a.beginStructure();
    a << keys.id << keys.properties;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItemKeys& keys) {
    a.beginStructure();
    a >> keys.id >> keys.properties;
    a.endStructure();
    return a;
}

// A D-Bus signature cannot contain itself, so each child travels inside a variant, and writing
// that variant comes back to this operator. A leaf still writes an empty array, which needs its
// element type declared.
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayoutItem& item) {
    a.beginStructure();
    a << item.id << item.properties;
    a.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children)
        a << QDBusVariant(QVariant::fromValue(child));
    a.endArray();
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayoutItem& item) {
    a.beginStructure();
    a >> item.id >> item.properties;
    // The target may hold children from earlier use, and the loop only appends.
    item.children.clear();
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant wrapped;
        a >> wrapped;
        // A structure inside a variant arrives still undecoded as a QDBusArgument; reading it
        // recurses one level down.
        const QDBusArgument inner = wrapped.variant().value<QDBusArgument>();
        DBusMenuLayoutItem child;
        inner >> child;
        item.children.append(child);
    }
    a.endArray();
    a.endStructure();
    return a;
}

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& event) {
    a.beginStructure();
    a << event.id << event.eventId << event.data << event.timestamp;
    a.endStructure();
    return a;
}

const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& event) {
    a.beginStructure();
    a >> event.id >> event.eventId >> event.data >> event.timestamp;
    a.endStructure();
    return a;
}

} // namespace hrl
