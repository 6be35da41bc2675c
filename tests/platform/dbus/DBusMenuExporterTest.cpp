// A QMenu tree over com.canonical.dbusmenu, read back over a private bus by our own calls
// and by libdbusmenu-glib.
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/SystemBus.h"
#include "platform/time/ManualTimeSource.h"

#include "PrivateBus.h"
#include "StatusHost.h"

#include <QAction>
#include <QActionGroup>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <gtest/gtest.h>

using namespace hrl;
using test::callAndWait;

namespace {

// Exports QMenu trees on a private bus and checks what a menu host would read from them, which
// signals it would see and what its clicks do. The exporter sits on the server connection and the
// calls leave from the client connection, so requests cross the bus. A test fills the shared menu,
// calls exportMenu(), then reads through layout() or call() and acts through event(). Signal
// checks need their recorder in place before the menu changes. The last test hands the reading and
// clicking to a separate Python process that uses libdbusmenu.
const QString kPath = QStringLiteral("/MenuBar");
const QString kInterface = QStringLiteral("com.canonical.dbusmenu");

class DBusMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running, so the tests may use server and
        // client without a null check.
        if (!bus.isRunning())
            GTEST_SKIP() << bus.error().toStdString();
        server = std::make_unique<BusConnection>(bus.address());
        client = std::make_unique<BusConnection>(bus.address());
        ASSERT_TRUE(server->isConnected() && client->isConnected());
        // QtDBus can marshal the menu's structs only once their types are registered, so this
        // comes before an exporter exists.
        registerDBusMenuTypes();
    }
    // Kept out of SetUp so that a test can fill the menu and connect its handlers before the first
    // export.
    void exportMenu() {
        exporter = std::make_unique<DBusMenuExporter>(server->connection(), kPath, &menu);
        ASSERT_TRUE(exporter->isRegistered());
    }
    // Addresses the exporter by the server's unique bus name, so no well-known name has to be
    // claimed. An error reply is returned like a normal one, which lets tests check for
    // ErrorMessage.
    QDBusMessage call(const QString& method, const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(server->connection().baseService(), kPath,
                                                        kInterface, method);
        m.setArguments(args);
        return callAndWait(client->connection(), m);
    }
    // Parent 0 is the root, depth -1 reads the whole tree and an empty name list asks for all
    // properties. The reply holds a revision and then the item, hence index 1. A bad reply records
    // a failure and returns an empty item, so callers check the child count before they index.
    DBusMenuLayoutItem layout(int parent = 0, int depth = -1, const QStringList& names = {}) {
        const QDBusMessage reply = call(QStringLiteral("GetLayout"), {parent, depth, names});
        DBusMenuLayoutItem item;
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
            reply.arguments().at(1).value<QDBusArgument>() >> item;
        else
            ADD_FAILURE() << reply.errorMessage().toStdString();
        return item;
    }
    // The arguments must match the signature int, string, variant, unsigned int. The QDBusVariant
    // wrapper makes the unused data a D-Bus variant instead of a bare int, and 0u keeps the
    // timestamp unsigned.
    QDBusMessage event(int id, const char* name) {
        return call(QStringLiteral("Event"), {id, QString::fromLatin1(name),
                                              QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
    }

    // Members are destroyed in reverse order: the exporter goes before the menu it points to, then
    // the connections, and the bus last.
    test::PrivateBus bus;
    std::unique_ptr<BusConnection> server, client;
    QMenu menu;
    std::unique_ptr<DBusMenuExporter> exporter;
};

// Qt marks a mnemonic with & and dbusmenu with _, so a literal underscore has to be doubled. The
// odd cases: "a&_b" gives "a__b", an escaped underscore with no mnemonic; in "&One &Two" the first
// & becomes the marker and the second is dropped; an & with nothing after it stays as text.
TEST(DBusMenuLabels, UnderscoresDoubledAndMnemonicsTranslated) {
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"Preferences...", "Preferences..."},
        {"New_York 10:00", "New__York 10:00"},
        {"&Quit", "_Quit"},
        {"Salt && Pepper", "Salt & Pepper"},
        {"a&_b", "a__b"},
        {"&One &Two", "_One Two"},
        {"trailing&", "trailing&"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DBusMenuExporter::labelForText(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.label))
            << c.text;
}

