#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariantMap>

namespace hrl {

// The wire types of the com.canonical.dbusmenu interface.

// One item's id and properties: (ia{sv}).
struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

// The properties of an item that went back to their defaults: (ias).
struct DBusMenuItemKeys {
    int id = 0;
    QStringList properties;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// An item with its children, each child wrapped in a variant: (ia{sv}av).
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// One event of EventGroup: (isvu).
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

// Registers the types with Qt's D-Bus marshalling; safe to call more than once.
void registerDBusMenuTypes();

QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& a, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& a, DBusMenuEvent& event);

} // namespace hrl

Q_DECLARE_METATYPE(hrl::DBusMenuItem)
Q_DECLARE_METATYPE(hrl::DBusMenuItemKeys)
Q_DECLARE_METATYPE(hrl::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(hrl::DBusMenuEvent)
