/*
 * Translates a QMenu tree into dbusmenu items, answers the host's calls on them and signals later
 * edits. Actions get their ids when their menu is watched or laid out, and each read of an item
 * passes through propertiesFor, which stores a snapshot of what was read. Edits to the menus
 * arrive in eventFilter, which bumps the counters and collects the ids. One deferred flushChanges
 * then compares those items with their snapshots and emits only the differences.
 */
#include "platform/dbus/DBusMenuExporter.h"

#include "platform/dbus/DBusMenuAdaptor.h"
#include "platform/process/Logging.h"
#include "platform/time/TimeSource.h"

#include <QAction>
#include <QActionEvent>
#include <QActionGroup>
#include <QBuffer>
#include <QDBusMessage>
#include <QIcon>
#include <QMenu>
#include <QTimer>

namespace hrl {

namespace {

constexpr int kIconSize = 16;
// A root menu prepared longer ago than this is prepared again before a host reads it.
constexpr double kRootPrepareAge = 1.0;

const QString kType = QStringLiteral("type");
const QString kLabel = QStringLiteral("label");
const QString kEnabled = QStringLiteral("enabled");
const QString kVisible = QStringLiteral("visible");
const QString kIconData = QStringLiteral("icon-data");
const QString kToggleType = QStringLiteral("toggle-type");
const QString kToggleState = QStringLiteral("toggle-state");
// Its presence in a snapshot is also how flushChanges tells whether an item gained or lost a
// submenu.
const QString kChildrenDisplay = QStringLiteral("children-display");

// An empty name list means every property. Names the item doesn't have are skipped without an
// error.
QVariantMap filtered(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty())
        return properties;
    QVariantMap out;
    for (const QString& name : names) {
        const auto it = properties.constFind(name);
        if (it != properties.constEnd())
            out.insert(name, it.value());
    }
    return out;
}

} // namespace

// The types and the adaptor must exist before registerObject, which exports the adaptors it finds.
// Without a bus connection m_registered stays false: the menus are still watched, but flushChanges
// emits nothing.
DBusMenuExporter::DBusMenuExporter(QDBusConnection connection, const QString& objectPath,
                                   QMenu* menu, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_path(objectPath), m_menu(menu) {
    registerDBusMenuTypes();
    m_adaptor = new DBusMenuAdaptor(this);
    if (m_menu)
        watchMenu(m_menu);
    m_registered = m_connection.isConnected() &&
                   m_connection.registerObject(m_path, this, QDBusConnection::ExportAdaptors);
    if (m_connection.isConnected() && !m_registered)
        qCWarning(lcPlatform) << "Cannot export the menu at" << m_path << "on the bus";
}

DBusMenuExporter::~DBusMenuExporter() {
    if (m_registered)
        m_connection.unregisterObject(m_path);
}

// Only the first mnemonic gets a marker, so "&a&b" gives "_ab". "Cut && &Paste_x" gives "Cut &
// _Paste__x". A lone "&" at the very end has nothing to mark and is copied as it is.
QString DBusMenuExporter::labelForText(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    bool mnemonicDone = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'_') {
            out += QStringLiteral("__");
        } else if (c == u'&' && i + 1 < text.size()) {
            // Stepping over the second character here keeps the "&" of a "&&" pair from being read
            // again as the start of a mnemonic.
            const QChar next = text.at(++i);
            if (next == u'&') {
                out += u'&';
            } else {
                // For "&_" the marker is left out, since "_" followed by the doubled "__" would be
                // ambiguous. It still uses up the one mnemonic.
                if (!mnemonicDone && next != u'_')
                    out += u'_';
                mnemonicDone = true;
                out += next == u'_' ? QStringLiteral("__") : QString(next);
            }
        } else {
            out += c;
        }
    }
    return out;
}

// ---- Ids ----

int DBusMenuExporter::idFor(QAction* action) {
    const auto it = m_ids.constFind(action);
    if (it != m_ids.constEnd())
        return it.value();
    // The counter only goes up, so an id the host still holds for a deleted action finds nothing
    // rather than some newer item. It starts at 1 because 0 is the root.
    const int id = m_nextId++;
    m_ids.insert(action, id);
    m_actions.insert(id, action);
    // The pointer serves only as a hash key here, as the QAction part is already destroyed. The
    // entry has to go, or a new action allocated at the same address would inherit the old id.
    connect(action, &QObject::destroyed, this, [this, action, id] {
        m_ids.remove(action);
        m_actions.remove(id);
        m_exported.remove(id);
        m_changedItems.remove(id);
    });
    return id;
}

