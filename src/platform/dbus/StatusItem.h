#pragma once

#include "platform/dbus/StatusItemTypes.h"

#include <QDBusConnection>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <memory>

class QDBusServiceWatcher;
class QSystemTrayIcon;

namespace hrl {

class DBusMenuExporter;
class StatusItemAdaptor;

// The program's one item in the panel's tray: an image, a title, a tooltip and a menu.
//
// It is our own StatusNotifierItem (the title as the Ayatana label that GNOME's AppIndicator
// extension and the Ayatana and MATE indicators draw next to the icon; the menu over
// dbusmenu) registered with every StatusNotifierWatcher that comes onto the bus. While no
// watcher is there it falls back to a classic tray icon, and where there is no tray either
// it shows nothing and keeps its state for when one comes.
class StatusItem : public QObject {
    Q_OBJECT
public:
    enum class Presentation { None, StatusNotifier, TrayIcon };
    // Lengths as the menu-bar controllers speak them: sized to the content, or a square.
    static constexpr double kVariableLength = -1;
    static constexpr double kSquareLength = -2;
    static inline const QString kId = QStringLiteral("com.vellora.HoralithStatusItem");
    static inline const QString kItemPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString kMenuPath = QStringLiteral("/MenuBar");
    static inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    // `bus`: the session bus in the program; a test's private one. `trayIconFallback`: use a
    // classic tray icon while no watcher runs.
    explicit StatusItem(QDBusConnection bus = QDBusConnection::sessionBus(),
                        bool trayIconFallback = true, QObject* parent = nullptr);
    ~StatusItem() override;

    // The icon at 1x and 2x (the 2x one may be null).
    void setImage(const QImage& image, const QImage& image2x = {});
    QImage image() const { return m_image; }
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // A text drawn into the icon instead of the image where the host shows no title: the
    // classic tray, and status-notifier hosts that ignore the label (Plasma's). Empty: the
    // image is the icon everywhere.
    void setIconText(const QString& text);
    QString iconText() const { return m_iconText; }
    // Whether the icon shown now is the icon text.
    bool drawsTextInIcon() const;
    // The widest title the item will show, so that hosts keep the item's width.
    void setTitleGuide(const QString& guide);
    QString titleGuide() const { return m_titleGuide; }
    void setToolTip(const QString& title, const QString& text);
    const StatusItemToolTip& toolTip() const { return m_toolTip; }
    void setMenu(QMenu* menu);
    QMenu* menu() const { return m_menu; }
    void setLength(double length) { m_length = length; }
    double length() const { return m_length; }

    // Puts the item in the tray (as soon as there is one) / takes it out.
    void show();
    void remove();
    bool isShown() const { return m_shown; }
    Presentation presentation() const { return m_presentation; }
    // "org.kde.StatusNotifierItem-<pid>-<n>", n counting the items of this process.
    const QString& serviceName() const { return m_serviceName; }

    // The StatusNotifierItem's properties, as the adaptor publishes them.
    StatusItemPixmapList iconPixmaps() const { return m_pixmaps; }

    // A host asks for the menu at a screen point (Activate, ContextMenu, a tray click).
    void popUpMenu(const QPoint& at);

Q_SIGNALS:
    void presentationChanged(hrl::StatusItem::Presentation presentation);

private:
    struct DrawnText {
        QString text;
        QImage image;
    };
    bool exportOnBus();
    void unexportFromBus();
    void registerWithWatcher();
    void useTrayIcon();
    void setPresentation(Presentation p);
    void updateShownIcon();
    QImage iconTextImage(int side, DrawnText& kept);
    QString trayToolTip() const;

    QDBusConnection m_bus;
    bool m_trayIconFallback;
    QString m_serviceName;
    QImage m_image;
    QImage m_image2x;
    StatusItemPixmapList m_pixmaps;
    QString m_title;
    QString m_iconText;
    bool m_hostIgnoresLabel;
    DrawnText m_drawn[2]; // 1x and 2x, redrawn only when the text or the size change
    QString m_titleGuide;
    StatusItemToolTip m_toolTip;
    QPointer<QMenu> m_menu;
    double m_length = kVariableLength;
    bool m_shown = false;
    bool m_exported = false;
    Presentation m_presentation = Presentation::None;
    QObject* m_itemObject = nullptr;
    StatusItemAdaptor* m_adaptor = nullptr;
    std::unique_ptr<DBusMenuExporter> m_menuExporter;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
};

} // namespace hrl
