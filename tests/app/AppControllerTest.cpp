// Start-up and shut-down of the application delegate, with a recording stand-in for every
// collaborator: what is made, asked and saved, and in which order.
#include "QtPrinters.h"
#include "RecordingAlerts.h"

#include "app/AppController.h"
#include "app/ApplicationServices.h"
#include "app/HRLApplication.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "panes/window/MainPaneWindow.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/ManualTimeSource.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace hrl {
namespace {

QString L(const char* key) { return Bundle::mainBundle().localizedString(key); }

// One log shared by the fakes. They hold a reference to the same list, so a test can compare the
// order of calls across different collaborators, not just within one.
struct Calls {
    QStringList list;
    void operator()(const QString& s) { list << s; }
};

class Services : public ApplicationServices {
public:
    explicit Services(Calls& c) : calls(c) {}
    bool isActive() const override { return true; }
    void activateIgnoringOtherApps() override { calls("activate"); }
    void abortModal() override {
        calls("abort modal");
        if (onAbort)
            onAbort();
    }
    void quitEventLoop() override { calls("quit event loop"); }
    void forceTerminate() override { calls("force terminate"); }
    Calls& calls;
    std::function<void()> onAbort;
};

// The validation is merely logged, but saving is passed on to the real preferences, so tests can
// open the stored file afterwards and check what was written.
class Lifecycle : public PreferencesLifecycle {
public:
    explicit Lifecycle(Calls& c) : calls(c) {}
    void updateAndValidate() override { calls("updateAndValidate"); }
    bool saveToDefaults() override {
        calls("save");
        return gPreferences->saveToDefaults();
    }
    Calls& calls;
};

class Shared : public SharedObjects {
public:
    explicit Shared(Calls& c) : calls(c) {}
    void makeClocksList(const Array& clocks, bool) override { calls(QStringLiteral("clocks list %1").arg(clocks.size())); }
    void makeFormatLists(const Array&, const Array&) override { calls("format lists"); }
    void makeLabelImages(const QList<std::optional<RGBA>>& colors) override {
        // Counts the colours that hold a value. The entry "label images 10/10" therefore means ten
        // colours were passed and ten could be decoded; a failed one would lower the first number.
        int decoded = 0;
        for (const auto& c : colors)
            decoded += c.has_value();
        calls(QStringLiteral("label images %1/%2").arg(decoded).arg(colors.size()));
    }
    void setAdjustMaximumLineHeight(bool adjust) override { calls(QStringLiteral("adjust line height %1").arg(adjust)); }
    qint64 visibleClocksInDock() const override { return inDock; }
    void releaseAll() override { calls("release shared objects"); }
    Calls& calls;
    qint64 inDock = 0;
};

// Leaves no entries in the log. Tests set the three flags to choose whether the icon is visible,
// whether a change is pending and whether that change needs a restart.
class DockIcon : public DockIconVisibility {
public:
    bool applicationIconInDockIsVisible() const override { return visible; }
    // The return value says whether the icon state changed, and the out parameter whether the
    // program must restart for it. The tests expect a short delay for a change alone and a
    // relaunch when both are true.
    bool syncApplicationIconInDockIsVisible(bool* restart) override {
        *restart = needsRestart;
        return changes;
    }
    bool visible = true, changes = false, needsRestart = false;
};

class Restarter : public Relauncher {
public:
    explicit Restarter(Calls& c) : calls(c) {}
    // On failure the reason goes into error, and the restart test looks for that text in the alert
    // shown to the user.
    bool startRestarter(QString* error) override {
        calls("start restarter");
        if (!works)
            *error = "no such file";
        return works;
    }
    Calls& calls;
    bool works = true;
};

class HotKey : public PaletteHotKey {
public:
    explicit HotKey(Calls& c) : calls(c) {}
    void registerShowHidePaletteHotKey() override { calls("register hot key"); }
    void unregisterShowHidePaletteHotKey() override { calls("unregister hot key"); }
    // Logs whether the palette supplied a target object and returns two fixed names, so a test can
    // check that the delegate hands the result back unchanged.
    QStringList registerPaletteAnchorHotKeys(AnchoringPalette& palette) override {
        calls(QStringLiteral("register anchor keys %1").arg(palette.hotKeyTarget() ? "with target" : "untargeted"));
        return {"A", "L"};
    }
    void unregisterPaletteAnchorHotKeys() override { calls("unregister anchor keys"); }
    Calls& calls;
};

class Updater : public SoftwareUpdater {
public:
    explicit Updater(Calls& c) : calls(c) {}
    void setupUpdater() override { calls("setup updater"); }
    void setShowResultWhenAppIsActive(bool show) override { calls(QStringLiteral("show result when active %1").arg(show)); }
    // The reply is set by the test and the question itself is not logged, so the expected lists
    // contain no entry for it.
    TerminateReply applicationShouldTerminate() override { return reply; }
    void cleanupUpdater() override { calls("cleanup updater"); }
    void checkForUpdates() override { calls("check for updates"); }
    Calls& calls;
    TerminateReply reply = TerminateReply::Now;
};

// Plays both the palette window and its anchoring side, returning itself for the latter. The drag
// flag is a reference into the fixture, because the controller owns the palette and a test has no
// other handle to change its state.
struct Palette : ClocksPaletteWindow, AnchoringPalette {
    Palette(Calls& c, bool& d) : calls(c), dragged(d) {}
    void orderFront(bool center) override { calls(QStringLiteral("palette front %1").arg(center)); }
    void close() override { calls("palette close"); }
    bool isDragged() const override { return dragged; }
    AnchoringPalette* anchoringPalette() override { return this; }
    QObject* hotKeyTarget() override { return &target; }
    void toggleAnchor() override {}
    void toggleLockAnchor() override {}
    Calls& calls;
    bool& dragged;
    QObject target;
};

struct MenuBar : MenuBarClocks {
    explicit MenuBar(Calls& c) : calls(c) {}
    void removeClocksFromMenuBar(bool releasing) override { calls(QStringLiteral("menu bar removed %1").arg(releasing)); }
    void startRotation() override { calls("menu bar rotation start"); }
    void stopRotation() override { calls("menu bar rotation stop"); }
    Calls& calls;
};

struct Dock : DockClocks {
    explicit Dock(Calls& c) : calls(c) {}
    void startRotation() override { calls("dock rotation start"); }
    void stopRotation() override { calls("dock rotation stop"); }
    Calls& calls;
};

// As with the palette, the download flag refers to a fixture member, so a test can start and end a
// download after the controller has taken ownership of the window.
struct Weather : WeatherWindow {
    Weather(Calls& c, bool& d) : calls(c), isDownloading(d) {}
    void orderFront(bool center) override { calls(QStringLiteral("weather front %1").arg(center)); }
    bool downloading() const override { return isDownloading; }
    void saveWeatherReportsPrefs() override { calls("weather saved"); }
    void downloadWeatherReportForCities(const QList<qint64>& cities) override {
        calls(QStringLiteral("weather download %1").arg(cities.size()));
    }
    Calls& calls;
    bool& isDownloading;
};

struct Importer : CitiesImporter {
    explicit Importer(Calls& c) : calls(c) {}
    void importCities() override { calls("import cities"); }
    Calls& calls;
};

struct PrefsWindow : PreferencesWindow {
    explicit PrefsWindow(Calls& c) : calls(c) {}
    void switchToPane(const QString& id) override { calls("preferences pane " + id); }
    void orderFront() override { calls("preferences front"); }
    void resetToolbar() override { calls("preferences toolbar"); }
    Calls& calls;
};

struct Login : LoginItems {
    explicit Login(Calls& c) : calls(c) {}
    void synchronizeLoginItemsInBackground(bool add) override { calls(QStringLiteral("login items sync %1").arg(add)); }
    // Reports a synchronisation as still running, the state in which the shut-down test expects
    // "login items stop".
    bool isSyncing() const override { return true; }
    void stopSyncing() override { calls("login items stop"); }
    Calls& calls;
};

// The answer to a pane switch is read through a reference, so one test can refuse a switch and
// then allow it on the same window. The QMainWindow pointer is not owned here; the test that
// supplies it must keep it alive as long as the controller.
struct PaneWindow : MainPaneWindow {
    PaneWindow(Calls& c, bool& s) : calls(c), switches(s) {}
    bool switchToViewWithIdentifier(const QString& id) override {
        calls("main window switch " + id);
        return switches;
    }
    void openWindow(bool switched, bool first) override {
        calls(QStringLiteral("main window open %1 %2").arg(switched).arg(first));
    }
    bool canSwitchView() const override { return true; }
    // Stays false whatever the preferences say. The shut-down test stores true beforehand and
    // expects false in the file, which proves the value was taken from the window.
    bool toolbarIsVisible() const override { return false; }
    void resetToolbar() override { calls("main window toolbar"); }
    QMainWindow* paneWindow() const override { return window; }
    Calls& calls;
    bool& switches;
    QMainWindow* window = nullptr;
};

// Launches a real AppController whose collaborators are fakes writing to one log, over preferences
// in a temporary directory. SetUp fills the collaborators and the default settings, a test adjusts
// them, and launch() starts the program. A test may call launch() several times; settings and fake
// flags carry over between launches, so loops reset what they depend on.
class AppStart : public ::testing::Test {
protected:
    // Selects how the fake agreement window behaves: record the acceptance, return without it, or
    // ask the controller to quit while the window is still up.
    enum class Agreement { Accept, Refuse, Quit };