QAction* DBusMenuExporter::actionForId(int id) const {
    const auto it = m_actions.constFind(id);
    return it == m_actions.constEnd() ? nullptr : it.value().data();
}

QMenu* DBusMenuExporter::menuForId(int id) const {
    if (id == 0)
        return m_menu;
    QAction* action = actionForId(id);
    return action ? action->menu() : nullptr;
}

// Searches the known actions for the one that opens this menu, so the cost grows with their
// number. The result is -1 when none does, for example after a submenu was detached from its
// action.
int DBusMenuExporter::idForMenu(const QMenu* menu) const {
    if (menu == m_menu)
        return 0;
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it)
        if (it.value() && it.value()->menu() == menu)
            return it.key();
    return -1;
}

void DBusMenuExporter::watchMenu(QMenu* menu) {
    if (m_watched.contains(menu))
        return;
    // Recorded before the recursion below, so that a menu reached a second time returns at once
    // and is connected only once.
    m_watched.insert(menu);
    menu->installEventFilter(this);
    connect(menu, &QObject::destroyed, this, [this, menu] { m_watched.remove(menu); });
    for (QAction* action : menu->actions()) {
        idFor(action);
        if (QMenu* sub = action->menu())
            watchMenu(sub);
    }
}

// ---- Properties and layout ----

QByteArray DBusMenuExporter::iconData(QAction* action) {
    const QIcon icon = action->icon();
    if (icon.isNull())
        return {};
    // The cache key changes when an icon's contents change, so an altered icon is encoded anew
    // while an icon shared by several items is encoded once.
    const auto it = m_iconCache.constFind(icon.cacheKey());
    if (it != m_iconCache.constEnd())
        return it.value();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(kIconSize, kIconSize).toImage().save(&buffer, "PNG");
    m_iconCache.insert(icon.cacheKey(), png);
    return png;
}

QVariantMap DBusMenuExporter::propertiesOf(QAction* action) {
    // Properties at their defaults are left out, as the protocol asks.
    QVariantMap p;
    if (!action->isVisible())
        p.insert(kVisible, false);
    // A separator returns early with at most its visibility and its type; label, icon and toggle
    // state are not sent for it.
    if (action->isSeparator()) {
        p.insert(kType, QStringLiteral("separator"));
        return p;
    }
    p.insert(kLabel, labelForText(action->text()));
    if (!action->isEnabled())
        p.insert(kEnabled, false);
    const QByteArray icon = iconData(action);
    if (!icon.isEmpty())
        p.insert(kIconData, icon);
    if (action->isCheckable()) {
        const QActionGroup* group = action->actionGroup();
        // An action in a group counts as a radio item unless the group's policy is None; a
        // checkable action without a group is a checkmark.
        const bool radio = group && group->exclusionPolicy() != QActionGroup::ExclusionPolicy::None;
        p.insert(kToggleType, radio ? QStringLiteral("radio") : QStringLiteral("checkmark"));
        p.insert(kToggleState, action->isChecked() ? 1 : 0);
    }
    if (QMenu* sub = action->menu()) {
        // Catches a submenu that was attached after its action was first seen.
        watchMenu(sub);
        p.insert(kChildrenDisplay, QStringLiteral("submenu"));
    }
    return p;
}

QVariantMap DBusMenuExporter::propertiesFor(int id) {
    QVariantMap p;
    if (id == 0) {
        p.insert(kChildrenDisplay, QStringLiteral("submenu"));
    } else if (QAction* action = actionForId(id)) {
        p = propertiesOf(action);
    }
    // Stores the full set even when the caller then filters it, so one read of a single property
    // makes later changes to any property of this item eligible for signalling.
    m_exported.insert(id, p);
    return p;
}

// A depth of 0 returns the item alone, and a negative depth has no limit. With depth 1 on the
// root, the children are built with depth 0 and so come without their own children.
DBusMenuLayoutItem DBusMenuExporter::layoutFor(int id, int depth, const QStringList& names) {
    DBusMenuLayoutItem item;
    item.id = id;
    item.properties = filtered(propertiesFor(id), names);
    if (depth == 0)
        return item;
    if (QMenu* menu = menuForId(id)) {
        watchMenu(menu);
        for (QAction* action : menu->actions())
            item.children.append(layoutFor(idFor(action), depth < 0 ? -1 : depth - 1, names));
    }
    return item;
}

