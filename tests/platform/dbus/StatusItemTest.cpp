// The tray item as a StatusNotifierItem on a private bus, seen by a watcher and a host
// written here; and with no tray at all.
#include "platform/dbus/StatusItem.h"
#include "platform/dbus/SystemBus.h"
#include "platform/dbus/TrayTextImage.h"

#include "PrivateBus.h"
#include "StatusHost.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// Publishes a StatusItem from one bus connection and looks at it from another, as a desktop's tray
// would. The fake watcher plays the registry where items announce themselves, and a test starts it
// when it wants a tray to exist. Registration is asynchronous, so tests show the item and wait for
// the StatusNotifier presentation before they read through property() or record signals. The last
// test uses neither watcher nor bus and checks that the item stays quiet.
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");

class StatusNotifier : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.isRunning())
            GTEST_SKIP() << bus.error().toStdString();
        app = std::make_unique<BusConnection>(bus.address());
        host = std::make_unique<BusConnection>(bus.address());
        // Created but not started: each test decides when a watcher appears, and one shows its
        // item before there is one.
        watcher = std::make_unique<test::FakeStatusNotifierWatcher>(bus.address());
        registerStatusItemTypes();
    }
    // Reads from the host's connection under the item's own bus name, so the value is what another
    // program would get.
    QVariant property(const StatusItem& item, const char* name) {
        return test::busProperty(host->connection(), item.serviceName(), StatusItem::kItemPath,
                                 kItemInterface, QString::fromLatin1(name));
    }
    test::PrivateBus bus;
    std::unique_ptr<BusConnection> app, host;
    std::unique_ptr<test::FakeStatusNotifierWatcher> watcher;
};

// ARGB32 is not premultiplied, so a translucent fill keeps its channels as given. Premultiplied,
// 0x11 at alpha 0x80 would be stored as about 0x09 and the byte check below would fail.
QImage filled(int w, int h, QColor c) {
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(c);
    return i;
}

TEST_F(StatusNotifier, RegistersOnceAndPublishesItsState) {
    ASSERT_TRUE(watcher->start());
    QMenu menu;
    StatusItem item(app->connection(), false);
    item.setMenu(&menu);
    item.setTitle(QStringLiteral("Paris 10:00"));
    item.setToolTip(QStringLiteral("Horalith"), QStringLiteral("Paris 10:00"));
    // A label colour with alpha: the bytes go out as A, R, G, B whatever the host's order.
    item.setImage(filled(11, 10, QColor(0x11, 0x22, 0x33, 0x80)),
                  filled(22, 20, QColor(0x11, 0x22, 0x33, 0x80)));
    item.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return item.presentation() == StatusItem::Presentation::StatusNotifier; }));
    // Comparing the whole list shows that the item registered under its own name and did so
    // exactly once.
    EXPECT_EQ(watcher->registrations(), QStringList{item.serviceName()});
    EXPECT_TRUE(item.serviceName().startsWith(
        QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(QCoreApplication::applicationPid())));

    EXPECT_EQ(property(item, "Id").toString(), "com.vellora.HoralithStatusItem");
    EXPECT_EQ(property(item, "Category").toString(), "ApplicationStatus");
    EXPECT_EQ(property(item, "Status").toString(), "Active");
    EXPECT_TRUE(property(item, "ItemIsMenu").toBool());
    EXPECT_EQ(property(item, "Menu").value<QDBusObjectPath>().path(), "/MenuBar");
    EXPECT_EQ(property(item, "XAyatanaLabel").toString(), "Paris 10:00");
    StatusItemPixmapList pixmaps;
    // Both images are published, the 11 by 10 one first and the one of twice its size after it.
    property(item, "IconPixmap").value<QDBusArgument>() >> pixmaps;
    ASSERT_EQ(pixmaps.size(), 2);
    EXPECT_EQ(pixmaps[0].width, 11);
    EXPECT_EQ(pixmaps[0].height, 10);
    EXPECT_EQ(pixmaps[1].width, 22);
    // Four bytes a pixel and no padding between rows: 11 * 10 * 4 = 440.
    ASSERT_EQ(pixmaps[0].bytes.size(), 11 * 10 * 4);
    // The first pixel is the fill colour with its alpha in front: 80, then 11 22 33.
    EXPECT_EQ(pixmaps[0].bytes.left(4), QByteArray("\x80\x11\x22\x33", 4));
    StatusItemToolTip tip;
    property(item, "ToolTip").value<QDBusArgument>() >> tip;
    EXPECT_EQ(tip.title, "Horalith");
    EXPECT_EQ(tip.description, "Paris 10:00");
    // The menu is there at the advertised path.
    const QDBusMessage layout =
        test::callAndWait(host->connection(),
                          QDBusMessage::createMethodCall(item.serviceName(), StatusItem::kMenuPath,
                                                         QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("AboutToShow"))
                              << 0);
    EXPECT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
}

