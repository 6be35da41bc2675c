// Sharing by e-mail: through a desktop portal on a private session bus, and through a
// mailto: URL when there is none.
#include "platform/dbus/SystemBus.h"
#include "platform/desktop/ShareService.h"

#include "PrivateBus.h"
#include "RecordingOpener.h"

#include <QDBusObjectPath>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// Shares a text by e-mail and checks that it arrives unchanged on both routes: as the body option
// of a portal request, or percent-encoded in a mailto: URL. A fake portal on the private bus
// records the first and the fixture's opener the second, and each test checks the one that
// applies. The sample text holds &, #, +, %, line breaks and non-Latin letters, which a URL would
// garble if they were not encoded properly.
const QString kText = QStringLiteral("Paris & 東京 #1\n10:00 CET + 18:00 JST\n\n100% = ok?\n");

// The portal's e-mail interface as it appears on the bus, recording each request.
class FakeEmailPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Email")
public:
    QList<QVariantMap> requests;
public Q_SLOTS:
    // Q_SCRIPTABLE is needed because the object is registered with ExportScriptableSlots. The call
    // is answered at once with a request path, and the options are kept for the test to read.
    Q_SCRIPTABLE QDBusObjectPath ComposeEmail(const QString&, const QVariantMap& options) {
        requests << options;
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t"));
    }
};

// Strict parsing rejects a badly encoded URL instead of repairing it. QUrlQuery does not turn +
// into a space, so the plus sign in the text has to come back as itself.
QString decodedBody(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    EXPECT_TRUE(u.isValid()) << url.toStdString();
    EXPECT_EQ(u.scheme(), "mailto");
    return QUrlQuery(u).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
}

class ShareServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isRunning())
            GTEST_SKIP() << bus.error().toStdString();
        app = std::make_unique<BusConnection>(bus.address());
    }
    test::PrivateBus bus;
    std::unique_ptr<BusConnection> app;
    test::RecordingOpener opener;
};

} // namespace

TEST_F(ShareServiceTest, ThePortalGetsThePlainTextAsBody) {
    test::BusPeer peer(bus.address(), QStringLiteral("org.freedesktop.portal.Desktop"));
    ASSERT_TRUE(peer.isRegistered());
    FakeEmailPortal portal;
    // Naming a connection this way picks up the one that BusPeer already opened, so the string
    // must match its name exactly. The portal object then sits on the connection that owns the
    // portal's bus name.
    QDBusConnection peerConnection(QStringLiteral("test-peer-org.freedesktop.portal.Desktop"));
    ASSERT_TRUE(peerConnection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"),
                                              &portal, QDBusConnection::ExportScriptableSlots));

    DesktopShareService share(app->connection());
    const auto services = menuSharingServices(share, kText);
    ASSERT_EQ(services.size(), 1);
    EXPECT_EQ(services[0].name, emailSharingServiceName());
    EXPECT_FALSE(services[0].title.isEmpty());

    EXPECT_TRUE(share.perform(services[0].name, kText));
    // perform() returns before the portal has been reached, so the request is waited for. The
    // pause after it would reveal a second request or a mailto: URL sent as well.
    ASSERT_TRUE(test::waitUntil([&] { return !portal.requests.isEmpty(); }));
    EXPECT_EQ(portal.requests[0].value(QStringLiteral("body")).toString(), kText);
    test::settle();
    EXPECT_EQ(portal.requests.size(), 1);
    EXPECT_TRUE(opener.urls.isEmpty()); // the portal took it: no second mail window
}

TEST_F(ShareServiceTest, WithoutAPortalTheMailtoBodyIsTheText) {
    DesktopShareService share(app->connection());
    EXPECT_TRUE(share.perform(emailSharingServiceName(), kText));
    // That no portal answers is only learned over the bus, so the fallback URL is waited for too.
    ASSERT_TRUE(test::waitUntil([&] { return !opener.urls.isEmpty(); }));
    EXPECT_EQ(decodedBody(opener.urls[0]), kText);
    // A bare & would end the body and start another query field, and a bare # would cut the rest
    // off as a fragment.
    EXPECT_FALSE(opener.urls[0].contains(QLatin1Char('&')));
    EXPECT_FALSE(opener.urls[0].contains(QLatin1Char('#')));

    // No bus at all: the URL goes out at once.
    BusConnection none(QStringLiteral("unix:path=/nonexistent/horalith-bus"));
    DesktopShareService offline(none.connection());
    EXPECT_TRUE(offline.perform(emailSharingServiceName(), QStringLiteral("a&b")));
    // Checked without waiting, since there is no bus to ask. Index 1 is this second URL, and its
    // body "a&b" has to travel as a%26b to come back whole.
    ASSERT_EQ(opener.urls.size(), 2);
    EXPECT_EQ(decodedBody(opener.urls[1]), "a&b");

    EXPECT_FALSE(share.perform(QStringLiteral("com.example.Unknown"), kText));
}

// Of the four services offered, the printer has an unknown name and the next an empty one, so both
// are dropped; the two known ones remain, notes before e-mail.
TEST(ShareServiceMenu, ListsOnlyTheKnownServicesInTheirOrder) {
    struct Listing final : ShareService {
        QList<SharingService> servicesForText(const QString&) override {
            return {{QStringLiteral("com.example.Printer"), QStringLiteral("Print"), {}},
                    {QString(), QStringLiteral("Nameless"), {}},
                    {QStringLiteral("com.apple.Notes.SharingExtension"), QStringLiteral("Notes"), {}},
                    {emailSharingServiceName(), QStringLiteral("Email"), {}}};
        }
        bool perform(const QString&, const QString&) override { return false; }
    } listing;
    QStringList titles;
    for (const auto& s : menuSharingServices(listing, QStringLiteral("x")))
        titles << s.title;
    EXPECT_EQ(titles, (QStringList{"Notes", "Email"}));
}

#include "ShareServiceTest.moc"
