/*
 * Keeps one item in the panel's tray, as an object on the session bus when a watcher accepts it
 * and as a classic tray icon otherwise. The setters store a value, return early when it is
 * unchanged, and pass a change on to whichever of the adaptor and the tray icon exists at that
 * moment. Showing the item exports it and then registers it asynchronously, and the watcher's
 * reply, arrival or departure decides the presentation. Every change of presentation recomputes
 * the icon, because the presentation decides whether the image or a drawn text is used.
 */
#include "platform/dbus/StatusItem.h"

#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/StatusItemAdaptor.h"
#include "platform/dbus/TrayTextImage.h"
#include "platform/process/Logging.h"

#include <QCursor>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace hrl {

namespace {

// Plasma's tray draws icons only; the other status-notifier hosts show the label.
bool hostIgnoresLabel() {
    // The variable is a colon-separated list, so "X:kde" matches as a whole entry while "KDEX"
    // does not. An unset variable matches nothing, and the label then counts as shown.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
        .split(u':')
        .contains(QStringLiteral("KDE"), Qt::CaseInsensitive);
}

// The tray slot a host gives an icon when it does not say: panels are about 22 points.
constexpr int kDefaultSlot = 22;

// The process id keeps names apart between processes and the counter within one. It is incremented
// before use, so the first item's name ends in "-1".
QString nextServiceName() {
    static int items = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++items);
}

} // namespace

StatusItem::StatusItem(QDBusConnection bus, bool trayIconFallback, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_trayIconFallback(trayIconFallback),
      m_serviceName(nextServiceName()), m_hostIgnoresLabel(hostIgnoresLabel()) {
    // The adaptor's properties use these types, so they must be known to Qt's marshalling before
    // the adaptor is exported.
    registerStatusItemTypes();
}

StatusItem::~StatusItem() {
    remove();
}

void StatusItem::setImage(const QImage& image, const QImage& image2x) {
    if (image == m_image && image2x == m_image2x)
        return;
    m_image = image;
    m_image2x = image2x;
    updateShownIcon();
}

void StatusItem::setIconText(const QString& text) {
    if (text == m_iconText)
        return;
    m_iconText = text;
    updateShownIcon();
}

// The answer depends on the current presentation, so it can change without any setter being
// called. With no presentation it is false, and the plain image is kept.
bool StatusItem::drawsTextInIcon() const {
    if (m_iconText.isEmpty())
        return false;
    return m_presentation == Presentation::TrayIcon ||
           (m_presentation == Presentation::StatusNotifier && m_hostIgnoresLabel);
}

// Returns the cached drawing while text and size still match. The image is square, so comparing
// its width is enough. A change of the application font alone does not cause a redraw.
QImage StatusItem::iconTextImage(int side, DrawnText& kept) {
    if (kept.text != m_iconText || kept.image.width() != side) {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        kept = {m_iconText, trayTextImage(m_iconText, QSize(side, side), font)};
    }
    return kept.image;
}

// Rebuilds the icon from the image or the icon text, then publishes it only if the resulting
// pixels differ from those last published.
void StatusItem::updateShownIcon() {
    QImage shown = m_image, shown2x = m_image2x;
    if (drawsTextInIcon()) {
        // A tray icon is drawn at its slot's size; a status-notifier host picks the nearest.
        const QRect slot = m_trayIcon ? m_trayIcon->geometry() : QRect();
        // A slot height of 24 gives a side of 24. Heights under 16, including the 0 of an absent
        // tray icon or an empty geometry, give 22, and a status-notifier host then gets drawings
        // of 22 and 44 pixels.
        const int side = slot.height() >= 16 ? slot.height() : kDefaultSlot;
        shown = iconTextImage(side, m_drawn[0]);
        shown2x = m_trayIcon ? QImage() : iconTextImage(2 * side, m_drawn[1]);
    }
    StatusItemPixmapList pixmaps;
    for (const QImage* i : {&shown, &shown2x})
        if (!i->isNull())
            pixmaps.append(StatusItemPixmap::fromImage(*i));
    if (pixmaps == m_pixmaps)
        return;
    // Stored before the signal, since the adaptor reads its icon property from this member and a
    // host may ask for it in response.
    m_pixmaps = pixmaps;
    if (m_adaptor)
        Q_EMIT m_adaptor->NewIcon();
    if (!m_trayIcon)
        return;
    QIcon icon;
    for (const QImage* i : {&shown, &shown2x})
        if (!i->isNull())
            icon.addPixmap(QPixmap::fromImage(*i));
    m_trayIcon->setIcon(icon);
}

void StatusItem::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    // One signal carries both label and guide, so a change of either sends the current value of
    // the other with it.
    if (m_adaptor)
        Q_EMIT m_adaptor->XAyatanaNewLabel(m_title, m_titleGuide);
}

void StatusItem::setTitleGuide(const QString& guide) {
    if (guide == m_titleGuide)
        return;
    m_titleGuide = guide;
    if (m_adaptor)
        Q_EMIT m_adaptor->XAyatanaNewLabel(m_title, m_titleGuide);
}

void StatusItem::setToolTip(const QString& title, const QString& text) {
    StatusItemToolTip tip{{}, {}, title, text};
    if (tip == m_toolTip)
        return;
    m_toolTip = tip;
    if (m_adaptor)
        Q_EMIT m_adaptor->NewToolTip();
    if (m_trayIcon)
        m_trayIcon->setToolTip(trayToolTip());
}

