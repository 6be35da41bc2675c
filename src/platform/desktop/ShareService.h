#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

namespace hrl {

// One way of handing a text to another program, as a share menu lists it.
struct SharingService {
    QString name;  // stable identifier, what share menus filter on
    QString title; // shown to the user
    QIcon image;
};

// The name of the e-mail service (a new message whose body is the text).
QString emailSharingServiceName();

// The names a share menu lists, in no particular order: e-mail, and the reminder and note
// services where a desktop offers them.
const QStringList& menuSharingServiceNames();

// Hands texts to other programs. The desktop one is installed by default; tests install one
// that records what was asked.
class ShareService {
public:
    virtual ~ShareService() = default;
    // The services that take `text`, in the order the desktop lists them.
    virtual QList<SharingService> servicesForText(const QString& text) = 0;
    // Hands `text` to the service named `name`. False when there is no such service or it
    // could not be started.
    virtual bool perform(const QString& name, const QString& text) = 0;
};

ShareService& shareService();
// Installs a share service (not owned); nullptr restores the desktop one.
void setShareService(ShareService* service);

// The services of `service` for `text` that a share menu lists, in their order.
QList<SharingService> menuSharingServices(ShareService& service, const QString& text);

// The desktop's share service: e-mail through the desktop portal's ComposeEmail on `bus`,
// else a mailto: URL through the opener when no portal answers.
class DesktopShareService final : public ShareService {
public:
    explicit DesktopShareService(QDBusConnection bus = QDBusConnection::sessionBus());
    QList<SharingService> servicesForText(const QString& text) override;
    bool perform(const QString& name, const QString& text) override;

private:
    QDBusConnection m_bus;
};

// "mailto:?body=…" with `body` percent-encoded so that every character survives.
QString mailtoUrlWithBody(const QString& body);

} // namespace hrl
