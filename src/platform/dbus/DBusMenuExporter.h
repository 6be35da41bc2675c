#pragma once

#include "platform/dbus/DBusMenuTypes.h"
#include "platform/plist/Date.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

class QAction;

namespace hrl {

class DBusMenuAdaptor;

// Publishes a QMenu tree on the bus as com.canonical.dbusmenu, so that a panel or dock draws
// it natively. Items get stable ids (the root menu is 0); every submenu is followed.
// Changes to the menus travel as LayoutUpdated (items added or removed) and
// ItemsPropertiesUpdated (titles, states, icons) once the event loop runs again.
//
// A menu's aboutToShow is emitted when the host says it opens (AboutToShow, the "opened"
// event) so that its owner can fill it; because some hosts never say so, the root menu is
// also prepared before a GetLayout of the root when it was last prepared over a second ago.
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    DBusMenuExporter(QDBusConnection connection, const QString& objectPath, QMenu* menu,
                     QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    bool isRegistered() const { return m_registered; }
    const QString& objectPath() const { return m_path; }
    QMenu* menu() const { return m_menu; }
    // -1 for an action that was never exported.
    int idForAction(const QAction* action) const {
        return m_ids.value(const_cast<QAction*>(action), -1);
    }
    uint revision() const { return m_revision; }

    // The dbusmenu text of a Qt item text: "_" doubled, "&x" mnemonics as "_x", "&&" as "&".
    static QString labelForText(const QString& text);

    // What the bus calls reach (through the adaptor).
    uint getLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   DBusMenuLayoutItem& layout);
    DBusMenuItemList getGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant getProperty(int id, const QString& name);
    void itemEvent(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> eventGroup(const DBusMenuEventList& events);
    bool aboutToShow(int id);
    QList<int> aboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The menu an id opens (the root's for 0); null when the id has none.
    QMenu* menuForId(int id) const;
    QAction* actionForId(int id) const;
    int idFor(QAction* action);
    int idForMenu(const QMenu* menu) const;
    void watchMenu(QMenu* menu);
    QVariantMap propertiesFor(int id);
    QVariantMap propertiesOf(QAction* action);
    DBusMenuLayoutItem layoutFor(int id, int depth, const QStringList& names);
    // Emits aboutToShow of the menu; whether that changed any item or the layout (the host
    // then reads the menu again).
    bool prepare(QMenu* menu);
    void layoutChanged(const QMenu* menu);
    void propertiesChanged(QAction* action);
    void flushChanges();
    void scheduleFlush();
    void replyError(const QString& message);
    QByteArray iconData(QAction* action);

    QDBusConnection m_connection;
    QString m_path;
    QPointer<QMenu> m_menu;
    DBusMenuAdaptor* m_adaptor = nullptr;
    bool m_registered = false;
    uint m_revision = 1;
    // Counts every change of the tree, so that AboutToShow can tell whether its filling changed
    // anything.
    quint64 m_changes = 0;
    int m_nextId = 1;
    QHash<QAction*, int> m_ids;
    QHash<int, QPointer<QAction>> m_actions;
    QSet<QMenu*> m_watched;
    // What the host last read of each item, so that only real changes are signalled.
    QHash<int, QVariantMap> m_exported;
    QSet<int> m_changedLayouts;
    QSet<int> m_changedItems;
    bool m_flushScheduled = false;
    std::optional<Date> m_rootPrepared;
    QHash<qint64, QByteArray> m_iconCache;
};

} // namespace hrl
