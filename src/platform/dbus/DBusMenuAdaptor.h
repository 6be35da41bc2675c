/*
 * Presents a DBusMenuExporter on the bus by handing each incoming call to the exporter's method of
 * the matching name. The adaptor keeps no menu state of its own, so ids, revisions and error
 * replies come from the exporter. In the other direction the exporter's flushChanges emits the
 * update signals declared here, and Qt relays them to the bus.
 */
#pragma once

#include "platform/dbus/DBusMenuExporter.h"

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QGuiApplication>

namespace hrl {

// The com.canonical.dbusmenu face of a DBusMenuExporter (version 3 of the interface).
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    // The exporter is both parent and target. Qt looks for adaptors among the children of the
    // registered object, and the child dies with its parent, so the plain pointer stays valid.
    explicit DBusMenuAdaptor(DBusMenuExporter* exporter)
        : QDBusAbstractAdaptor(exporter), m_exporter(exporter) {}

    uint version() const { return 3; }
    QString textDirection() const {
        return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                     : QStringLiteral("ltr");
    }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    // The non-const reference is a second output: the reply carries the revision, then the layout.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   hrl::DBusMenuLayoutItem& layout) {
        return m_exporter->getLayout(parentId, recursionDepth, propertyNames, layout);
    }
    hrl::DBusMenuItemList GetGroupProperties(const QList<int>& ids,
                                             const QStringList& propertyNames) {
        return m_exporter->getGroupProperties(ids, propertyNames);
    }
    QDBusVariant GetProperty(int id, const QString& name) {
        return m_exporter->getProperty(id, name);
    }
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
        m_exporter->itemEvent(id, eventId, data, timestamp);
    }
    // The list type is spelled with its namespace because this text must match the name given to
    // qRegisterMetaType in registerDBusMenuTypes.
    QList<int> EventGroup(const hrl::DBusMenuEventList& events) {
        return m_exporter->eventGroup(events);
    }
    bool AboutToShow(int id) { return m_exporter->aboutToShow(id); }
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        return m_exporter->aboutToShowGroup(ids, idErrors);
    }

Q_SIGNALS:
    void ItemsPropertiesUpdated(const hrl::DBusMenuItemList& updatedProps,
                                const hrl::DBusMenuItemKeysList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    DBusMenuExporter* m_exporter;
};

} // namespace hrl
