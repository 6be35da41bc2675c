// The application's menus: the pane items' enabling in every menu, the palette's and the
// taskbar icon's menus as the options build them, the commands behind the items and the
// key combinations of every window.
#include "../model/ClocksListFixture.h"
#include "PrivateBus.h"
#include "RecordingAlerts.h"
#include "RecordingOpener.h"
#include "StatusHost.h"

#include "app/AppController.h"
#include "app/ApplicationMenus.h"
#include "app/ApplicationServices.h"
#include "app/DockMenuExport.h"
#include "app/MenuBarMenuControllerCommands.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "palette/ClocksPalette.h"
#include "palette/PaletteMenu.h"
#include "panes/window/MainPaneWindow.h"
#include "platform/bundles/Bundle.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/SystemBus.h"
#include "platform/process/NotificationCenter.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

namespace hrl {
namespace {

using test::withField;
using test::zoneClock;

// Expected titles go through the main bundle's localization, so the comparisons do not depend on
// the language the tests run in.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Only two fields carry state. Tests set active before a menu is built, and quits counts calls of
// quitEventLoop(), so Quit can be triggered without ending the test process.
struct Services : ApplicationServices {
    bool isActive() const override { return active; }
    void activateIgnoringOtherApps() override {}
    void abortModal() override {}
    void quitEventLoop() override { ++quits; }
    void forceTerminate() override {}
    bool active = true;
    int quits = 0;
};

// The sync call returns false, leaves its pointer argument unwritten and does not touch visible.
// Tests set visible directly, before start(), when the controller has to find a hidden icon.
struct Icon : DockIconVisibility {
    bool visible = true;
    bool applicationIconInDockIsVisible() const override { return visible; }
    bool syncApplicationIconInDockIsVisible(bool*) override { return false; }
};

// Keeps a reference to the fixture's canSwitch rather than a copy, so a test can change the answer
// after the controller has created the window. The bool must therefore outlive this object.
struct PaneWindow : MainPaneWindow {
    explicit PaneWindow(bool& canSwitch) : m_canSwitch(canSwitch) {}
    bool switchToViewWithIdentifier(const QString&) override { return true; }
    void openWindow(bool, bool) override { window.show(); }
    bool canSwitchView() const override { return m_canSwitch; }
    bool toolbarIsVisible() const override { return true; }
    void resetToolbar() override {}
    QMainWindow* paneWindow() const override { return &window; }
    // Mutable because paneWindow() is const and still hands out a non-const pointer to the window.
    mutable QMainWindow window;
    bool& m_canSwitch;
};

// Logs into a list owned by the fixture, so the calls can still be read once the controller has
// dropped this object. The bool is formatted as a number: releasing == true gives "remove 1".
struct TrayClocks : MenuBarClocks {
    explicit TrayClocks(QStringList& calls) : calls(calls) {}
    void startRotation() override {}
    void stopRotation() override {}
    void removeClocksFromMenuBar(bool releasing) override {
        calls << QStringLiteral("remove %1").arg(releasing);
    }
    QStringList& calls;
};

// The factory in start() makes a new importer per call, so the count is kept outside, in the
// fixture's imports.
struct Importer : CitiesImporter {
    explicit Importer(int& n) : n(n) {}
    void importCities() override { ++n; }
    int& n;
};

using test::RecordingOpener;

// Titles of a menu, "--" for separators.
QStringList titles(const QMenu& menu) {
    QStringList t;
    for (const QAction* a : menu.actions())
        t << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return t;
}

// The tags of the enabled pane items in menu order, and the tag of the checked one, or -1 if none
// is checked. The defaulted comparison respects order: {1, 3} and {3, 1} differ.
struct PaneStates {
    QList<int> enabled;
    int checked = -1;
    bool operator==(const PaneStates&) const = default;
};

// Recognises pane items by the integer 1 to 4 in their data instead of their title, which lets one
// function read the application, palette, taskbar and tray menus alike. If several items were
// checked, the last would be reported.
PaneStates paneStates(const QMenu& menu) {
    PaneStates s;
    for (const QAction* a : menu.actions()) {
        bool ok = false;
        const int tag = a->data().toInt(&ok);
        // Items without an integer in their data fail the conversion; the range check drops those
        // that carry some other number.
        if (!ok || tag < 1 || tag > 4)
            continue;
        if (a->isEnabled())
            s.enabled << tag;
        if (a->isChecked())
            s.checked = tag;
    }
    return s;
}

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ fails, so it has to stay in
// the namespace of PaneStates. Without it a failure would show raw bytes.
void PrintTo(const PaneStates& s, std::ostream* os) {
    *os << "enabled "
        << ::testing::PrintToString(std::vector<int>(s.enabled.begin(), s.enabled.end()))
        << " checked " << s.checked;
}

// Tests first set preferences, icon, services and options, then call start(), which builds the
// clocks list and the controller on top of them.
class AppMenus : public test::ClocksListFixture {
protected:
    AppMenus() {
        // An accepted agreement is the normal state here: without it applicationDockMenu() returns
        // null and opening the pane menu refreshes nothing. Tests of the other state switch it off
        // before start().
        prefs.setBool(key::SLAAccepted, true);
        prefs.setBool(key::CheckForUpdatesAlertShown, true);
        setOptions(key::PaletteMenuOptions, {});
        setOptions(key::DockMenuOptions, {});
    }
    // The controller goes first, because it works with the fixture's services, icon and factories.
    // The global pointer is cleared next, before the list it points to is destroyed together with
    // the members.
    ~AppMenus() override {
        delegate.reset();
        gClocksList = nullptr;
    }
    void setOptions(QLatin1String which, const Dict& on) {
        // Writes a complete dictionary: everything off, then the entries of on laid over it. A
        // call thus replaces earlier options instead of adding to them. Passing {ShowClocks: true,
        // ClocksGroup: 2} keeps ShowDate false, and an empty argument turns all the switches off.
        Dict o{{field::ShowWeekday, false},
               {field::ShowDate, false},
               {field::ShowTime, false},
               {field::ShowClocks, false},
               {field::ClocksGroup, 0},
               {field::ShowDSTTransitions, false},
               {field::TransitionDateStyle, 1},
               {field::WeekdayStyle, 4},
               {field::DateStyle, 1}};
        for (auto it = on.begin(); it != on.end(); ++it)
            o.insert(it.key(), it.value());
        prefs.setDict(which, o);
    }
    // Publishes the list through gClocksList before the controller is constructed. A test may call
    // this several times; each call replaces list and controller, so a reference returned earlier
    // is dead after the next call.
    AppController& start(const QList<Dict>& clocks = {zoneClock("c0", 0, 0)}) {
        list = make(clocks);
        gClocksList = list.get();
        AppCollaborators with;
        with.dockIcon = &icon;
        // The factories capture this and may run long after start() has returned, so the
        // controller must not outlive the fixture. The destructor takes care of that.
        with.makePaneWindow = [this](PaneWindowShell&) {
            return std::make_unique<PaneWindow>(canSwitch);
        };
        with.makeMenuBarClocks = [this] { return std::make_unique<TrayClocks>(trayCalls); };
        with.makeCitiesImporter = [this] { return std::make_unique<Importer>(imports); };
        delegate = std::make_unique<AppController>(services, std::move(with));
        // Only this first launch step is run for every test. applicationDidFinishLaunching() is
        // left to the test that needs the menu bar clocks.
        delegate->awakeFromNib();
        return *delegate;
    }
    // The menu is never opened on screen, so the signal is emitted by hand. The enabled and
    // checked states are refreshed in response to it; reading the menu without the signal would
    // show stale states.
    QMenu& paneMenu() {
        QMenu& m = *delegate->applicationMenus()->paneMenu();
        Q_EMIT m.aboutToShow();
        return m;
    }