TEST_F(StatusNotifier, SignalsOnlyRealChanges) {
    ASSERT_TRUE(watcher->start());
    StatusItem item(app->connection(), false);
    item.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return item.presentation() == StatusItem::Presentation::StatusNotifier; }));
    // Recording starts after the item is registered, so that signals from showing it stay out of
    // the counts.
    test::BusSignalRecorder seen(host->connection(), StatusItem::kItemPath, kItemInterface);
    test::settle(50);

    item.setTitle(QStringLiteral("10:00"));
    item.setTitle(QStringLiteral("10:00"));
    item.setTitleGuide(QStringLiteral("00:00"));
    item.setImage(filled(11, 10, Qt::red));
    item.setImage(filled(11, 10, Qt::red));
    item.setToolTip(QStringLiteral("Horalith"), QStringLiteral("10:00"));
    item.setToolTip(QStringLiteral("Horalith"), QStringLiteral("10:00"));
    // The tooltip is set last, so its signal is the one to wait for; the time after it lets
    // unwanted repeats arrive.
    ASSERT_TRUE(test::waitUntil([&] { return seen.count("NewToolTip") == 1; }));
    test::settle(100);
    const auto labels = seen.named("XAyatanaNewLabel");
    // Five calls touch the title or the image, yet two label signals and one icon signal are
    // expected. The first title gives ("10:00", ""), its repeat nothing, and the guide ("10:00",
    // "00:00"), since the signal carries both values.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].arguments(), (QVariantList{"10:00", ""}));
    EXPECT_EQ(labels[1].arguments(), (QVariantList{"10:00", "00:00"}));
    EXPECT_EQ(seen.count("NewIcon"), 1);
    EXPECT_EQ(seen.count("NewToolTip"), 1);
}

TEST_F(StatusNotifier, TheTimeGoesIntoTheIconOnlyWhereTheHostShowsNoLabel) {
    ASSERT_TRUE(watcher->start());
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    QFont bold = QGuiApplication::font();
    // The expected picture below is drawn in the application font in bold, and it has to match the
    // item's own pixel for pixel.
    bold.setBold(true);
    const QImage label = filled(11, 10, Qt::red);
    for (const char* name : {"GNOME", "KDE"}) {
        SCOPED_TRACE(name);
        const bool plasma = QByteArray(name) == "KDE";
        // Set before the item is built, so that it meets this desktop from the start. Each pass
        // has its own item and recorder, and the counts begin at zero.
        qputenv("XDG_CURRENT_DESKTOP", name);
        StatusItem item(app->connection(), false);
        item.setTitle(QStringLiteral("10:42"));
        item.setIconText(QStringLiteral("10:42"));
        item.setImage(label);
        item.show();
        ASSERT_TRUE(test::waitUntil(
            [&] { return item.presentation() == StatusItem::Presentation::StatusNotifier; }));
        test::BusSignalRecorder seen(host->connection(), StatusItem::kItemPath, kItemInterface);
        EXPECT_EQ(item.drawsTextInIcon(), plasma);
        EXPECT_EQ(property(item, "XAyatanaLabel").toString(), "10:42") << "the label always";
        StatusItemPixmapList pixmaps;
        property(item, "IconPixmap").value<QDBusArgument>() >> pixmaps;
        // Under KDE the first pixmap is the time drawn at 22 by 22; under GNOME it is the image
        // that was set, converted to the format used for sending.
        const QImage want = plasma ? trayTextImage(QStringLiteral("10:42"), {22, 22}, bold)
                                   : label.convertToFormat(QImage::Format_ARGB32);
        ASSERT_GE(pixmaps.size(), 1);
        EXPECT_EQ(pixmaps[0], StatusItemPixmap::fromImage(want));
        EXPECT_EQ(pixmaps.size(), plasma ? 2 : 1) << "Plasma also gets the time at 2x";

        // Where the label shows, a new image is a new icon and the time none; under Plasma
        // the other way round.
        item.setImage(filled(11, 10, Qt::blue));
        item.setIconText(QStringLiteral("10:43"));
        test::settle(100);
        EXPECT_EQ(seen.count("NewIcon"), 1);
        // With the text gone the KDE icon changes from the time to the blue image, a second
        // NewIcon. Under GNOME that image is already showing, so the count stays at 1.
        item.setIconText({});
        test::settle(100);
        EXPECT_EQ(seen.count("NewIcon"), plasma ? 2 : 1) << "no text: the image again";
    }
    qputenv("XDG_CURRENT_DESKTOP", desktop);
}