    void SetUp() override {
        gPreferences = &prefs;
        with.preferences = &lifecycle;
        with.sharedObjects = &shared;
        with.dockIcon = &dockIcon;
        with.relauncher = &restarter;
        with.hotKey = &hotKey;
        with.updater = &updater;
        // The fake window does not wait for a user: it acts on the chosen answer and returns at
        // once. The outcome reaches the controller through the SLAAccepted preference, not through
        // a return value.
        with.makeAgreementWindow = [this](bool) {
            struct Window : AgreementWindow {
                AppStart& t;
                explicit Window(AppStart& s) : t(s) {}
                void orderFront() override {
                    t.calls("agreement");
                    if (t.agreement == Agreement::Accept)
                        gPreferences->setBool(key::SLAAccepted, true);
                    // Calls back into the controller from inside its own launch, which works
                    // because launch() stores the pointer before it starts the launching step.
                    if (t.agreement == Agreement::Quit)
                        t.controller->terminate(); // a quit signal while it is up
                }
            };
            return std::make_unique<Window>(*this);
        };
        with.makePaneWindow = [this](PaneWindowShell&) {
            calls("main window made");
            auto pane = std::make_unique<PaneWindow>(calls, paneSwitches);
            // The widget is read when the pane window is made, so a test must set mainWindow
            // before the main window is first opened; setting it later has no effect on an
            // existing pane window.
            pane->window = mainWindow;
            return pane;
        };
        // This and the following factories log at creation where a test needs to see when, or
        // whether, an object is made. The dock, weather and preferences factories stay silent, and
        // those objects show up through their later calls.
        with.makeClocksPalette = [this] {
            calls("palette made");
            return std::make_unique<Palette>(calls, paletteDragged);
        };
        with.makeMenuBarClocks = [this] {
            calls("menu bar shown");
            return std::make_unique<MenuBar>(calls);
        };
        with.makeDockClocks = [this] { return std::make_unique<Dock>(calls); };
        with.makeWeatherWindow = [this] { return std::make_unique<Weather>(calls, weatherDownloading); };
        with.makePreferencesWindow = [this](PreferencesShell&) { return std::make_unique<PrefsWindow>(calls); };
        with.makeCitiesImporter = [this] {
            calls("importer made");
            return std::make_unique<Importer>(calls);
        };
        with.makeLoginItems = [this](const QString&, const QString& id) {
            calls("login items made " + id);
            return std::make_unique<Login>(calls);
        };
        // A settled user: accepted, asked about updates, nothing shown at start.
        for (auto k : {key::SLAAccepted, key::CheckForUpdatesAlertShown})
            prefs.setBool(k, true);
        for (auto k : {key::ShowPalette, key::AlwaysShowPaletteAtStartup, key::ShowPaneWindow, key::ShowClocksInMenuBar})
            prefs.setBool(k, false);
        // Writes the set-up values out now, so that changes still pending later in a test come
        // from the test or the controller.
        defaults.synchronize();
    }
    // The controller goes first, while gPreferences is still valid, because its destruction may
    // still reach the preferences.
    void TearDown() override {
        controller.reset();
        gPreferences = nullptr;
    }
    // Starts a new program run on the current settings. The new controller is built before the
    // assignment destroys the previous one, so the two overlap briefly.
    AppController& launch() {
        controller = std::make_unique<AppController>(services, with);
        controller->awakeFromNib();
        // Drops whatever was logged by construction, by the end of a previous controller and by
        // awakeFromNib, so the log starts with applicationDidFinishLaunching.
        calls.list.clear();
        controller->applicationDidFinishLaunching();
        return *controller;
    }
    // Matches a whole entry, arguments included: "palette front" would not find "palette front 0".
    bool has(const QString& call) const { return calls.list.contains(call); }

