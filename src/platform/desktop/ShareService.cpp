#include "platform/desktop/ShareService.h"

#include "platform/bundles/Bundle.h"
#include "platform/desktop/Opener.h"
#include "platform/process/Logging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

namespace hrl {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kEmailInterface = QStringLiteral("org.freedesktop.portal.Email");
// The portal answers at once with a request handle; the mail window comes later.
constexpr int kPortalTimeoutMs = 5000;

ShareService* gInstalled = nullptr;

bool openMailto(const QString& text) {
    const QString url = mailtoUrlWithBody(text);
    const bool opened = opener().openUrl(url);
    if (!opened)
        alertCannotOpen(url);
    return opened;
}

} // namespace

QString emailSharingServiceName() {
    return kEmailInterface;
}

const QStringList& menuSharingServiceNames() {
    // The desktop offers no message service; the other two are other desktops' names.
    static const QStringList names{emailSharingServiceName(),
                                   QStringLiteral("com.apple.reminders.RemindersShareExtension"),
                                   QStringLiteral("com.apple.Notes.SharingExtension")};
    return names;
}

ShareService& shareService() {
    static DesktopShareService desktop;
    return gInstalled ? *gInstalled : desktop;
}

void setShareService(ShareService* service) {
    gInstalled = service;
}

QList<SharingService> menuSharingServices(ShareService& service, const QString& text) {
    QList<SharingService> listed;
    for (const SharingService& s : service.servicesForText(text))
        if (!s.name.isEmpty() && menuSharingServiceNames().contains(s.name))
            listed << s;
    return listed;
}

DesktopShareService::DesktopShareService(QDBusConnection bus) : m_bus(std::move(bus)) {}

QList<SharingService> DesktopShareService::servicesForText(const QString&) {
    // Any text can go into a new message: through the portal or a mailto: URL.
    return {SharingService{
        emailSharingServiceName(),
        Bundle::mainBundle().localizedString(QStringLiteral("ShareEmail")),
        QIcon::fromTheme(QStringLiteral("mail-message-new"),
                         QIcon::fromTheme(QStringLiteral("mail-send")))}};
}

bool DesktopShareService::perform(const QString& name, const QString& text) {
    if (name != emailSharingServiceName())
        return false;
    if (!m_bus.isConnected())
        return openMailto(text);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath,
                                                       kEmailInterface,
                                                       QStringLiteral("ComposeEmail"));
    call << QString() << QVariantMap{{QStringLiteral("body"), text}};
    // Without a portal (or one too old for e-mail) the call fails and the mail program
    // opens from a mailto: URL instead.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kPortalTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [text](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<> reply = *w;
                         if (reply.isError()) {
                             qCInfo(lcPlatform) << "Desktop portal did not take the e-mail:"
                                                << reply.error().message();
                             openMailto(text);
                         }
                         w->deleteLater();
                     });
    return true;
}

QString mailtoUrlWithBody(const QString& body) {
    QUrlQuery query;
    // Encode every delimiter inside the value so "&", "#", "+" and "=" stay text.
    query.setQueryItems({{QStringLiteral("body"),
                          QString::fromLatin1(QUrl::toPercentEncoding(body))}});
    QUrl url(QStringLiteral("mailto:"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace hrl