// Outside a bus call there is nobody to answer, and the caller has just the return value. Within
// one, the error reply is sent instead of the slot's normal result.
void DBusMenuExporter::replyError(const QString& message) {
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, message);
}

uint DBusMenuExporter::getLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout) {
    if (parentId != 0 && !actionForId(parentId)) {
        replyError(QStringLiteral("No menu item with id %1").arg(parentId));
        return m_revision;
    }
    // Preparing has to come before layoutFor, because handlers of aboutToShow may fill the menu.
    // Their edits raise m_revision at once, so the number returned matches the layout. A root
    // prepared 0.4 s ago is read as it is; one prepared 3 s ago is prepared again.
    if (parentId == 0 && m_menu &&
        (!m_rootPrepared || now().secondsSince(*m_rootPrepared) > kRootPrepareAge))
        prepare(m_menu);
    layout = layoutFor(parentId, recursionDepth, propertyNames);
    return m_revision;
}

DBusMenuItemList DBusMenuExporter::getGroupProperties(const QList<int>& ids,
                                                      const QStringList& propertyNames) {
    DBusMenuItemList out;
    // Unknown ids are left out of the answer without an error, so the result can be shorter than
    // the request.
    for (int id : ids)
        if (id == 0 || actionForId(id))
            out.append({id, filtered(propertiesFor(id), propertyNames)});
    return out;
}

QDBusVariant DBusMenuExporter::getProperty(int id, const QString& name) {
    if (id != 0 && !actionForId(id)) {
        replyError(QStringLiteral("No menu item with id %1").arg(id));
        return QDBusVariant(QVariant(0));
    }
    const QVariantMap p = propertiesFor(id);
    const auto it = p.constFind(name);
    if (it == p.constEnd()) {
        replyError(QStringLiteral("No property %1 on item %2").arg(name).arg(id));
        return QDBusVariant(QVariant(0));
    }
    return QDBusVariant(it.value());
}

// ---- Events ----

bool DBusMenuExporter::prepare(QMenu* menu) {
    // Works because the event filter runs while aboutToShow is being emitted: each edit made by a
    // directly connected handler raises m_changes before the comparison. Removing two items and
    // adding two counts four changes, even if the new ones look the same.
    const quint64 before = m_changes;
    if (menu == m_menu)
        m_rootPrepared = now();
    Q_EMIT menu->aboutToShow();
    return m_changes != before;
}

void DBusMenuExporter::itemEvent(int id, const QString& eventId, const QDBusVariant& data,
                             uint timestamp) {
    Q_UNUSED(data);
    Q_UNUSED(timestamp);
    QAction* action = actionForId(id);
    if (id != 0 && !action) {
        replyError(QStringLiteral("No menu item with id %1").arg(id));
        return;
    }
    // A click on the root, a disabled item or an item with a submenu does nothing. The queued call
    // is dropped if the action is deleted before it runs.
    if (eventId == QLatin1String("clicked")) {
        // Later, so that the host has its answer before a window or a modal alert opens.
        if (action && action->isEnabled() && !action->menu())
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    } else if (eventId == QLatin1String("hovered")) {
        if (action)
            action->hover();
    } else if (eventId == QLatin1String("opened")) {
        // The result is not needed, since edits made while preparing reach the host through the
        // deferred signals.
        if (QMenu* menu = menuForId(id))
            prepare(menu);
    } else if (eventId == QLatin1String("closed")) {
        if (QMenu* menu = menuForId(id))
            Q_EMIT menu->aboutToHide();
    }
}

QList<int> DBusMenuExporter::eventGroup(const DBusMenuEventList& events) {
    QList<int> errors;
    for (const DBusMenuEvent& e : events) {
        // Checked here first, so that one unknown id goes into the returned list instead of
        // failing the whole call through itemEvent.
        if (e.id != 0 && !actionForId(e.id))
            errors.append(e.id);
        else
            itemEvent(e.id, e.eventId, e.data, e.timestamp);
    }
    // Only a group in which no event found its item is an error. Three events with one unknown id
    // return that id; an empty group returns an empty list.
    if (!events.isEmpty() && errors.size() == events.size())
        replyError(QStringLiteral("No menu item of the events exists"));
    return errors;
}

// True tells the host to read the menu again. An existing item without a submenu gives false and
// no error.
bool DBusMenuExporter::aboutToShow(int id) {
    if (id != 0 && !actionForId(id)) {
        replyError(QStringLiteral("No menu item with id %1").arg(id));
        return false;
    }
    QMenu* menu = menuForId(id);
    return menu && prepare(menu);
}