    QTemporaryDir dir;
    UserDefaults defaults{"com.vellora.Horalith4", dir.path()};
    HRLPreferences prefs{defaults};
    test::RecordingAlerts alerts;
    // Declared before the fakes that keep a reference to it, so it is built before them and
    // destroyed after them.
    Calls calls;
    Services services{calls};
    Lifecycle lifecycle{calls};
    Shared shared{calls};
    DockIcon dockIcon;
    Restarter restarter{calls};
    HotKey hotKey{calls};
    Updater updater{calls};
    AppCollaborators with;
    Agreement agreement = Agreement::Accept;
    bool paletteDragged = false, weatherDownloading = false, paneSwitches = true;
    QMainWindow* mainWindow = nullptr; // the main window's widget, when a test shows one
    // Declared last and therefore destroyed first, before the services and collaborators it was
    // given.
    std::unique_ptr<AppController> controller;
};

TEST_F(AppStart, ARefusedAgreementEndsTheLaunchWithNothingMadeOrSaved) {
    QFile::remove(defaults.filePath());
    prefs.removeObjectForKey(key::SLAAccepted);
    defaults.synchronize();
    // The synchronise just above may write the file again, so it is deleted once more; only then
    // does its absence after the launch show that nothing was saved.
    QFile::remove(defaults.filePath());
    for (Agreement a : {Agreement::Refuse, Agreement::Quit}) {
        agreement = a;
        launch();
        EXPECT_TRUE(controller->hasTerminated());
        // A quit while the agreement is up must also end the modal window, hence the extra entry;
        // a plain refusal has already returned from it.
        const QStringList expected = a == Agreement::Quit ? QStringList{"agreement", "abort modal"} : QStringList{"agreement"};
        EXPECT_EQ(calls.list, expected);
        // Both ways of ending are tried again after the refusal. The log must not grow, since
        // shutting down here would save settings and release objects that were not made.
        controller->terminate();
        controller->applicationWillTerminate();
        EXPECT_EQ(calls.list, expected) << "nothing runs after a refusal";
        EXPECT_FALSE(defaults.hasPendingChanges());
        EXPECT_FALSE(QFileInfo::exists(defaults.filePath()));
        EXPECT_FALSE(controller->sharedObjectsExist());
    }
}

TEST_F(AppStart, AcceptingOpensEverythingInOrder) {
    prefs.removeObjectForKey(key::SLAAccepted);
    // Turns on what the set-up had switched off, so each optional part of the launch leaves its
    // entry in the log.
    for (auto k : {key::OpenAutomatically, key::ShowClocksInMenuBar, key::ShowPalette, key::ShowPaneWindow,
                   key::UsePaletteShortcut})
        prefs.setBool(k, true);
    prefs.setString(key::Pane, "TimeConverter");
    launch();
    EXPECT_FALSE(controller->hasTerminated());
    EXPECT_TRUE(prefs.boolForKey(key::SLAAccepted));
    // Flags appear as 0 or 1. "main window open 0 1" means no switch was made and this is the
    // first opening: a new window takes its pane from the stored setting, so no switch entry comes
    // before it. Validation precedes the shared lists, and the updater comes last.
    const QStringList expected{
        "agreement",
        "updateAndValidate",
        QStringLiteral("clocks list %1").arg(prefs.clocks().size()),
        "format lists",
        "label images 10/10",
        "adjust line height 1",
        "login items made com.vellora.Horalith4",
        "login items sync 1",
        "menu bar shown",
        "palette made",
        "palette front 0",
        "main window made",
        "main window open 0 1",
        "register hot key",
        "setup updater",
        "show result when active 0",
    };
    EXPECT_EQ(calls.list, expected);
    EXPECT_EQ(prefs.stringForKey(key::Pane), "TimeConverter");
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(AppStart, ThePaletteOpensWhenShownOrAlwaysShownAtStartUp) {
    struct Row {
        bool show, always, opens;
    };
    // The palette opens when either setting is on: off and off gives no palette, while one of them
    // alone is enough.
    for (const Row r : {Row{false, false, false}, Row{true, false, true}, Row{false, true, true}}) {
        prefs.setBool(key::ShowPalette, r.show);
        prefs.setBool(key::AlwaysShowPaletteAtStartup, r.always);
        launch();
        EXPECT_EQ(has("palette made"), r.opens) << r.show << r.always;
        EXPECT_EQ(controller->clocksPaletteIsOpen(), r.opens);
    }
}

TEST_F(AppStart, TheCheckForUpdatesQuestion) {
    struct Row {
        const char* name;
        bool alreadyShown, alreadyChecking;
        // The number is an index into the alert's buttons: 0 is Yes, 1 is Open Preferences and 2
        // is No.
        int answer; // -1: no question
        bool checkAfter, preferencesPane;
    };
    const Row rows[] = {
        {"shown before", true, false, -1, false, false},
        {"already checking", false, true, -1, true, false},
        {"Yes", false, false, 0, true, false},
        {"Open Preferences", false, false, 1, false, true},
        {"No", false, false, 2, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        prefs.setBool(key::CheckForUpdatesAlertShown, r.alreadyShown);
        prefs.setBool(key::CheckForUpdates, r.alreadyChecking);
        prefs.setBool(key::ShowPalette, true);
        alerts.alerts.clear();
        // An answer is queued only for rows that expect the question, so no unused answer is left
        // for a later row.
        if (r.answer >= 0)
            alerts.answers = {r.answer};
        launch();
        ASSERT_EQ(alerts.alerts.size(), r.answer >= 0 ? 1 : 0);
        if (r.answer >= 0) {
            EXPECT_EQ(alerts.alerts[0].title, L("WantToCheckForUpdates"));
            EXPECT_EQ(alerts.alerts[0].buttons, (QStringList{L("Yes"), L("OpenPreferences"), L("No")}));
        }
        // Holds for the rows without a question too: a user who already checks for updates is
        // marked as asked, and the question will not come up later.
        EXPECT_TRUE(prefs.boolForKey(key::CheckForUpdatesAlertShown));
        EXPECT_EQ(prefs.boolForKey(key::CheckForUpdates), r.checkAfter);
        // The Software Update pane comes after everything else, just before the updater.
        const qsizetype pane = calls.list.indexOf("preferences pane SoftwareUpdate");
        // indexOf gives -1 for a missing entry, so zero or more means the pane was opened.
        EXPECT_EQ(pane >= 0, r.preferencesPane);
        if (r.preferencesPane) {
            EXPECT_GT(pane, calls.list.indexOf("palette front 0"));
            // Compares everything from the pane entry to the end of the log, so an additional call
            // between the pane and the updater would fail the test as well.
            EXPECT_EQ(calls.list.mid(pane), (QStringList{"preferences pane SoftwareUpdate", "preferences front",
                                                         "setup updater", "show result when active 0"}));
        }
    }
}

TEST_F(AppStart, AQuitDuringTheQuestionEndsTheLaunchAndAsksAgainNextTime) {
    prefs.setBool(key::CheckForUpdatesAlertShown, false);
    prefs.setBool(key::ShowPalette, true);
    // Quits from inside the alert, before the question has an answer.
    alerts.duringModal = [this] { controller->terminate(); };
    launch();
    EXPECT_TRUE(controller->hasTerminated());
    // The palette was due to open but is missing, and there is no "save" either: the launch stops
    // at the question and an ordinary shut-down does not follow. The stored mark stays false, so
    // the next start asks again.
    EXPECT_EQ(calls.list, (QStringList{"updateAndValidate", "abort modal", "cleanup updater", "quit event loop"}));
    EXPECT_FALSE(prefs.boolForKey(key::CheckForUpdatesAlertShown));
}

TEST_F(AppStart, WithoutDockIconTheMenuBarIsTheWayIn) {
    struct Row {
        bool allowHidingBoth;
        bool menuBarAfter;
    };
    dockIcon.visible = false;
    // With the Dock icon hidden, the status item is forced on unless the user has allowed hiding
    // both; the second row keeps it off.
    for (const Row r : {Row{false, true}, Row{true, false}}) {
        prefs.setBool(key::ShowClocksInMenuBar, false);
        prefs.setBool(key::AllowHideIconAndStatusItem, r.allowHidingBoth);
        prefs.setString(key::MenuOptions, "DockMenuOptions");
        prefs.setBool(key::RotateClocksInDock, true);
        // Rotation is requested and three clocks are in the Dock, so the hidden icon is the one
        // condition left that can prevent the rotation.
        shared.inDock = 3;
        launch();
        EXPECT_EQ(prefs.boolForKey(key::ShowClocksInMenuBar), r.menuBarAfter);
        EXPECT_EQ(has("menu bar shown"), r.menuBarAfter);
        // The Dock menu's options cannot be reached without an icon, so the stored choice moves to
        // the palette's options.
        EXPECT_EQ(prefs.stringForKey(key::MenuOptions), "PaletteMenuOptions");
        EXPECT_FALSE(has("dock rotation start")) << "no Dock icon to rotate in";
    }
}

TEST_F(AppStart, WithDockIconTheDockRotatesOnlyWithClocksInIt) {
    prefs.setBool(key::RotateClocksInDock, true);
    prefs.setString(key::MenuOptions, "DockMenuOptions");
    // The rotation setting is on in both rounds; with 0 clocks there is nothing to rotate, with 2
    // it starts. The Dock menu choice is kept because the icon is visible.
    for (qint64 inDock : {0, 2}) {
        shared.inDock = inDock;
        launch();
        EXPECT_EQ(has("dock rotation start"), inDock > 0);
        EXPECT_EQ(prefs.stringForKey(key::MenuOptions), "DockMenuOptions");
    }
}

TEST_F(AppStart, ADockIconChangeWithoutRestartOpensATenthOfASecondLater) {
    // Replaces the clock for this scope, so the delay can be stepped through exactly and without
    // real waiting.
    ScopedManualTime time(Date(1000));
    dockIcon.changes = true;
    prefs.setBool(key::HideDockIcon, true);
    launch();
    EXPECT_TRUE(calls.list.isEmpty());
    // The fake still reports a visible icon, so this answer has to reflect the change made during
    // the launch.
    EXPECT_FALSE(controller->applicationIconInDockIsVisible());
    time.source.advance(0.09);
    EXPECT_TRUE(calls.list.isEmpty());
    // The steps add up to 0.09 + 0.02 = 0.11 seconds, just past the tenth of a second; after the
    // first step alone nothing may have started.
    time.source.advance(0.02);
    EXPECT_EQ(calls.list.value(0), "updateAndValidate");
    EXPECT_TRUE(controller->sharedObjectsExist());
}

TEST_F(AppStart, HidingTheIconWhileRunningMakesTheStatusItemTheWayIn) {
    ScopedManualTime time(Date(1000));
    int notices = 0;
    // The callback writes to a local counter, so the observer has to be removed before this
    // function returns; a later notification would otherwise write to a dead variable.
    NotificationCenter::defaultCenter().addObserver(this, QString(msg::DockIconVisibilityChanged),
                                                    QString(msg::Object), [&notices](const Notification&) { ++notices; });
    prefs.setBool(key::RotateClocksInDock, true);
    prefs.setBool(key::AllowHideIconAndStatusItem, false);
    prefs.setString(key::MenuOptions, "DockMenuOptions");
    shared.inDock = 1;
    launch();
    // Both windows must exist before the change, because their toolbars are among the things that
    // have to be rebuilt.
    controller->openPaneWindow("Clocks");
    controller->showPreferences();
    calls.list.clear();

    // Setting the state the icon already has must neither log a call nor post a notification.
    controller->setApplicationIconInDockIsVisible(true); // no change
    EXPECT_TRUE(calls.list.isEmpty());
    EXPECT_EQ(notices, 0);

    controller->setApplicationIconInDockIsVisible(false);
    EXPECT_FALSE(controller->applicationIconInDockIsVisible());
    // The order is fixed: toolbars first, then the Dock rotation stops, then the status item
    // appears as the remaining way in.
    EXPECT_EQ(calls.list, (QStringList{"main window toolbar", "preferences toolbar", "dock rotation stop",
                                       "menu bar shown"}));
    EXPECT_TRUE(prefs.boolForKey(key::ShowClocksInMenuBar));
    EXPECT_EQ(prefs.stringForKey(key::MenuOptions), "PaletteMenuOptions");
    EXPECT_EQ(notices, 1);
    time.source.advance(0.11);
    // The preferences window returns after a delay, so its entry is the fifth, at index 4, behind
    // the four immediate calls.
    EXPECT_EQ(calls.list.value(4), "preferences front");

    calls.list.clear();
    controller->setApplicationIconInDockIsVisible(true);
    // No "menu bar removed" entry here: showing the icon again restarts the rotation but does not
    // take the status item away from the user.
    EXPECT_EQ(calls.list, (QStringList{"main window toolbar", "preferences toolbar", "dock rotation start"}));
    EXPECT_TRUE(prefs.boolForKey(key::ShowClocksInMenuBar)) << "the status item stays";
    EXPECT_EQ(notices, 2);
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(AppStart, FullScreenWindowsAreCountedFromTheReleaseThatHasThem) {
    launch();
    QWidget shown, full;
    shown.show();
    full.showFullScreen();
    EXPECT_EQ(controller->countFullScreenWindows(), 1);
    // The profile is process-wide. Under release 10.0 the count is 0 although a full-screen window
    // is still open, and the newest profile is restored so that later tests are not affected.
    VLOperatingSystem::setProfile(VLOperatingSystem::forRelease(10, 0));
    EXPECT_EQ(controller->countFullScreenWindows(), 0);
    VLOperatingSystem::setProfile(VLOperatingSystem::newest());
}

TEST_F(AppStart, ARestartForTheDockIconKeepsTheAcceptanceAndQuitsOnlyOnceTheRestarterRuns) {
    prefs.removeObjectForKey(key::SLAAccepted);
    // Without a stored value the setting falls back to its registered default. The restart must
    // not write a value here, or the relaunched program would no longer see the default.
    prefs.removeObjectForKey(key::ShowPalette); // registered: shown
    dockIcon.changes = dockIcon.needsRestart = true;
    prefs.setBool(key::HideDockIcon, true);
    launch();
    // The order protects the user's answer: the acceptance is saved first, then the restarter
    // starts, and the program ends only after that has worked. Nothing of the normal launch, such
    // as "updateAndValidate", is in the list.
    EXPECT_EQ(calls.list, (QStringList{"agreement", "save", "start restarter", "force terminate"}));
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, L("RestartToHideDockIcon"));
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList{L("Restart")});
    EXPECT_TRUE(controller->hasTerminated());
    // What the relaunched program reads: accepted, and the palette still to be shown.
    UserDefaults reread("com.vellora.Horalith4", dir.path());
    // Read through a second UserDefaults on the same directory, so the value comes from the file
    // and not from the memory of the first one.
    EXPECT_TRUE(reread.persistentValueForKey(key::SLAAccepted).boolValue());
    EXPECT_TRUE(reread.persistentValueForKey(key::ShowPalette).isNull());

    // No restarter: the user is told and the program opens as it is.
    calls.list.clear();
    alerts.alerts.clear();
    // Now the restarter fails. The first alert announces the restart, the second carries the
    // reason for the failure, and the launch then goes on instead of leaving the user without a
    // program.
    restarter.works = false;
    prefs.setBool(key::HideDockIcon, false);
    launch();
    EXPECT_FALSE(has("force terminate"));
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts[0].title, L("RestartToShowDockIcon"));
    EXPECT_EQ(alerts.alerts[1].title, L("RestartFailed"));
    EXPECT_TRUE(alerts.alerts[1].message.contains("no such file"));
    EXPECT_TRUE(has("updateAndValidate"));
    EXPECT_FALSE(controller->hasTerminated());
}

TEST_F(AppStart, TheImportCommandMakesTheImporterOnce) {
    launch();
    calls.list.clear();
    controller->importCities();
    controller->importCities();
    // The importer is made on the first command and reused by the second.
    EXPECT_EQ(calls.list, (QStringList{"importer made", "import cities", "import cities"}));
}

TEST_F(AppStart, QuitIsRefusedWhileThePaletteIsDraggedOrWeatherDownloads) {
    prefs.setBool(key::ShowPalette, true);
    launch();
    // A drag in progress blocks the quit with a beep and nothing else: the log stays empty, so no
    // part of the shut-down has begun.
    paletteDragged = true;
    calls.list.clear();
    controller->terminate();
    EXPECT_EQ(alerts.beeps, 1);
    EXPECT_TRUE(calls.list.isEmpty());
    paletteDragged = false;

    controller->showWeatherReports();
    weatherDownloading = true;
    calls.list.clear();
    controller->terminate();
    // During a download the refusal also brings the weather window forward, which shows the user
    // what is holding the program up.
    EXPECT_EQ(calls.list, QStringList{"weather front 0"});
    EXPECT_EQ(alerts.beeps, 2);
    EXPECT_FALSE(controller->hasTerminated());
    weatherDownloading = false;

    // The updater may decide later.
    updater.reply = SoftwareUpdater::TerminateReply::Cancel;
    // Cancel drops the quit altogether. The Later reply below keeps it waiting, and it is finished
    // by replyToApplicationShouldTerminate(true).
    controller->terminate();
    updater.reply = SoftwareUpdater::TerminateReply::Later;
    controller->terminate();
    EXPECT_FALSE(controller->hasTerminated());
    controller->replyToApplicationShouldTerminate(true);
    EXPECT_TRUE(controller->hasTerminated());
    EXPECT_EQ(calls.list.last(), "quit event loop");
}

// Each row is a state in which an ordinary quit would be refused or postponed. terminateNow has to
// get through them, without a beep and with the settings saved.
TEST_F(AppStart, ASignalledQuitOrTheSessionsEndSavesAndQuitsWhateverRuns) {
    const struct {
        const char* name;
        bool dragged;
        bool downloading;
        SoftwareUpdater::TerminateReply updater;
    } cases[] = {{"palette dragged", true, false, SoftwareUpdater::TerminateReply::Now},
                 {"weather downloading", false, true, SoftwareUpdater::TerminateReply::Now},
                 {"updater refusing", false, false, SoftwareUpdater::TerminateReply::Cancel},
                 {"updater deferring", false, false, SoftwareUpdater::TerminateReply::Later}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setBool(key::ShowPalette, true);
        launch();
        controller->showWeatherReports();
        paletteDragged = c.dragged;
        weatherDownloading = c.downloading;
        updater.reply = c.updater;
        // Leaves a postponed quit behind before the forced one, to check that the two do not both
        // shut the program down.
        if (c.updater == SoftwareUpdater::TerminateReply::Later)
            controller->terminate(); // a Quit already waiting for the updater
        calls.list.clear();
        const int beeps = alerts.beeps;
        controller->terminateNow();
        EXPECT_TRUE(controller->hasTerminated());
        EXPECT_EQ(alerts.beeps, beeps);
        EXPECT_TRUE(calls.list.contains("save"));
        EXPECT_EQ(calls.list.last(), "quit event loop");
        // The late reply of the updater arrives after the program has ended. It must be ignored,
        // which the single "save" entry below confirms.
        controller->replyToApplicationShouldTerminate(true);
        EXPECT_EQ(calls.list.count("save"), 1) << "saved once";
        // These values belong to the fixture and outlive the controller, so they are reset before
        // the next row launches again.
        paletteDragged = weatherDownloading = false;
        updater.reply = SoftwareUpdater::TerminateReply::Now;
    }
}

TEST_F(AppStart, ASignalDuringTheQuestionEndsTheLaunch) {
    prefs.setBool(key::CheckForUpdatesAlertShown, false);
    // With this reply an ordinary quit would be refused; terminateNow, called from inside the
    // alert, has to end the launch regardless.
    updater.reply = SoftwareUpdater::TerminateReply::Cancel;
    alerts.duringModal = [this] { controller->terminateNow(); };
    launch();
    EXPECT_TRUE(controller->hasTerminated());
    EXPECT_EQ(calls.list.last(), "quit event loop");
}

TEST_F(AppStart, TheUpdaterReachesTheShellAndTheCommandReachesTheUpdater) {
    launch();
    // Seen through the interface the updater uses, to check that its requests are passed on to the
    // application services.
    UpdaterShell& shell = *controller;
    EXPECT_TRUE(shell.isActive());
    calls.list.clear();
    shell.activateIgnoringOtherApps();
    controller->checkForUpdates();
    shell.forceTerminate();
    EXPECT_EQ(calls.list, (QStringList{"activate", "check for updates", "force terminate"}));
    // A forced end also marks the controller as terminated.
    EXPECT_TRUE(controller->hasTerminated());
}

TEST_F(AppStart, ShutDownRunsInOrderAndSavesOnce) {
    for (auto k : {key::OpenAutomatically, key::ShowClocksInMenuBar, key::ShowPalette, key::ShowPaneWindow,
                   key::RotateClocksInDock})
        prefs.setBool(k, true);
    // The rotation needs at least one clock in the Dock to start, and without a start the expected
    // list would have no stop.
    shared.inDock = 1;
    launch();
    controller->showWeatherReports();
    // Contradicts the fake window, whose toolbar is hidden, so the saved value shows which of the
    // two was used.
    prefs.setBool(key::ShowPaneWindowToolbar, true);
    calls.list.clear();
    controller->terminate();
    // The repeated quit and the final notification must find the work done; a second pass would
    // add entries to the log.
    controller->terminate();
    controller->applicationWillTerminate();
    // Anything that still changes settings, such as the weather reports, comes before "save". The
    // shared objects are released after it, and leaving the event loop is last.
    const QStringList expected{"login items stop",   "weather saved",       "menu bar removed 0",
                               "dock rotation stop", "unregister hot key", "save",
                               "release shared objects", "cleanup updater", "quit event loop"};
    EXPECT_EQ(calls.list, expected);
    UserDefaults saved("com.vellora.Horalith4", dir.path());
    // The palette was open at quit and is stored as shown, so it opens again next time; closing it
    // as part of the shut-down must not turn the setting off.
    EXPECT_TRUE(saved.boolForKey(key::ShowPalette));
    EXPECT_FALSE(saved.boolForKey(key::ShowPaneWindowToolbar)) << "the toolbar's own visibility is stored";
}

TEST_F(AppStart, ClearedReportsAreStoredEmptyAtQuit) {
    prefs.setBool(key::ClearReportsWhenQuitting, true);
    prefs.setArray(key::WeatherReports, {Value(Dict{{"Station", "LIRF"}})});
    launch();
    controller->showWeatherReports();
    controller->terminate();
    // Clearing replaces the weather window's own save, which would otherwise store the reports
    // again.
    EXPECT_FALSE(has("weather saved"));
    EXPECT_TRUE(prefs.arrayForKey(key::WeatherReports).isEmpty());
}

TEST_F(AppStart, AProgramWithoutPaletteLeavesItsSettingAlone) {
    // An empty factory means the program has no palette. The setting is then not overwritten with
    // "closed" at quit, even though no palette is open.
    with.makeClocksPalette = {};
    prefs.setBool(key::ShowPalette, true);
    launch();
    controller->terminate();
    EXPECT_TRUE(controller->hasTerminated());
    EXPECT_TRUE(UserDefaults("com.vellora.Horalith4", dir.path()).boolForKey(key::ShowPalette));
}

TEST_F(AppStart, TheDockClickShowsOrTogglesThePalette) {
    launch();
    // With action 1 a click toggles: the first opens the palette and the second closes it. With
    // action 0, tried below, a click shows it and a second click leaves it open.
    prefs.setInteger(key::DockIconAction, 1);
    controller->applicationShouldHandleReopen(false);
    EXPECT_TRUE(controller->clocksPaletteIsOpen());
    controller->applicationShouldHandleReopen(true);
    EXPECT_FALSE(controller->clocksPaletteIsOpen());
    prefs.setInteger(key::DockIconAction, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(controller->applicationShouldHandleReopen(true));
        EXPECT_TRUE(controller->clocksPaletteIsOpen());
    }
    // With the Dock action switched off, a click must leave the closed palette closed.
    prefs.setBool(key::EnableDockIconAction, false);
    controller->closeClocksPalette();
    controller->applicationShouldHandleReopen(false);
    EXPECT_FALSE(controller->clocksPaletteIsOpen());
}

TEST_F(AppStart, TheShowHidePaletteKeyAndKeyEquivalentsWithoutDockIcon) {
    launch();
    controller->showAndHideClocksPalette();
    EXPECT_TRUE(controller->clocksPaletteIsOpen());
    paletteDragged = true;
    // While the palette is being dragged the key must not close it; the same call closes it once
    // the drag has ended.
    controller->showAndHideClocksPalette();
    EXPECT_TRUE(controller->clocksPaletteIsOpen());
    paletteDragged = false;
    controller->showAndHideClocksPalette();
    EXPECT_FALSE(controller->clocksPaletteIsOpen());

    dockIcon.visible = false;
    launch();
    // Without a Dock icon, the command is refused with a beep when its action carries a key
    // equivalent. The same command from an action without a shortcut, as in the status item, opens
    // the palette.
    QAction withKey("Show Palette");
    withKey.setShortcut(QKeySequence("Ctrl+P"));
    QAction statusItem("Show Palette");
    controller->showClocksPalette(&withKey);
    EXPECT_FALSE(controller->clocksPaletteIsOpen());
    EXPECT_EQ(alerts.beeps, 1);
    controller->showClocksPalette(&statusItem);
    EXPECT_TRUE(controller->clocksPaletteIsOpen());
}

// Hide minimises every window, the palette's too; each way back restores them all, and the
// show/hide key and a toggling Dock click show a hidden palette instead of closing it.
TEST_F(AppStart, HideThenEveryWayBackShowsWhatWasHidden) {
    struct Route {
        const char* name;
        std::function<void(AppController&)> run;
    };
    const Route routes[] = {
        {"Clocks Palette command", [](AppController& c) { c.showClocksPalette(nullptr); }},
        {"show/hide key", [](AppController& c) { c.showAndHideClocksPalette(); }},
        {"second start", [](AppController& c) { c.reopen(); }},
        {"pane command", [](AppController& c) { c.openPaneWindow("Clocks"); }},
        {"Bring All to Front", [](AppController& c) { c.bringAllWindowsToFront(); }},
    };
    prefs.setInteger(key::DockIconAction, 1); // the Dock click toggles
    for (const Route& route : routes) {
        QMainWindow main;
        mainWindow = &main;
        launch();
        controller->openPaneWindow("Clocks");
        // Maximised first, so that coming back as a normal window would be noticed: the restore
        // has to keep the earlier window state.
        main.showMaximized();
        controller->showClocksPalette(nullptr);
        // The fake palette has no widget of its own, so a plain top-level window is used to check
        // that Hide reaches it.
        QWidget palette; // the palette's window as Hide sees it
        palette.show();

        HRLApplication::hide();
        ASSERT_TRUE(main.isMinimized() && palette.isMinimized());
        EXPECT_TRUE(HRLApplication::isHidden());
        // The palette still counts as open while hidden; it is just not on screen. The show/hide
        // key depends on this difference, or it would close the palette instead of bringing it
        // back.
        EXPECT_FALSE(controller->clocksPaletteIsOnScreen());
        route.run(*controller);
        EXPECT_FALSE(main.isMinimized()) << route.name;
        EXPECT_TRUE(main.isMaximized()) << route.name;
        EXPECT_FALSE(palette.isMinimized()) << route.name;
        EXPECT_TRUE(controller->clocksPaletteIsOnScreen()) << route.name;
        EXPECT_FALSE(HRLApplication::isHidden()) << route.name;
        // The pane window keeps a pointer to main, so the controller must go before main leaves
        // scope at the end of this round.
        controller.reset();
    }
    mainWindow = nullptr;
}

TEST_F(AppStart, ASecondStartBringsBackAMinimisedMainWindow) {
    QMainWindow main;
    mainWindow = &main;
    launch();
    controller->openPaneWindow("Clocks");
    main.show();
    main.showMinimized();
    controller->reopen();
    EXPECT_FALSE(main.isMinimized());
    // No palette was open before, so a second start opens it in addition to restoring the main
    // window.
    EXPECT_TRUE(controller->clocksPaletteIsOpen());
    controller.reset();
    mainWindow = nullptr;
}

TEST_F(AppStart, ThePalettesDragTakesTheAnchorKeysThroughTheDelegate) {
    launch();
    // Without a palette there is nothing to anchor, and the empty list tells the caller that no
    // keys were taken.
    EXPECT_TRUE(controller->registerPaletteAnchorHotKeys().isEmpty()); // no palette: no keys
    controller->showClocksPalette(nullptr);
    calls.list.clear();
    EXPECT_EQ(controller->registerPaletteAnchorHotKeys(), (QStringList{"A", "L"}));
    controller->unregisterPaletteAnchorHotKeys();
    EXPECT_EQ(calls.list, (QStringList{"register anchor keys with target", "unregister anchor keys"}));
}

TEST_F(AppStart, OpeningTheMainWindowAtAPane) {
    launch();
    calls.list.clear();
    controller->openPaneWindow("MeetingPlanner");
    EXPECT_EQ(prefs.stringForKey(key::Pane), "MeetingPlanner");
    // The first opening needs no switch: the requested pane is stored before the window is made,
    // and the new window starts from that setting.
    EXPECT_EQ(calls.list, (QStringList{"main window made", "main window open 0 1"}));
    calls.list.clear();
    paneSwitches = false;
    prefs.setString(key::Pane, "kept");
    // The window refuses to switch, so the stored pane must stay as it was; it is still brought
    // up, logged as "main window open 0 0".
    controller->openPaneWindow("Clocks");
    EXPECT_EQ(prefs.stringForKey(key::Pane), "kept");
    paneSwitches = true;
    controller->openPaneWindow("Clocks");
    EXPECT_EQ(prefs.stringForKey(key::Pane), "Clocks");
    EXPECT_EQ(calls.list, (QStringList{"main window switch Clocks", "main window open 0 0", "main window switch Clocks",
                                       "main window open 1 0"}));

    struct Row {
        bool shown;
        const char* pane;
        int tag;
    };
    // The tag is worked out from the two settings. It is -1 when the main window is not shown or
    // when the pane has no tag, as with Weather; the other four panes give 1 to 4.
    for (const Row r : {Row{false, "Clocks", -1}, Row{true, "Clocks", 1}, Row{true, "CitiesAndTimeZones", 2},
                        Row{true, "TimeConverter", 3}, Row{true, "MeetingPlanner", 4}, Row{true, "Weather", -1}}) {
        prefs.setBool(key::ShowPaneWindow, r.shown);
        prefs.setString(key::Pane, r.pane);
        EXPECT_EQ(controller->visibleViewTag(), r.tag) << r.pane;
    }
}

TEST_F(AppStart, BringingWindowsToFrontRestoresTheOnlyMinimisedWindow) {
    launch();
    QWidget window;
    window.show();
    // Minimises the window while it stays visible in Qt's sense, so isVisible alone would not show
    // that it still needs restoring.
    window.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window.isMinimized());
    controller->bringAllWindowsToFront();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace hrl

namespace hrl {
namespace {

// Follows the icon through hiding, a repeated request and showing again, this time with the main
// window opened at launch by its setting. The steps build on each other, so their order matters.
TEST_F(AppStart, TheDockIconChangedFromThePreferencesWindow) {
    ScopedManualTime time(Date(1000));
    prefs.setBool(key::RotateClocksInDock, true);
    prefs.setBool(key::ShowPaneWindow, true);
    prefs.setString(key::MenuOptions, key::DockMenuOptions);
    shared.inDock = 1;
    launch();
    controller->showPreferences();
    int announced = 0;
    NotificationCenter::defaultCenter().addObserver(this, QString(msg::DockIconVisibilityChanged), QString(msg::Object),
                                                    [&](const Notification&) { ++announced; });
    calls.list.clear();
    controller->setApplicationIconInDockIsVisible(false);
    EXPECT_FALSE(controller->applicationIconInDockIsVisible());
    EXPECT_EQ(calls.list, (QStringList{"main window toolbar", "preferences toolbar", "dock rotation stop", "menu bar shown"}));
    EXPECT_TRUE(prefs.boolForKey(key::ShowClocksInMenuBar));
    EXPECT_EQ(prefs.stringForKey(key::MenuOptions), key::PaletteMenuOptions);
    EXPECT_EQ(announced, 1);
    // The window comes back a moment later.
    calls.list.clear();
    // The return of the preferences window waits on the manual clock; 0.11 seconds is just past
    // the delay, and nothing else may happen in that time.
    time.source.advance(0.11);
    EXPECT_EQ(calls.list, QStringList{"preferences front"});

    // The same state again changes nothing; shown again the rotation restarts.
    controller->setApplicationIconInDockIsVisible(false);
    // The count is still 1, so asking for the state already in place posted no second
    // notification.
    EXPECT_EQ(announced, 1);
    calls.list.clear();
    controller->setApplicationIconInDockIsVisible(true);
    EXPECT_EQ(calls.list, (QStringList{"main window toolbar", "preferences toolbar", "dock rotation start"}));
    EXPECT_EQ(announced, 2);
    NotificationCenter::defaultCenter().removeObserver(this);

    // Rotation in the menu bar goes to its item.
    calls.list.clear();
    // The status item exists here only because hiding the icon earlier in this test created it; at
    // launch its setting was off.
    controller->startRotationInMenuBar();
    controller->stopRotationInMenuBar();
    EXPECT_EQ(calls.list, (QStringList{"menu bar rotation start", "menu bar rotation stop"}));
}

} // namespace
} // namespace hrl