// The checks below index the children in the order they are added here, separator included. The
// hidden entry is exported too, which makes seven at the top level.
TEST_F(DBusMenu, LayoutCarriesEveryKindOfItem) {
    menu.addAction(QStringLiteral("Paris_Nord 10:00"))->setEnabled(false);
    menu.addSeparator();
    QAction* check = menu.addAction(QStringLiteral("Clocks"));
    check->setCheckable(true);
    check->setChecked(true);
    auto* group = new QActionGroup(&menu);
    QAction* radio = menu.addAction(QStringLiteral("Digital"));
    radio->setCheckable(true);
    // Being in an action group is what turns a checkable action's toggle type from "checkmark"
    // into "radio".
    group->addAction(radio);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    menu.addAction(QIcon(red), QStringLiteral("With icon"));
    QMenu* sub = menu.addMenu(QStringLiteral("DST changes"));
    sub->addAction(QStringLiteral("Berlin"));
    menu.addAction(QStringLiteral("Hidden"))->setVisible(false);
    exportMenu();

    const DBusMenuLayoutItem root = layout();
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value("children-display").toString(), "submenu");
    ASSERT_EQ(root.children.size(), 7);
    const auto& c = root.children;
    // Comparing the full map also proves that defaults are left out: "enabled" is present because
    // it is false, and "visible" is absent because it is true. The separator below carries nothing
    // but its type.
    EXPECT_EQ(c[0].properties, (QVariantMap{{"label", "Paris__Nord 10:00"}, {"enabled", false}}));
    EXPECT_EQ(c[1].properties, (QVariantMap{{"type", "separator"}}));
    EXPECT_EQ(
        c[2].properties,
        (QVariantMap{{"label", "Clocks"}, {"toggle-type", "checkmark"}, {"toggle-state", 1}}));
    EXPECT_EQ(c[3].properties,
              (QVariantMap{{"label", "Digital"}, {"toggle-type", "radio"}, {"toggle-state", 0}}));
    // The icon travels as PNG bytes, so it is decoded again and its centre pixel compared with the
    // red that went in.
    const QByteArray png = c[4].properties.value("icon-data").toByteArray();
    QImage icon;
    ASSERT_TRUE(icon.loadFromData(png, "PNG"));
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(c[5].properties.value("children-display").toString(), "submenu");
    ASSERT_EQ(c[5].children.size(), 1);
    EXPECT_EQ(c[5].children[0].properties.value("label").toString(), "Berlin");
    // Compared as a QVariant because toBool() on a missing property would give false as well.
    EXPECT_EQ(c[6].properties.value("visible"), QVariant(false));

    // Depth and property filters, a submenu on its own, group properties, one property.
    const DBusMenuLayoutItem shallow = layout(0, 1, {QStringLiteral("label")});
    // Depth 1 stops at the root's own children, so the submenu is listed without "Berlin". The
    // name filter also strips the toggle properties from "Clocks".
    EXPECT_TRUE(shallow.children[5].children.isEmpty());
    EXPECT_EQ(shallow.children[2].properties, (QVariantMap{{"label", "Clocks"}}));
    // Ids must stay the same between calls: the one from the first read is used here to ask for
    // the submenu alone.
    const int subId = c[5].id;
    EXPECT_EQ(layout(subId).children.size(), 1);
    // The id list is wrapped explicitly so that it is sent as an array of ints. The answers are
    // expected in the order asked, so items[1] is "Clocks".
    const QDBusMessage group2 =
        call(QStringLiteral("GetGroupProperties"),
             {QVariant::fromValue(QList<int>{c[0].id, c[2].id}), QStringList{"label"}});
    DBusMenuItemList items;
    group2.arguments().at(0).value<QDBusArgument>() >> items;
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].properties, (QVariantMap{{"label", "Clocks"}}));
    const QDBusMessage one =
        call(QStringLiteral("GetProperty"), {c[2].id, QStringLiteral("toggle-state")});
    // value(0) yields an invalid QVariant if the reply has no arguments, so an error reply fails
    // the comparison instead of indexing past the end.
    EXPECT_EQ(one.arguments().value(0).value<QDBusVariant>().variant().toInt(), 1);

    // The interface's own properties, and errors for ids that do not exist.
    EXPECT_EQ(test::busProperty(client->connection(), server->connection().baseService(), kPath,
                                kInterface, QStringLiteral("Version"))
                  .toUInt(),
              3u);
    EXPECT_EQ(call(QStringLiteral("GetLayout"), {999, -1, QStringList()}).type(),
              QDBusMessage::ErrorMessage);
    EXPECT_EQ(event(999, "clicked").type(), QDBusMessage::ErrorMessage);
}