void StatusItem::setMenu(QMenu* menu) {
    if (menu == m_menu)
        return;
    m_menu = menu;
    if (m_exported) {
        // Destroying the old exporter first means that two never exist for the same object path.
        // An item not yet exported needs nothing here, because exportOnBus() picks up the stored
        // menu.
        m_menuExporter.reset();
        m_menuExporter = std::make_unique<DBusMenuExporter>(m_bus, kMenuPath, m_menu);
    }
    if (m_trayIcon)
        m_trayIcon->setContextMenu(m_menu);
}

void StatusItem::popUpMenu(const QPoint& at) {
    if (m_menu)
        m_menu->popup(at);
}

// A tray icon takes a single string, so title and description are joined by a line break, and an
// empty one leaves no blank line.
QString StatusItem::trayToolTip() const {
    if (m_toolTip.description.isEmpty())
        return m_toolTip.title;
    if (m_toolTip.title.isEmpty())
        return m_toolTip.description;
    return m_toolTip.title + u'\n' + m_toolTip.description;
}

// ---- Presentation ----

void StatusItem::show() {
    if (m_shown)
        return;
    m_shown = true;
    if (exportOnBus()) {
        m_watcher = new QDBusServiceWatcher(kWatcherService, m_bus,
                                            QDBusServiceWatcher::WatchForRegistration |
                                                QDBusServiceWatcher::WatchForUnregistration,
                                            this);
        // Each new watcher (a panel restarted, another desktop) gets the item registered.
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { registerWithWatcher(); });
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { useTrayIcon(); });
        QDBusConnectionInterface* daemon = m_bus.interface();
        // The service watcher reports only changes from now on, so a watcher that is already
        // running has to be looked up here.
        if (daemon && daemon->isServiceRegistered(kWatcherService)) {
            registerWithWatcher();
            return;
        }
    }
    useTrayIcon();
}

void StatusItem::remove() {
    if (!m_shown)
        return;
    // Cleared first, so that a registration reply still under way finds the item hidden and does
    // not bring a presentation back.
    m_shown = false;
    delete m_watcher;
    m_watcher = nullptr;
    unexportFromBus();
    m_trayIcon.reset();
    setPresentation(Presentation::None);
}

// Returns true only when both the object and the service name are registered. On failure
// everything built so far is taken down again, and show() goes on to the tray icon.
bool StatusItem::exportOnBus() {
    if (!m_bus.isConnected())
        return false;
    m_itemObject = new QObject(this);
    m_adaptor = new StatusItemAdaptor(m_itemObject, this);
    // The object goes onto the bus before the name does, so a peer that sees the name appear can
    // already find the object behind it.
    if (!m_bus.registerObject(kItemPath, m_itemObject, QDBusConnection::ExportAdaptors) ||
        !m_bus.registerService(m_serviceName)) {
        qCWarning(lcPlatform) << "Cannot offer the status item on the session bus:"
                              << m_bus.lastError().message();
        unexportFromBus();
        return false;
    }
    m_exported = true;
    m_menuExporter = std::make_unique<DBusMenuExporter>(m_bus, kMenuPath, m_menu);
    return true;
}

void StatusItem::unexportFromBus() {
    m_menuExporter.reset();
    if (m_exported) {
        m_bus.unregisterService(m_serviceName);
        m_bus.unregisterObject(kItemPath);
        m_exported = false;
    }
    // The adaptor is a child of this object and is deleted with it, so its pointer is only
    // cleared. The setters test that pointer before they emit.
    delete m_itemObject;
    m_itemObject = nullptr;
    m_adaptor = nullptr;
}

// Sends the service name without waiting for the answer. Until the watcher accepts, the current
// presentation stays, so a tray icon in use is not removed early.
void StatusItem::registerWithWatcher() {
    if (!m_exported)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kWatcherService, QStringLiteral("/StatusNotifierWatcher"), kWatcherService,
        QStringLiteral("RegisterStatusNotifierItem"));
    call.setArguments({m_serviceName});
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // The item may have been removed between the call and its reply.
        if (!m_shown)
            return;
        const QDBusPendingReply<> reply = *w;
        if (reply.isError()) {
            qCInfo(lcPlatform) << "The status notifier watcher refused the item:"
                               << reply.error().message();
            useTrayIcon();
            return;
        }
        // Dropped before the presentation changes, because updateShownIcon() leaves out the 2x
        // text drawing while a tray icon exists.
        m_trayIcon.reset();
        setPresentation(Presentation::StatusNotifier);
    });
}

// Can be called repeatedly and reuses an existing tray icon. The bus export is left in place, so a
// watcher that appears later can still be given the item.
void StatusItem::useTrayIcon() {
    if (!m_shown)
        return;
    if (!m_trayIconFallback || !QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon.reset();
        setPresentation(Presentation::None);
        return;
    }
    if (!m_trayIcon) {
        m_trayIcon = std::make_unique<QSystemTrayIcon>();
        m_trayIcon->setContextMenu(m_menu);
        connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                        popUpMenu(QCursor::pos());
                });
    }
    m_trayIcon->setToolTip(trayToolTip());
    m_pixmaps.clear(); // a new tray icon has no icon yet
    // setPresentation() does nothing when the value is unchanged, so in that case the icon has to
    // be drawn directly.
    if (m_presentation == Presentation::TrayIcon)
        updateShownIcon();
    else
        setPresentation(Presentation::TrayIcon); // which draws the icon for it
    m_trayIcon->show();
}

void StatusItem::setPresentation(Presentation p) {
    if (p == m_presentation)
        return;
    // Assigned before the redraw, because drawsTextInIcon() reads it. The signal comes last, so
    // listeners find the new state and icon in place.
    m_presentation = p;
    updateShownIcon();
    Q_EMIT presentationChanged(p);
}

} // namespace hrl
