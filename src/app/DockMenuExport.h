#pragma once

#include <QDBusConnection>
#include <QMenu>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace hrl {

class DBusMenuExporter;

// The taskbar icon's menu for docks that read launcher entries: the menu is published as
// com.canonical.dbusmenu and announced by a com.canonical.Unity.LauncherEntry "Update" whose
// "quicklist" names it. It is built afresh each time the dock opens it, and withdrawn (the
// quicklist "/") while the icon is hidden or no menu can be made.
class DockMenuExport : public QObject {
    Q_OBJECT
public:
    using MenuFactory = std::function<std::unique_ptr<QMenu>()>;

    static const QString kMenuPath;
    static const QString kEntryPath;
    static const QString kApplicationUri;

    DockMenuExport(QDBusConnection bus, MenuFactory makeMenu, std::function<bool()> iconIsVisible,
                   QObject* parent = nullptr);
    ~DockMenuExport() override;

    // Publishes or withdraws the menu as the icon and the factory now answer.
    void update();
    bool isExported() const { return bool(m_exporter); }

private:
    // Fills the published menu with a fresh build; false when there is none to show.
    bool rebuild();
    void withdraw();
    void announce(const QString& menuPath);

    QDBusConnection m_bus;
    MenuFactory m_makeMenu;
    std::function<bool()> m_iconIsVisible;
    // The published menu shows the actions of the latest build, which owns them.
    QMenu m_menu;
    std::unique_ptr<QMenu> m_built;
    std::unique_ptr<DBusMenuExporter> m_exporter;
};

} // namespace hrl