TEST_F(DBusMenu, ChangesAreSignalledOnlyWhenReal) {
    QAction* title = menu.addAction(QStringLiteral("10:00"));
    QMenu* sub = menu.addMenu(QStringLiteral("DST"));
    exportMenu();
    test::BusSignalRecorder signalsSeen(client->connection(), kPath, kInterface);
    test::settle(100);
    const DBusMenuLayoutItem before = layout();
    // The ids in this first read and this revision are the baseline that the signals below are
    // compared with.
    const uint revision = exporter->revision();

    title->setText(QStringLiteral("10:01"));
    title->setText(QStringLiteral("10:01")); // no change
    ASSERT_TRUE(test::waitUntil([&] { return signalsSeen.count("ItemsPropertiesUpdated") >= 1; }));
    // The wait above ends at the first signal; the extra time lets a second one arrive, so that
    // the count of 1 means something.
    test::settle(100);
    ASSERT_EQ(signalsSeen.count("ItemsPropertiesUpdated"), 1);
    DBusMenuItemList updated;
    signalsSeen.named("ItemsPropertiesUpdated")[0].arguments().at(0).value<QDBusArgument>() >>
        updated;
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].id, before.children[0].id);
    // The signal carries just the property that changed. A new title leaves the structure alone,
    // so no LayoutUpdated may come with it.
    EXPECT_EQ(updated[0].properties, (QVariantMap{{"label", "10:01"}}));
    EXPECT_EQ(signalsSeen.count("LayoutUpdated"), 0);

    // Back to a default: the property is listed as removed.
    title->setEnabled(false);
    // Without this pause the two changes could be merged and cancel out. Apart, they bring the
    // count from 1 to 3, and the signal at index 2 is the one for enabling again.
    test::settle(50);
    title->setEnabled(true);
    ASSERT_TRUE(test::waitUntil([&] { return signalsSeen.count("ItemsPropertiesUpdated") >= 3; }));
    DBusMenuItemKeysList removed;
    signalsSeen.named("ItemsPropertiesUpdated")[2].arguments().at(1).value<QDBusArgument>() >>
        removed;
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0].properties, QStringList{"enabled"});

    sub->addAction(QStringLiteral("Paris"));
    ASSERT_TRUE(test::waitUntil([&] { return signalsSeen.count("LayoutUpdated") >= 1; }));
    const QDBusMessage changed = signalsSeen.named("LayoutUpdated")[0];
    // A higher revision tells a host that its copy is old. The second argument names the parent to
    // read again, here the submenu and not the root.
    EXPECT_GT(changed.arguments().at(0).toUInt(), revision);
    EXPECT_EQ(changed.arguments().at(1).toInt(), before.children[1].id);
    EXPECT_EQ(layout().children[1].children.size(), 1);
}