    // Members are destroyed in reverse order, so what the controller uses is declared above
    // delegate and outlives it.
    Services services;
    Icon icon;
    bool canSwitch = true;
    QStringList trayCalls;
    int imports = 0;
    test::RecordingAlerts alerts;
    RecordingOpener opener;
    std::unique_ptr<ClocksList> list;
    std::unique_ptr<AppController> delegate;
};

TEST_F(AppMenus, PaneItemsFollowTheMainWindowInEveryMenu) {
    // In expected the inner list holds the enabled tags and the second value the checked one. Time
    // Converter is tag 3, so {{3}, 3} means that only the current pane stays enabled while the
    // window cannot switch. With the window closed all four can be chosen and none is checked,
    // although a pane was opened before.
    const struct {
        const char* name;
        bool showPaneWindow;
        bool canSwitch;
        PaneStates expected;
    } cases[] = {
        {"sheet on the time converter", true, false, {{3}, 3}},
        {"window closed", false, true, {{1, 2, 3, 4}, -1}},
        {"window open, no sheet", true, true, {{1, 2, 3, 4}, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppController& app = start();
        app.openPaneWindow(QStringLiteral("TimeConverter"));
        // Written after openPaneWindow(), so the case's value is the last one stored. The "window
        // closed" case comes from this preference alone; the window itself is not closed.
        prefs.setBool(key::ShowPaneWindow, c.showPaneWindow);
        canSwitch = c.canSwitch;

        EXPECT_EQ(paneStates(paneMenu()), c.expected) << "application menu";
        QMenu palette;
        app.regularMenu(palette);
        EXPECT_EQ(paneStates(palette), c.expected) << "palette menu";
        EXPECT_EQ(paneStates(*app.applicationDockMenu()), c.expected) << "taskbar menu";
        QMenu tray;
        // All four items have the same title, so updatePaneItems() can tell them apart only by
        // their tags.
        for (int tag = 1; tag <= 4; ++tag)
            tray.addAction(QStringLiteral("pane"))->setData(tag);
        AppControllerStatusMenuCommands(app, [] { return true; }).updatePaneItems(&tray);
        EXPECT_EQ(paneStates(tray), c.expected) << "tray menu";
    }
}

TEST_F(AppMenus, NothingIsUpdatedBeforeTheAgreement) {
    prefs.setBool(key::SLAAccepted, false);
    AppController& app = start();
    EXPECT_EQ(app.applicationDockMenu(), nullptr);
    QMenu& m = *app.applicationMenus()->paneMenu();
    // Pane 2 is disabled by hand as a marker. A refresh would enable it again, since no window is
    // open to restrict switching; finding {1, 3, 4} afterwards shows that the signal changed
    // nothing.
    for (QAction* a : m.actions())
        if (a->data().toInt() == 2)
            a->setEnabled(false);
    Q_EMIT m.aboutToShow();
    EXPECT_EQ(paneStates(m).enabled, (QList<int>{1, 3, 4}));
}

TEST_F(AppMenus, MenusAsTheOptionsBuildThem) {
    // Blocks common to several menus. The cases are put together from them, so each one shows only
    // what its options add or change.
    const QStringList panes{L("Clocks"), L("CitiesAndTimeZones"), L("TimeConverter"),
                            L("MeetingPlanner")};
    const QStringList settings{"--", L("Preferences..."), L("DateAndTime"), L("LanguageAndRegion"),
                               "--"};
    // setUp changes the fixture before start() builds the controller. dock selects the taskbar
    // menu; otherwise the palette's menu is read.
    const struct {
        const char* name;
        std::function<void()> setUp;
        bool dock;
        QStringList expected;
    } cases[] = {
        {"group 2, every clock visible",
         [this] {
             // The only clock is visible, and group 2 then adds nothing, not even a separator.
             // Group 1, in a later case, adds "--" and the clock "c0" after Quit.
             setOptions(key::PaletteMenuOptions,
                        {{field::ShowClocks, true}, {field::ClocksGroup, 2}});
         },
         false, panes + settings + QStringList{L("BringAllToFront"), L("Quit")}},
        {"palette controls hidden", [this] { prefs.setBool(key::HidePaletteControls, true); },
         false,
         panes + settings + QStringList{L("ClosePalette"), "--", L("BringAllToFront"), L("Quit")}},
        {"icon shown, program not active", [this] { services.active = false; }, false,
         panes + settings + QStringList{L("BringToFront"), L("Quit")}},
        {"icon hidden, program not active",
         [this] {
             // The title depends on both values. An inactive program with its icon shown gets
             // BringToFront, as in the case above; with the icon hidden it is BringAllToFront
             // again, as for an active program.
             services.active = false;
             icon.visible = false;
         },
         false, panes + settings + QStringList{L("BringAllToFront"), L("Quit")}},
        {"every clock in group 1",
         [this] {
             setOptions(key::PaletteMenuOptions,
                        {{field::ShowClocks, true}, {field::ClocksGroup, 1}});
         },
         false, panes + settings + QStringList{L("BringAllToFront"), L("Quit"), "--", "c0"}},
        {"taskbar menu, no option", [] {}, true,
         panes + QStringList{"--", L("Preferences..."), L("ClocksPalette")}},
        {"taskbar menu, DST changes",
         [this] {
             setOptions(key::DockMenuOptions, {{field::ShowDSTTransitions, true}});
         },
         true,
         QStringList{L("DSTTransitions"), "--"} + panes +
             QStringList{"--", L("Preferences..."), L("ClocksPalette")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so every value a setUp may have changed is put back first.
        // Otherwise the hidden palette controls of the second case would add ClosePalette to the
        // palette menus that follow.
        prefs.setBool(key::HidePaletteControls, false);
        services.active = true;
        icon.visible = true;
        setOptions(key::PaletteMenuOptions, {});
        setOptions(key::DockMenuOptions, {});
        c.setUp();
        AppController& app = start();
        QStringList got;
        if (c.dock) {
            got = titles(*app.applicationDockMenu());
        } else {
            QMenu menu;
            app.regularMenu(menu);
            got = titles(menu);
        }
        // The clock lines carry the time after the name.
        for (QString& t : got)
            if (t.startsWith(QLatin1String("c0")))
                t = QStringLiteral("c0");
        EXPECT_EQ(got, c.expected);
    }
}

// A dock's side: the launcher entry's announcement, then the menu read where it points.
TEST_F(AppMenus, TheTaskbarMenuIsPublishedToDocksWhileTheIconShows) {
    // A bus of its own keeps the test away from the desktop session's docks. Where none can be
    // started the test is skipped rather than failed.
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.error().toStdString();
    // Two connections play the two processes: program publishes the menu, dock listens for signals
    // and calls methods.
    BusConnection program(bus.address()), dock(bus.address());
    ASSERT_TRUE(program.isConnected() && dock.isConnected());
    // Qt D-Bus can marshal the menu's own structures only after their types are registered, so
    // this precedes any layout call.
    registerDBusMenuTypes();
    // Attached before the first export, because D-Bus does not repeat a signal for listeners that
    // come later.
    test::BusSignalRecorder updates(dock.connection(), DockMenuExport::kEntryPath,
                                    QStringLiteral("com.canonical.Unity.LauncherEntry"));
    // Reads the menu path out of every Update recorded so far. The result is cumulative: one entry
    // after the first export, two after the icon is hidden, three after it is shown again, which
    // is what the waits below count on.
    auto quicklists = [&] {
        QStringList paths;
        for (const QDBusMessage& m : updates.named(QStringLiteral("Update"))) {
            EXPECT_EQ(m.arguments().value(0).toString(),
                      QStringLiteral("application://com.vellora.Horalith4.desktop"));
            paths << qdbus_cast<QVariantMap>(m.arguments().value(1))
                         .value(QStringLiteral("quicklist"))
                         .value<QDBusObjectPath>()
                         .path();
        }
        return paths;
    };
    auto getLayout = [&](const QString& path) {
        // Addressed to the connection's unique name, so the program needs no well-known bus name
        // here.
        QDBusMessage call = QDBusMessage::createMethodCall(
            program.connection().baseService(), path, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        // In the dbusmenu protocol these ask for item 0, the root, with children to any depth (-1)
        // and all properties (empty list).
        call.setArguments({0, -1, QStringList()});
        return test::callAndWait(dock.connection(), call);
    };

    prefs.setBool(key::SLAAccepted, false);
    AppController& app = start();
    DockMenuExport dockMenu(
        program.connection(), [&app] { return app.applicationDockMenu(); },
        [&app] { return app.applicationIconInDockIsVisible(); });
    dockMenu.update();
    // The absence of a signal cannot be waited for, so pending traffic gets time to arrive before
    // the test concludes that nothing was announced. With no agreement the menu callback returns
    // null, and nothing is exported.
    test::settle();
    EXPECT_FALSE(dockMenu.isExported()) << "before the agreement";
    EXPECT_TRUE(quicklists().isEmpty());

    prefs.setBool(key::SLAAccepted, true);
    dockMenu.update();
    ASSERT_TRUE(test::waitUntil([&] { return !quicklists().isEmpty(); }));
    ASSERT_EQ(quicklists(), QStringList{DockMenuExport::kMenuPath});

    auto readMenu = [&](const QString& path) {
        const QDBusMessage reply = getLayout(path);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        DBusMenuLayoutItem root;
        // GetLayout answers with a revision and the layout. An error reply has a different
        // argument count; root then stays empty and the comparison fails without reading past the
        // end of the list.
        if (reply.arguments().size() == 2)
            reply.arguments().at(1).value<QDBusArgument>() >> root;
        QStringList read;
        // Only the top level is read. A separator is marked by its type property; an item lacking
        // that property gives an empty string and is read by its label.
        for (const DBusMenuLayoutItem& item : root.children)
            read << (item.properties.value(QStringLiteral("type")).toString() ==
                             QLatin1String("separator")
                         ? QStringLiteral("--")
                         : item.properties.value(QStringLiteral("label")).toString());
        return read;
    };
    // Converts the titles with the exporter's own function, so both sides are compared in the form
    // sent over the bus. The separator mark is passed through unconverted, to match readMenu().
    auto dockMenuLabels = [&] {
        QStringList labels;
        for (const QString& t : titles(*app.applicationDockMenu()))
            labels << (t == QLatin1String("--") ? t : DBusMenuExporter::labelForText(t));
        return labels;
    };
    const QStringList expected = dockMenuLabels();
    EXPECT_EQ(readMenu(quicklists().constLast()), expected);
    // expected was itself taken from the application, so its last three entries are also checked
    // against fixed titles. Two equally wrong menus would not pass.
    EXPECT_EQ(expected.mid(expected.size() - 3),
              (QStringList{"--", L("Preferences..."), L("ClocksPalette")}));

    // Opened again after the options changed, the dock reads the new menu.
    setOptions(key::DockMenuOptions, {{field::ShowDSTTransitions, true}});
    // dockMenu.update() is not called after the change. The AboutToShow request for item 0 is the
    // dock's own prompt, and the layout read after it must already hold the new entry.
    QDBusMessage opening = QDBusMessage::createMethodCall(
        program.connection().baseService(), DockMenuExport::kMenuPath,
        QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("AboutToShow"));
    opening.setArguments({0});
    EXPECT_EQ(test::callAndWait(dock.connection(), opening).type(), QDBusMessage::ReplyMessage);
    const QStringList reopened = readMenu(DockMenuExport::kMenuPath);
    EXPECT_EQ(reopened, dockMenuLabels());
    EXPECT_EQ(reopened.value(0), DBusMenuExporter::labelForText(L("DSTTransitions")));

    // Hiding the icon announces the path "/" in place of the menu and withdraws the object, so the
    // old path now answers with an error. The test calls no update() here: the setter alone has to
    // reach the export.
    app.setApplicationIconInDockIsVisible(false);
    ASSERT_TRUE(test::waitUntil([&] { return quicklists().size() == 2; }));
    EXPECT_EQ(quicklists().constLast(), QStringLiteral("/"));
    EXPECT_FALSE(dockMenu.isExported());
    EXPECT_EQ(getLayout(DockMenuExport::kMenuPath).type(), QDBusMessage::ErrorMessage);

    app.setApplicationIconInDockIsVisible(true);
    ASSERT_TRUE(test::waitUntil([&] { return quicklists().size() == 3; }));
    EXPECT_EQ(quicklists().constLast(), DockMenuExport::kMenuPath);
}

TEST_F(AppMenus, ThePaletteMenusQuitQuitsAlsoWithoutTheTaskbarIcon) {
    icon.visible = false;
    AppController& app = start();
    QMenu menu;
    app.regularMenu(menu);
    // Triggering the item runs the command as a click would. A refused command beeps, as the pane
    // commands do when the icon is hidden, so zero beeps and one quit show that Quit is exempt.
    for (QAction* a : menu.actions())
        if (a->text() == L("Quit"))
            a->trigger();
    EXPECT_EQ(services.quits, 1);
    EXPECT_EQ(alerts.beeps, 0);
}

TEST_F(AppMenus, KeyCombinationsLiveInEveryWindowAndAreRefusedWithoutTheIcon) {
    AppController& app = start();
    // In Qt an action's shortcut works only through a widget the action was added to. This window
    // is made after start() and knows nothing of the menus, so the controller has to add the
    // actions to it.
    QWidget other;
    other.show();
    // Items are looked up by their command string, which does not change with the language. The
    // lookup returns null when the menu has no such item.
    QAction* clocks =
        ApplicationMenus::itemWithCommand(*app.applicationMenus()->paneMenu(), "showClocksView:");
    ASSERT_NE(clocks, nullptr);
    EXPECT_EQ(clocks->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_TRUE(other.actions().contains(clocks));

    app.openPaneWindow(QStringLiteral("Clocks"));
    QMainWindow* window = app.paneController()->paneWindow();
    ASSERT_NE(window->menuBar(), nullptr);
    QStringList bar;
    for (QAction* a : window->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{L("File"), L("Edit"), L("View"), L("Window"), L("Help")}));
    EXPECT_EQ(app.applicationMenus()->copyMenuItem()->text(), L("Copy"));

    // start() builds the new controller before it releases the old one. Resetting first avoids
    // having two controllers at once, and the next one finds the icon hidden from its beginning.
    delegate.reset();
    icon.visible = false;
    AppController& hidden = start();
    QAction* weather = ApplicationMenus::itemWithCommand(*hidden.applicationMenus()->paneMenu(),
                                                         "showWeatherReports:");
    QAction* pane = ApplicationMenus::itemWithCommand(*hidden.applicationMenus()->paneMenu(),
                                                      "showClocksView:");
    // Each refused command beeps once, hence two beeps, and no pane controller comes into being.
    // Opening the window directly below still works; only its menu bar stays hidden.
    pane->trigger();
    weather->trigger();
    EXPECT_EQ(hidden.paneController(), nullptr);
    EXPECT_EQ(alerts.beeps, 2);
    hidden.openPaneWindow(QStringLiteral("Clocks"));
    EXPECT_TRUE(hidden.paneController()->paneWindow()->menuBar()->isHidden());
}

TEST_F(AppMenus, PaneMenuImagesAndTheFullScreenItemByRelease) {
    AppController& app = start();
    for (QAction* a : app.applicationMenus()->paneMenu()->actions()) {
        if (a->data().toInt() >= 1 && a->data().toInt() <= 4) {
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    }
    EXPECT_NE(ApplicationMenus::itemWithCommand(*app.applicationMenus()->paneMenu(),
                                                "toggleFullScreen:"),
              nullptr);

    // The profile is global, so it is set just for the time in which start() builds the menus and
    // is put back at once. That the item is missing is therefore decided at building time, not
    // when the menu opens.
    VLOperatingSystem::setProfile(VLOperatingSystem::forRelease(10, 0));
    AppController& old = start();
    VLOperatingSystem::setProfile(VLOperatingSystem::newest());
    QMenu& view = *old.applicationMenus()->paneMenu();
    EXPECT_EQ(ApplicationMenus::itemWithCommand(view, "toggleFullScreen:"), nullptr);
    Q_EMIT view.aboutToShow(); // the menu copes without the item
}

// Each menu's items with their key combinations, "--" for separators.
QStringList itemsWithKeys(const QMenu& menu) {
    QStringList t;
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator())
            t << QStringLiteral("--");
        else if (a->shortcut().isEmpty())
            t << a->text();
        else
            t << a->text() + ' ' + a->shortcut().toString();
    }
    return t;
}

TEST_F(AppMenus, TheMenuBarInTheOrderOfLinuxPrograms) {
    AppController& app = start();
    const QList<QMenu*> menus = app.applicationMenus()->menus();
    const struct {
        QString title;
        QStringList items;
    } expected[] = {
        {L("File"),
         {L("ImportCities"), "--", L("CloseWindow") + " Ctrl+W", L("Quit") + " Ctrl+Q"}},
        {L("Edit"),
         {L("Cut") + " Ctrl+X", L("Copy") + " Ctrl+C", L("Paste") + " Ctrl+V",
          L("SelectAll") + " Ctrl+A", "--", L("Preferences...") + " Ctrl+,"}},
        {L("View"),
         {L("Clocks") + " Ctrl+1", L("CitiesAndTimeZones") + " Ctrl+2",
          L("TimeConverter") + " Ctrl+3", L("MeetingPlanner") + " Ctrl+4", "--",
          L("ClocksPalette") + " Ctrl+0", L("WeatherReports") + " Ctrl+Shift+W", "--",
          L("EnterFullScreen") + " F11", "--", L("DateAndTime"), L("LanguageAndRegion")}},
        {L("Window"),
         {L("Minimize") + " Ctrl+M", L("HideHoralith") + " Ctrl+H", "--", L("BringAllToFront")}},
        {L("Help"),
         {L("HoralithHelp") + " F1", "--", L("LookupWeatherStationIndicator"),
          L("LookupCoordinates"), L("LookupUTCOffsetAndDST"), "--", L("VelloraWebSite"),
          L("EmailSupport"), "--", L("CheckForUpdates"), "--", L("AboutHoralith")}},
    };
    // Must stop the test on a mismatch, since the loop below indexes menus by the size of
    // expected.
    ASSERT_EQ(menus.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(menus[i]->title(), expected[i].title);
        EXPECT_EQ(itemsWithKeys(*menus[i]), expected[i].items) << expected[i].title.toStdString();
    }
    // Qt ignores setChecked() on an action that is not checkable, so the full-screen mark could
    // not be shown without this. Index 2 is the View menu.
    EXPECT_TRUE(ApplicationMenus::itemWithCommand(*menus[2], "toggleFullScreen:")->isCheckable());
}

TEST_F(AppMenus, CloseWindowClosesTheFrontWindowAndEscapeLeavesFullScreen) {
    AppController& app = start();
    app.openPaneWindow(QStringLiteral("Clocks"));
    QMainWindow& window = *app.paneController()->paneWindow();
    // A focusable child receives the keys, to show that Escape works from inside a pane and not
    // only when the window itself is addressed.
    QWidget* table = new QWidget(&window);
    window.setCentralWidget(table);
    table->setFocusPolicy(Qt::StrongFocus);
    window.activateWindow();
    // A widget gets the keyboard focus only in the active window, and activation takes effect
    // asynchronously, so setFocus() has to wait for it.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &window; }));
    table->setFocus();

    QMenu& view = *app.applicationMenus()->paneMenu();
    QAction* fullScreen = ApplicationMenus::itemWithCommand(view, "toggleFullScreen:");
    fullScreen->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return window.isFullScreen(); }));
    // The check mark follows the window's state when the menu opens, not when the state changes.
    // The signal is therefore needed before each look at isChecked().
    Q_EMIT view.aboutToShow();
    EXPECT_TRUE(fullScreen->isChecked());
    // sendEvent() delivers at once, and Qt passes a key press that the widget ignores on to its
    // parents. A plain QWidget ignores these keys, so they travel up to the window.
    const auto key = [table](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(table, &press);
    };
    key(Qt::Key_A);
    key(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(window.isFullScreen()) << "only a plain Escape leaves";
    key(Qt::Key_Escape); // the focused control takes no Escape: the window's
    ASSERT_TRUE(test::waitUntil([&] { return !window.isFullScreen(); }));
    Q_EMIT view.aboutToShow();
    EXPECT_FALSE(fullScreen->isChecked());
    key(Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "out of full screen, Escape does nothing to the window";

    // performClose: sits in the first menu, File. Closing only hides this window; the object
    // belongs to the pane controller, so it can still be queried afterwards.
    ApplicationMenus::itemWithCommand(*app.applicationMenus()->menus().first(), "performClose:")
        ->trigger();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AppMenus, TheTrayItemTakenOutStopsTheMenuBarClocks) {
    // Set before start() and the end of launching, so that the menu bar controller exists when the
    // notification arrives.
    prefs.setBool(key::ShowClocksInMenuBar, true);
    AppController& app = start();
    app.applicationDidFinishLaunching();
    ASSERT_NE(app.menuBarMenuController(), nullptr);
    // The results are checked directly after the post, so the handling has to be synchronous. It
    // switches the preference off, so the clocks do not come back at the next launch, and removes
    // them with releasing set to true.
    NotificationCenter::defaultCenter().post(QString(msg::MenuBarMenuRemoved),
                                             QString(msg::Object));
    EXPECT_FALSE(prefs.boolForKey(key::ShowClocksInMenuBar));
    EXPECT_EQ(app.menuBarMenuController(), nullptr);
    EXPECT_EQ(trayCalls, QStringList{"remove 1"});
}

TEST_F(AppMenus, SettingsItemsStartTheFirstInstalledPanel) {
    // PATH belongs to the whole process and is restored on the last line. It is changed only after
    // the ASSERT on the file, so that early return leaves it untouched.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    const QString program = bin.filePath(QStringLiteral("kcmshell6"));
    {
        // The inner block closes the file before it is looked up. The execute permission is needed
        // for it to count as a program; its content does not matter, because opener records the
        // start.
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const auto settingsItems = [](const QMenu& menu) {
        QList<QAction*> items;
        for (QAction* a : menu.actions())
            if (a->text() == L("DateAndTime") || a->text() == L("LanguageAndRegion"))
                items << a;
        return items;
    };
    qputenv("PATH", bin.path().toLocal8Bit());
    AppController& app = start();
    QMenu menu;
    app.regularMenu(menu);
    QMenu& view = *app.applicationMenus()->paneMenu();
    Q_EMIT view.aboutToShow();
    // The palette menu's two items come first and the View menu's two after them, which is why the
    // clock and region panels alternate in the recorded list.
    for (QAction* a : settingsItems(menu) + settingsItems(view)) {
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
    }
    EXPECT_EQ(opener.programs, (QList<QStringList>{{program, "kcm_clock"}, {program, "kcm_regionandlang"},
                                                   {program, "kcm_clock"}, {program, "kcm_regionandlang"}}));

    // The View menu looks again each time it opens.
    qputenv("PATH", QByteArray("/nonexistent"));
    // A new menu is filled because the palette's menu looks for the panels while it is being
    // built, whereas the View menu is kept and refreshed by its signal.
    QMenu none;
    app.regularMenu(none);
    Q_EMIT view.aboutToShow();
    for (QAction* a : settingsItems(none) + settingsItems(view)) {
        EXPECT_FALSE(a->isEnabled());
        EXPECT_TRUE(a->icon().isNull());
    }
    qputenv("PATH", path);
}

TEST_F(AppMenus, TheOpenPaletteFillsItsOwnMenus) {
    AppController& app = start({zoneClock("c0", 0, 0), test::cityClock("Paris", 0)});
    // With no palette open the three calls must leave the menu empty, and paletteMenu() is null.
    QMenu before;
    app.clocksMenu(before, 0);
    app.formatMenu(before, 0);
    app.weatherMenu(before);
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(app.paletteMenu(), nullptr);

    // Constructing the palette with the controller is enough to connect them: the same calls now
    // fill the menus. As a local it is destroyed before the fixture's controller and list.
    ClocksPalette palette(&app, list.get());
    QMenu clocks, format, weather;
    // Indexes start at 0, so 1 is Paris, the second clock. The call also highlights that clock in
    // the palette, which is checked below.
    app.clocksMenu(clocks, 1);
    app.formatMenu(format, 1);
    app.weatherMenu(weather);
    EXPECT_EQ(titles(clocks).mid(0, 2), (QStringList{"Paris", L("Hide")}));
    EXPECT_EQ(palette.highlightedClockIndex(), 1);
    EXPECT_EQ(titles(format).last(), L("EditClock"));
    EXPECT_EQ(titles(weather).mid(1, 1), QStringList{"Paris"});
    EXPECT_EQ(app.paletteMenu(), palette.paletteMenu());
}

TEST_F(AppMenus, TrayCommandsReachTheirActions) {
    AppController& app = start();
    // Performs the commands directly, without a tray menu. The URLs are compared in the order of
    // the calls, and the import shows only in its counter.
    AppControllerStatusMenuCommands tray(app, [] { return true; });
    tray.perform(StatusMenuCommand::ImportCities);
    tray.perform(StatusMenuCommand::LookupCoordinates);
    tray.perform(StatusMenuCommand::LookupWeatherStationIndicator);
    tray.perform(StatusMenuCommand::LookupUTCOffsetAndDST);
    tray.perform(StatusMenuCommand::ShowHelp);
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(opener.urls, (QStringList{L("CoordinatesURL"), L("WeatherStationURL"),
                                        L("UTCOffsetAndDSTURL"), L("VelloraURL")}));
}

} // namespace
} // namespace hrl
