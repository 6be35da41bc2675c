/*
 * Publishes a StatusItem on the bus by answering property reads from the item's current state,
 * keeping no copy of its own. Calls from a host that ask for the menu go back to the item, which
 * pops it up. The item emits this object's change signals itself, after it has stored the new
 * value, so a host that reads the property in response gets the new one.
 */
#pragma once

#include "platform/dbus/StatusItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>

namespace hrl {

// The org.kde.StatusNotifierItem face of a StatusItem.
class StatusItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ emptyName)
    Q_PROPERTY(hrl::StatusItemPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyName)
    Q_PROPERTY(hrl::StatusItemPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyName)
    Q_PROPERTY(hrl::StatusItemPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ emptyName)
    Q_PROPERTY(QString IconThemePath READ emptyName)
    Q_PROPERTY(hrl::StatusItemToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)
public:
    // The two pointers differ in role: `object` is the bus object that owns this adaptor as a
    // child, while `item` is only referred to and must outlive it.
    StatusItemAdaptor(QObject* object, StatusItem* item)
        : QDBusAbstractAdaptor(object), m_item(item) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return StatusItem::kId; }
    // This is the application's name. The item's own title, which may change while it is shown,
    // goes out as the label instead.
    QString title() const { return QCoreApplication::applicationName(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    // Shared by the icon-name and theme-path properties: the icon travels as pixels, so there is
    // no name to give.
    QString emptyName() const { return {}; }
    StatusItemPixmapList iconPixmap() const { return m_item->iconPixmaps(); }
    StatusItemPixmapList noPixmaps() const { return {}; }
    StatusItemToolTip toolTip() const { return m_item->toolTip(); }
    bool itemIsMenu() const { return true; }
    // The same path constant is used when the item creates its menu exporter, so the two have to
    // stay in step.
    QDBusObjectPath menu() const { return QDBusObjectPath(StatusItem::kMenuPath); }
    QString label() const { return m_item->title(); }
    QString labelGuide() const { return m_item->titleGuide(); }
    uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void Activate(int x, int y) { m_item->popUpMenu(QPoint(x, y)); }
    void ContextMenu(int x, int y) { m_item->popUpMenu(QPoint(x, y)); }
    // Accepted so that a host's call succeeds, but without effect, as is Scroll.
    void SecondaryActivate(int, int) {}
    void Scroll(int, const QString&) {}

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    StatusItem* m_item;
};

} // namespace hrl
