/*
 * Keeps one long-lived QMenu and swaps its actions for a fresh build when the dock opens it or the
 * icon's visibility changes. update() picks one of two states: an exporter exists and its path is
 * announced, or there is none and "/" is announced. The exporter pointer is the only record of the
 * state, so repeated calls in the same state announce nothing.
 */
#include "DockMenuExport.h"

#include "model/MessageNames.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/process/NotificationCenter.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

namespace hrl {

const QString DockMenuExport::kMenuPath = QStringLiteral("/com/vellora/Horalith4/DockMenu");
const QString DockMenuExport::kEntryPath = QStringLiteral("/com/vellora/Horalith4/LauncherEntry");
const QString DockMenuExport::kApplicationUri =
    QStringLiteral("application://com.vellora.Horalith4.desktop");

DockMenuExport::DockMenuExport(QDBusConnection bus, MenuFactory makeMenu,
                               std::function<bool()> iconIsVisible, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_makeMenu(std::move(makeMenu)),
      m_iconIsVisible(std::move(iconIsVisible)) {
    // The dock opening the menu: its items (clock lines, pane states) are made new.
    connect(&m_menu, &QMenu::aboutToShow, this, [this] {
        if (!rebuild())
            // Not from inside the exporter's own call.
            QTimer::singleShot(0, this, &DockMenuExport::withdraw);
    });
    NotificationCenter::defaultCenter().addObserver(
        this, QString(msg::DockIconVisibilityChanged), QString(msg::Object),
        [this](const Notification&) { update(); });
}

DockMenuExport::~DockMenuExport() {
    // The observer goes first, so that no visibility notice can publish the menu again during the
    // withdrawal.
    NotificationCenter::defaultCenter().removeObserver(this);
    withdraw();
}

void DockMenuExport::update() {
    if (!m_iconIsVisible() || !rebuild()) {
        withdraw();
        return;
    }
    if (m_exporter)
        return;
    m_exporter = std::make_unique<DBusMenuExporter>(m_bus, kMenuPath, &m_menu);
    // The path is announced only once the menu is registered. A failed exporter is dropped, so the
    // next update() tries again from the start.
    if (m_exporter->isRegistered())
        announce(kMenuPath);
    else
        m_exporter.reset();
}

bool DockMenuExport::rebuild() {
    std::unique_ptr<QMenu> built = m_makeMenu();
    if (!built)
        return false;
    // This only detaches the actions. They belong to the previous build in m_built and die with it
    // below, when the published menu no longer refers to them.
    for (QAction* action : m_menu.actions())
        m_menu.removeAction(action);
    m_menu.addActions(built->actions());
    m_built = std::move(built);
    return true;
}

void DockMenuExport::withdraw() {
    if (!m_exporter)
        return;
    m_exporter.reset();
    announce(QStringLiteral("/"));
}

void DockMenuExport::announce(const QString& menuPath) {
    QDBusMessage update = QDBusMessage::createSignal(
        kEntryPath, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update.setArguments({kApplicationUri,
                         QVariantMap{{QStringLiteral("quicklist"),
                                      QVariant::fromValue(QDBusObjectPath(menuPath))}}});
    m_bus.send(update);
}

} // namespace hrl