QList<int> DBusMenuExporter::aboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updates;
    for (int id : ids) {
        if (id != 0 && !actionForId(id)) {
            idErrors.append(id);
            continue;
        }
        // An id whose menu did not change, or that has no menu, appears in neither list.
        if (QMenu* menu = menuForId(id); menu && prepare(menu))
            updates.append(id);
    }
    return updates;
}

// ---- Change tracking ----

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on QMenu objects only, which is what makes the casts of watched
    // below valid.
    switch (event->type()) {
    case QEvent::ActionAdded: {
        auto* e = static_cast<QActionEvent*>(event);
        idFor(e->action());
        if (QMenu* sub = e->action()->menu())
            watchMenu(sub);
        layoutChanged(static_cast<QMenu*>(watched));
        break;
    }
    // The action keeps its id until it is destroyed, so taking it out and adding it back leaves
    // the id the host knows.
    case QEvent::ActionRemoved:
        layoutChanged(static_cast<QMenu*>(watched));
        break;
    case QEvent::ActionChanged:
        propertiesChanged(static_cast<QActionEvent*>(event)->action());
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DBusMenuExporter::layoutChanged(const QMenu* menu) {
    const int id = idForMenu(menu);
    if (id < 0)
        return;
    // Raised now rather than in flushChanges, so that a GetLayout arriving before the signal
    // already returns the new revision.
    ++m_revision;
    ++m_changes;
    m_changedLayouts.insert(id);
    scheduleFlush();
}

// Leaves m_revision alone, since a new title or state does not alter the structure. A submenu
// gained or lost is found later, in flushChanges.
void DBusMenuExporter::propertiesChanged(QAction* action) {
    const auto it = m_ids.constFind(action);
    if (it == m_ids.constEnd())
        return;
    m_changedItems.insert(it.value());
    ++m_changes;
    scheduleFlush();
}

void DBusMenuExporter::scheduleFlush() {
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // Waits for the event loop, so a burst of edits ends in one round of signals. With this object
    // as context, the timer does nothing once the exporter is gone.
    QTimer::singleShot(0, this, [this] { flushChanges(); });
}

void DBusMenuExporter::flushChanges() {
    // Cleared first, so that an edit made from here on schedules another round.
    m_flushScheduled = false;
    DBusMenuItemList updated;
    DBusMenuItemKeysList removed;
    bool submenuAppeared = false;
    for (int id : std::as_const(m_changedItems)) {
        const auto old = m_exported.constFind(id);
        QAction* action = actionForId(id);
        if (old == m_exported.constEnd() || !action)
            continue; // the host has not read it yet
        const bool hadSubmenu = old->contains(kChildrenDisplay);
        // Copied because propertiesFor overwrites the entry in m_exported that old points to; both
        // reads of old must stay above that call.
        const QVariantMap before = *old;
        const QVariantMap after = propertiesFor(id);
        DBusMenuItem changed{id, {}};
        DBusMenuItemKeys reset{id, {}};
        // Disabling an item adds enabled=false to its map, which lands in changed. Enabling it
        // again removes the key, which lands in reset, and the host goes back to the default.
        for (auto p = after.constBegin(); p != after.constEnd(); ++p)
            if (before.value(p.key()) != p.value())
                changed.properties.insert(p.key(), p.value());
        for (auto p = before.constBegin(); p != before.constEnd(); ++p)
            if (!after.contains(p.key()))
                reset.properties.append(p.key());
        if (!changed.properties.isEmpty())
            updated.append(changed);
        if (!reset.properties.isEmpty())
            removed.append(reset);
        // Set for a submenu lost as well as gained. The revision then rises by one for the round,
        // however many items are concerned.
        if (hadSubmenu != after.contains(kChildrenDisplay)) {
            m_changedLayouts.insert(id);
            submenuAppeared = true;
        }
    }
    m_changedItems.clear();
    if (submenuAppeared)
        ++m_revision;
    if (m_registered && (!updated.isEmpty() || !removed.isEmpty()))
        Q_EMIT m_adaptor->ItemsPropertiesUpdated(updated, removed);
    if (!m_changedLayouts.isEmpty()) {
        // The signal names a single parent. If only menu 5 changed it carries 5; if 5 and 9
        // changed it carries 0, and the host reads from the root.
        const int parent = m_changedLayouts.size() == 1 ? *m_changedLayouts.constBegin() : 0;
        m_changedLayouts.clear();
        if (m_registered)
            Q_EMIT m_adaptor->LayoutUpdated(m_revision, parent);
    }
}

} // namespace hrl