TEST_F(DBusMenu, EventsOpenFillAndTrigger) {
    // The manual clock puts the once-a-second limit under the test's control, with no real
    // waiting.
    ScopedManualTime time(Date::fromCivilUTC(2025, 6, 1, 12));
    QAction* line = menu.addAction(QStringLiteral(" "));
    QAction* palette = menu.addAction(QStringLiteral("ClocksPalette"));
    int fills = 0, triggered = 0;
    // Each fill writes a new number into the title, so the label shows how many fills had run by
    // the time of a read.
    QObject::connect(&menu, &QMenu::aboutToShow,
                     [&] { line->setText(QStringLiteral("Fill %1").arg(++fills)); });
    QObject::connect(palette, &QAction::triggered, [&] { ++triggered; });
    exportMenu();

    // A host that reads without AboutToShow still gets filled titles, not more than once a second.
    EXPECT_EQ(layout().children[0].properties.value("label").toString(), "Fill 1");
    // The first read filled at 0 s. At 0.5 s the limit still holds and the title stays "Fill 1";
    // at 1.5 s it has passed and the read gives "Fill 2".
    time.source.advance(0.5);
    EXPECT_EQ(layout().children[0].properties.value("label").toString(), "Fill 1");
    time.source.advance(1.0);
    EXPECT_EQ(layout().children[0].properties.value("label").toString(), "Fill 2");
    // AboutToShow and "opened" always fill; a fill that changed titles asks for a new read.
    const QDBusMessage shown = call(QStringLiteral("AboutToShow"), {0});
    EXPECT_EQ(shown.arguments().value(0), QVariant(true));
    EXPECT_EQ(fills, 3);
    event(0, "opened");
    EXPECT_EQ(fills, 4);

    const int id = exporter->idForAction(palette);
    event(id, "clicked");
    // Polled for, so the test does not depend on the action running before the reply to the event
    // arrives.
    EXPECT_TRUE(test::waitUntil([&] { return triggered == 1; }));
    palette->setEnabled(false);
    event(id, "clicked");
    // Something that must not happen cannot be waited for, so a stray trigger gets 100 ms to show
    // itself.
    test::settle(100);
    EXPECT_EQ(triggered, 1);
}

TEST_F(DBusMenu, LibdbusmenuReadsTheMenuAndClicks) {
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import gi; gi.require_version('Dbusmenu', '0.4')")});
    // The import fails with a non-zero exit code if the bindings or that version of the typelib
    // are absent; a missing interpreter ends in the skip as well.
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "libdbusmenu-glib through python3-gi is not installed (scripts/deps)";

    menu.addAction(QStringLiteral("Local_Time"))->setEnabled(false);
    menu.addSeparator();
    QAction* check = menu.addAction(QStringLiteral("Clocks"));
    check->setCheckable(true);
    check->setChecked(true);
    QMenu* sub = menu.addMenu(QStringLiteral("DSTTransitions"));
    sub->addAction(QStringLiteral("Berlin"));
    int quits = 0;
    QObject::connect(menu.addAction(QStringLiteral("QuitHoralith")), &QAction::triggered,
                     [&] { ++quits; });
    exportMenu();

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child looks for a session bus, so its environment has to name the private one on which
    // the menu is exported.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    client.setProcessEnvironment(env);
    client.start(python, {QStringLiteral(HRL_FIXTURES_DIR "/dbusmenu_client.py"),
                          server->connection().baseService(), kPath, QStringLiteral("--click"),
                          QStringLiteral("QuitHoralith")});
    // This process has to go on answering the child's D-Bus calls while it runs. A blocking
    // waitForFinished() would leave them unanswered.
    ASSERT_TRUE(test::waitUntil([&] { return client.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    const QJsonObject root = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    const QJsonArray items = root.value("children").toArray();
    ASSERT_EQ(items.size(), 5) << QJsonDocument(root).toJson().toStdString();
    // The client reports the label as it came over the bus, with the underscore still doubled.
    EXPECT_EQ(items[0]["label"].toString(), "Local__Time");
    EXPECT_FALSE(items[0]["enabled"].toBool());
    EXPECT_EQ(items[1]["type"].toString(), "separator");
    EXPECT_EQ(items[2]["toggle-type"].toString(), "checkmark");
    EXPECT_EQ(items[2]["toggle-state"].toInt(), 1);
    EXPECT_TRUE(items[3]["submenu"].toBool());
    ASSERT_EQ(items[3]["children"].toArray().size(), 1);
    EXPECT_EQ(items[3]["children"].toArray()[0].toObject()["label"].toString(), "Berlin");
    EXPECT_TRUE(test::waitUntil([&] { return quits == 1; }));
}

} // namespace