TEST_F(StatusNotifier, EachNewWatcherGetsTheItemAgain) {
    StatusItem item(app->connection(), false);
    item.show();
    test::settle(50);
    EXPECT_EQ(item.presentation(), StatusItem::Presentation::None); // no watcher, no tray
    // The item was shown before this watcher existed, so it has to notice the arrival by itself
    // and register then.
    ASSERT_TRUE(watcher->start());
    ASSERT_TRUE(test::waitUntil([&] { return watcher->registrations().size() == 1; }));
    EXPECT_TRUE(test::waitUntil(
        [&] { return item.presentation() == StatusItem::Presentation::StatusNotifier; }));
    watcher->stop();
    EXPECT_TRUE(
        test::waitUntil([&] { return item.presentation() == StatusItem::Presentation::None; }));
    ASSERT_TRUE(watcher->start());
    // The fake keeps its list across stop and start: the first registration still counts, and the
    // second watcher brings it to 2.
    ASSERT_TRUE(test::waitUntil([&] { return watcher->registrations().size() == 2; }));
    EXPECT_EQ(watcher->registrations()[1], item.serviceName());

    // Taken out: the name leaves the bus and a new watcher hears nothing of it.
    item.remove();
    watcher->stop();
    ASSERT_TRUE(watcher->start());
    test::settle(200);
    // Still the two from before, so the removed item did not register a third time.
    EXPECT_EQ(watcher->registrations().size(), 2);
    EXPECT_FALSE(host->connection().interface()->isServiceRegistered(item.serviceName()));
}

TEST_F(StatusNotifier, ActivateAndContextMenuPopTheMenu) {
    ASSERT_TRUE(watcher->start());
    QMenu menu;
    menu.addAction(QStringLiteral("ClocksPalette"));
    StatusItem item(app->connection(), false);
    item.setMenu(&menu);
    item.show();
    ASSERT_TRUE(test::waitUntil(
        [&] { return item.presentation() == StatusItem::Presentation::StatusNotifier; }));
    for (const char* method : {"Activate", "ContextMenu"}) {
        // Hidden before each call, or the menu left open by Activate would satisfy the check for
        // ContextMenu.
        menu.hide();
        QDBusMessage call = QDBusMessage::createMethodCall(
            item.serviceName(), StatusItem::kItemPath, kItemInterface, QString::fromLatin1(method));
        // Both methods take a screen position as two ints, x and then y.
        call << 40 << 5;
        EXPECT_EQ(test::callAndWait(host->connection(), call).type(), QDBusMessage::ReplyMessage)
            << method;
        EXPECT_TRUE(test::waitUntil([&] { return menu.isVisible(); })) << method;
    }
    menu.hide();
}

// No session bus and no tray: the item keeps its state, shows nothing and says nothing.
TEST(StatusItemWithoutTray, ShowsNothingAndComplainsOfNothing) {
    static int warnings = 0;
    // The message handler is a plain function pointer, so its lambda cannot capture and counts in
    // a static. The reset keeps a repeated run of the test from starting with old warnings.
    warnings = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                ++warnings;
        });
    {
        // The inner scope destroys the item and the connection while the handler is still
        // installed, so warnings from their destructors count too.
        BusConnection none(QStringLiteral("unix:path=/nonexistent/horalith-bus"));
        QMenu menu;
        StatusItem item(none.connection());
        item.setMenu(&menu);
        item.show();
        item.setTitle(QStringLiteral("10:00"));
        item.setImage(filled(11, 10, Qt::blue));
        // Without a bus there is no presentation, but the title set after show() is still kept and
        // readable.
        EXPECT_EQ(item.presentation(), StatusItem::Presentation::None);
        EXPECT_EQ(item.title(), "10:00");
        item.remove();
        EXPECT_FALSE(item.isShown());
    }
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 0);
}

} // namespace
