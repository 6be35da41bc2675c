// The main window: its frame constraint, how it opens and switches, what it remembers,
// its toolbar and where Copy and clock editing go.
#include "QtPrinters.h"
#include "RecordingAlerts.h"

#include "controls/windows/MultiPaneWindow.h"
#include "controls/windows/VLToolbar.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "panes/cities/CitiesAndTimeZones.h"
#include "panes/window/PaneCapabilities.h"
#include "panes/window/PaneWindowController.h"
#include "panes/window/PaneWindowShell.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/plist/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

struct ConstraintCase {
    const char* name;
    Rect frame;
    Rect expected;
};

TEST(PaneWindowFrame, IsFittedIntoTheVisibleAreaLessFivePointsOnEachSide) {
    const Rect V{{0, 40}, {1000, 700}}; // x 0..1000, y 40..740
    const Size min{400, 300};
    // The usable area runs from 5 to 995 across and from 45 to 735 upwards, 990 by 690. A 500 by
    // 400 frame therefore goes no further right than 995 - 500 = 495 and no higher than 735 - 400
    // = 335. The size is settled first, as the position limits depend on it.
    const ConstraintCase cases[] = {
        {"fits: unchanged", {{100, 100}, {500, 400}}, {{100, 100}, {500, 400}}},
        {"too wide and too high: the area less 10 points", {{-50, 0}, {1200, 900}}, {{5, 45}, {990, 690}}},
        {"smaller than the minimum grows to it", {{100, 100}, {200, 100}}, {{100, 100}, {400, 300}}},
        {"left of the area moves in", {{-30, 100}, {500, 400}}, {{5, 100}, {500, 400}}},
        {"beyond the right edge moves left", {{700, 100}, {500, 400}}, {{495, 100}, {500, 400}}},
        {"below the bottom moves up", {{100, 0}, {500, 400}}, {{100, 45}, {500, 400}}},
        {"above the top moves down", {{100, 500}, {500, 400}}, {{100, 335}, {500, 400}}},
        {"exactly 5 points inside stays", {{5, 45}, {990, 690}}, {{5, 45}, {990, 690}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaneWindowController::constrainFrameRect(c.frame, V, min), c.expected) << c.name;
    // Without any screen only the minimum size applies (no negative sizes).
    EXPECT_EQ(PaneWindowController::constrainFrameRect({{-50, 0}, {200, 900}}, std::nullopt, min),
              (Rect{{-50, 0}, {400, 900}}));
}

// Stands in for the application around the window: it counts the calls the tests ask about and
// ignores the others.
class Shell : public PaneWindowShell {
public:
    bool applicationIconInDockIsVisible() const override { return iconVisible; }
    void showPreferences() override { ++preferencesShown; }
    void revertCopyMenuItem() override { ++copyReverted; }
    void showWeatherForCities(const QList<qint64>&) override {}
    void startRotationInDock() override {}
    void stopRotationInDock() override {}
    void startRotationInMenuBar() override {}
    void stopRotationInMenuBar() override {}
    // Decides whether the toolbar has a Preferences item. It is looked at when the toolbar is
    // built, so a later change needs resetToolbar() or a new controller.
    bool iconVisible = true;
    int preferencesShown = 0;
    int copyReverted = 0;
};

// Writes its calls into a list shared by all the panes of a test, so the order of calls across
// panes can be checked. The list is held by reference and must outlive the pane.
class Pane : public WindowViewController {
public:
    explicit Pane(QStringList& log, QString name) : m_log(log), m_name(std::move(name)) {
        auto* view = new QWidget;
        view->resize(700, 500);
        setView(view);
    }
    void initPane() override { m_log << "init " + m_name; }
    void updatePane() override { m_log << "update " + m_name; }

protected:
    QStringList& m_log;
    QString m_name;
};

// The one pane that offers clock editing. It does not implement CopyingPane, so Copy has to be off
// while it is shown.
class ClocksPane : public Pane, public ClockEditingPane {
public:
    using Pane::Pane;
    void editClockAtIndex(qint64 index) override { m_log << QStringLiteral("edit %1").arg(index); }
};

class CopyPane : public Pane, public CopyingPane {
public:
    using Pane::Pane;
    void copy(QObject*) override { m_log << "copy " + m_name; }
    bool validateCopyMenuItem(QAction* item) override {
        // Puts the pane's name into the title, which shows that the item was validated by the pane
        // on display.
        item->setText("Copy " + m_name);
        return true;
    }
};

// Each test sets its preferences, calls make() and then works on the controller. The shell and the
// log are declared before the controller because the controller and its panes refer to them until
// they are destroyed.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        prefs.setString(key::Pane, "Clocks");
        gPreferences = &prefs;
    }
    void TearDown() override {
        // The controller goes before the global pointer is cleared, so the settings are still
        // reachable while the window is being destroyed.
        controller.reset();
        gPreferences = nullptr;
    }
    // With `cities`, the real Cities and Time Zones pane.
    PaneWindowController& make(bool cities = false) {
        PaneWindowController::Panes panes;
        panes.clocks = std::make_unique<ClocksPane>(log, "Clocks");
        if (cities)
            panes.citiesAndTimeZones = std::make_unique<CitiesAndTimeZones>(shell);
        else
            panes.citiesAndTimeZones = std::make_unique<Pane>(log, "Cities");
        panes.timeConverter = std::make_unique<CopyPane>(log, "Converter");
        panes.meetingPlanner = std::make_unique<CopyPane>(log, "Planner");
        // The panes are handed over for good; tests reach them afterwards through the controller.
        // To make a second window, reset the controller first, or the old one is still alive while
        // the new one is built.
        controller = std::make_unique<PaneWindowController>(shell, std::move(panes));
        return *controller;
    }
    QMainWindow& window() { return *controller->window(); }
    QString stored(QLatin1String key) const { return prefs.stringForKey(key); }

    QTemporaryDir dir;
    // The settings live in a temporary folder of their own, so each test starts without stored
    // values and leaves none behind.
    UserDefaults defaults{"com.vellora.Horalith4", dir.path()};
    HRLPreferences prefs{defaults};
    test::RecordingAlerts alerts;
    Shell shell;
    QStringList log;
    std::unique_ptr<PaneWindowController> controller;
};

TEST_F(MainWindow, ComesUpHiddenOnTheStoredPaneWithItsToolbar) {
    prefs.setString(key::Pane, "TimeConverter");
    prefs.setBool(key::ShowPaneWindowToolbar, false);
    make();
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(controller->currentViewIdentifier(), "TimeConverter");
    EXPECT_EQ(window().windowTitle(), "Time Converter");
    // The other three panes have no entry at all, because they are not set up before they are
    // first needed.
    EXPECT_EQ(log, QStringList{"update Converter"});
    EXPECT_FALSE(controller->toolbarIsVisible());
    EXPECT_FALSE(controller->resizeOnSwitch());
}

TEST_F(MainWindow, FirstOpeningEverIsCentredAndTheFirstMoveStoresTheFrame) {
    prefs.setBool(key::ShowPaneWindow, false);
    make();
    log.clear();
    controller->openWindow(false, true);
    EXPECT_TRUE(window().isVisible());
    // Only the shown pane is made with the window.
    EXPECT_EQ(log, (QStringList{"update Clocks"}));
    EXPECT_TRUE(prefs.boolForKey(key::ShowPaneWindow));
    const QRect available = window().screen()->availableGeometry();
    EXPECT_LE(std::abs(window().frameGeometry().center().x() - available.center().x()), 3);
    EXPECT_LE(std::abs(window().frameGeometry().center().y() - available.center().y()), 3);
    EXPECT_EQ(window().size(), QSize(760, 520));
    // A width of 0 means that no frame has been stored. Opening in the centre does not count as a
    // placement; the move below does, and stores the real frame.
    EXPECT_EQ(rectFromString(stored(key::PaneWindowFrame))->size.width, 0);
    window().move(window().pos() + QPoint(5, 5));
    EXPECT_EQ(stored(key::PaneWindowFrame), rectToString(windowFrame(window())));
}

TEST_F(MainWindow, AStoredFrameIsRestoredCutToTheScreenAndStoredBack) {
    const Rect V = *visibleFrame(QGuiApplication::primaryScreen());
    // Sticks out by 100 points at the lower left and by 300 at the upper right, so both its
    // position and its size have to be corrected.
    const Rect huge{{V.origin.x - 100, V.origin.y - 100}, {V.size.width + 400, V.size.height + 400}};
    prefs.setString(key::PaneWindowFrame, rectToString(huge));
    make();
    controller->openWindow(false, true);
    const Rect expected{{V.origin.x + 5, V.origin.y + 5}, {V.size.width - 10, V.size.height - 10}};
    EXPECT_EQ(windowFrame(window()), expected);
    // The corrected frame replaces the oversized one in the settings, so the next opening starts
    // from a frame that fits.
    EXPECT_EQ(stored(key::PaneWindowFrame), rectToString(expected));

    // Smaller than the minimum size grows to it.
    controller.reset();
    prefs.setString(key::PaneWindowFrame, "{{100, 100}, {50, 40}}");
    make();
    controller->openWindow(false, true);
    EXPECT_EQ(window().size(), window().minimumSize());
}

TEST_F(MainWindow, OpenSequences) {
    prefs.setBool(key::ShowPaneWindow, true); // reopened at launch
    make();
    controller->openWindow(false, true);
    log.clear();

    // Already open, no switch: neither moved nor refreshed.
    window().setGeometry(50, 60, 700, 480);
    const QRect placed = window().geometry();
    controller->openWindow(false, false);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(window().geometry(), placed);

    // Closed, reopened without a switch: the stored frame again, and the pane refreshed.
    const QString frameWhenClosed = stored(key::PaneWindowFrame);
    window().close();
    EXPECT_FALSE(prefs.boolForKey(key::ShowPaneWindow));
    // Moving the closed window must not count: reopening goes back to the frame that was stored
    // before it was closed.
    window().setGeometry(10, 10, 700, 500);
    controller->openWindow(false, false);
    EXPECT_EQ(rectToString(windowFrame(window())), frameWhenClosed);
    // The log has been empty since the start of the previous step, so this single entry also shows
    // that closing refreshed nothing.
    EXPECT_EQ(log, QStringList{"update Clocks"});
    EXPECT_TRUE(prefs.boolForKey(key::ShowPaneWindow));

    // Closed, reopened with a switch: refreshed once, by the switch.
    window().close();
    log.clear();
    ASSERT_TRUE(controller->switchToViewWithIdentifier("MeetingPlanner"));
    // The first argument says that a switch has just taken place. The switch has already refreshed
    // the Planner, so openWindow() must not add a second update.
    controller->openWindow(true, false);
    EXPECT_EQ(log, (QStringList{"init Planner", "update Planner"}));
    EXPECT_TRUE(window().isVisible());
}

// A pane is made when first shown and then set up as the window's first showing set up the
// others. The Cities and Time Zones pane brings the two panes that follow its deletions.
TEST_F(MainWindow, PanesAreMadeWhenFirstShown) {
    make();
    controller->openWindow(false, true);
    log.clear();
    ASSERT_TRUE(controller->switchToViewWithIdentifier("TimeConverter"));
    EXPECT_EQ(log, (QStringList{"init Converter", "update Converter"}));
    log.clear();
    ASSERT_TRUE(controller->switchToViewWithIdentifier("CitiesAndTimeZones"));
    // The Converter was made in the step before, so of the two panes brought along only the
    // Planner is set up here. It is not refreshed, because it is not shown yet.
    EXPECT_EQ(log, (QStringList{"init Cities", "init Planner", "update Cities"}));
    log.clear();
    ASSERT_TRUE(controller->switchToViewWithIdentifier("MeetingPlanner"));
    // Already set up along with the Cities pane, the Planner is only refreshed.
    EXPECT_EQ(log, QStringList{"update Planner"});
}

TEST_F(MainWindow, ToolbarButtonsSwitchAndRememberThePane) {
    make();
    controller->onCitiesAndTimeZonesButton();
    EXPECT_EQ(stored(key::Pane), "CitiesAndTimeZones");
    EXPECT_EQ(windowToolbar(window())->selectedItemIdentifier(), "CitiesAndTimeZones");
    // A value that no pane uses shows whether the second press writes anything: it would be
    // replaced by the pane's identifier.
    prefs.setString(key::Pane, "elsewhere");
    controller->onCitiesAndTimeZonesButton(); // no switch: nothing stored
    EXPECT_EQ(stored(key::Pane), "elsewhere");
    controller->onPreferencesButton();
    EXPECT_EQ(shell.preferencesShown, 1);
}

TEST_F(MainWindow, ThePreferencesItemExistsOnlyWithoutDockIcon) {
    make();
    const QStringList panes{"Clocks", "CitiesAndTimeZones", "TimeConverter", "MeetingPlanner"};
    EXPECT_EQ(windowToolbar(window())->itemIdentifiers(), (panes + QStringList{"NSToolbarFlexibleSpaceItem"}));
    controller.reset();
    shell.iconVisible = false;
    make();
    VLToolbar& bar = *windowToolbar(window());
    EXPECT_EQ(bar.itemIdentifiers(), (panes + QStringList{"NSToolbarFlexibleSpaceItem", "Preferences"}));
    VLToolbarItem* item = bar.itemWithIdentifier("Preferences");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->label(), "Preferences");
    EXPECT_EQ(item->minSize(), QSize(90, 58));
    EXPECT_FALSE(item->image().isNull());
    item->sendAction();
    EXPECT_EQ(shell.preferencesShown, 1);
    // Preferences is a command and not a pane, so it is in the toolbar but cannot be its selected
    // item.
    EXPECT_EQ(controller->toolbarSelectableItemIdentifiers(bar), panes);

    // The icon comes back while the window exists: the toolbar is built again without it,
    // keeping its visibility and the shown pane.
    shell.iconVisible = true;
    bar.setVisible(false);
    // `bar` refers to the toolbar that is replaced here, so the checks below fetch the new one
    // instead of using it again.
    controller->resetToolbar();
    EXPECT_EQ(windowToolbar(window())->itemIdentifiers(), (panes + QStringList{"NSToolbarFlexibleSpaceItem"}));
    EXPECT_FALSE(controller->toolbarIsVisible());
    EXPECT_EQ(controller->currentViewIdentifier(), "Clocks");
}

TEST_F(MainWindow, CopyBelongsToTheConverterAndThePlanner) {
    make();
    // Starts with a title that no row expects, so the title must be written even where Copy is
    // disabled.
    QAction item("whatever");
    struct Row {
        const char* pane;
        bool enabled;
        const char* title;
    };
    for (const Row& row : {Row{"Clocks", false, "Copy"}, Row{"CitiesAndTimeZones", false, "Copy"},
                           Row{"TimeConverter", true, "Copy Converter"}, Row{"MeetingPlanner", true, "Copy Planner"}}) {
        controller->selectViewWithIdentifier(row.pane);
        // Switching writes its own init and update entries, which must go before the copies are
        // counted.
        log.clear();
        EXPECT_EQ(controller->validateMenuItem(&item), row.enabled) << row.pane;
        EXPECT_EQ(item.text(), row.title);
        // Called even where the item is disabled: a pane that cannot copy must simply ignore it.
        controller->copy(nullptr);
        EXPECT_EQ(log.size(), row.enabled ? 1 : 0) << row.pane;
    }
}

TEST_F(MainWindow, ClockEditingReachesOnlyTheClocksPane) {
    make();
    controller->openWindow(false, true);
    controller->editClockAtIndex(3);
    // The log still holds the entries from opening the window, so the edit is looked for among
    // them.
    EXPECT_TRUE(log.contains("edit 3"));
    EXPECT_EQ(alerts.beeps, 0);

    // A sheet on the Cities and Time Zones pane keeps the shell from switching: a beep.
    controller->selectViewWithIdentifier("CitiesAndTimeZones");
    // Being a child of the window and window-modal makes the dialog a sheet on it. It lives on the
    // stack and so is gone before TearDown destroys the window.
    QDialog sheet(&window());
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_FALSE(controller->canSwitchView());
    log.clear();
    controller->editClockAtIndex(3);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(alerts.beeps, 1);
}

TEST_F(MainWindow, MovesResizesAndLosingTheKeyboardAreRecorded) {
    make();
    controller->openWindow(false, true);
    window().setGeometry(60, 70, 760, 520);
    EXPECT_EQ(stored(key::PaneWindowFrame), rectToString(windowFrame(window())));
    // A pane shown later already has the window's size.
    const QWidget* planner = controller->views().at(3)->view();
    EXPECT_EQ(planner->width(), 760);
    // The toolbar takes its height out of the window's 520 points, and the pane gets the rest.
    EXPECT_EQ(planner->height(), 520 - int(toolbarHeight(window())));
    QEvent deactivate(QEvent::WindowDeactivate);
    // The event is sent directly, so the test does not depend on a window system that really moves
    // the keyboard focus.
    QApplication::sendEvent(&window(), &deactivate);
    EXPECT_EQ(shell.copyReverted, 1);
}

// The tables' first columns come back as stored, in the pane shown at the start and in one
// shown later: fitted once the table has its size, and nothing saved by the fitting.
TEST_F(MainWindow, StoredFirstColumnWidthsSurviveTheStart) {
    // Each state holds nothing but the width, so the comparison at the end also catches a sort key
    // or another field being saved along with it.
    const Dict citiesState{{field::FirstColumnWidth, 300.0}}, zonesState{{field::FirstColumnWidth, 230.0}};
    for (const char* first : {"CitiesAndTimeZones", "Clocks"}) {
        SCOPED_TRACE(first);
        // The old window goes before the settings are written, so nothing it might store while
        // closing can replace them.
        controller.reset();
        prefs.setString(key::Pane, QString::fromLatin1(first));
        prefs.setString(key::PaneWindowFrame, "{{10, 10}, {780, 560}}");
        prefs.setDict(key::CitiesTable, citiesState);
        prefs.setDict(key::TimeZonesTable, zonesState);
        make(true);
        controller->openWindow(false, true);
        // In the first round the pane is already shown and this changes nothing; in the second it
        // is the pane's first showing, in a window that already has its size.
        controller->onCitiesAndTimeZonesButton();
        auto& cities = dynamic_cast<CitiesAndTimeZones&>(*controller->views().at(1));
        for (LocationsTableView* table : {&cities.citiesTable(), &cities.timeZonesTable()}) {
            const QHeaderView& header = *table->horizontalHeader();
            // The two columns together fill the table exactly: the second takes what the stored
            // width of the first leaves over.
            EXPECT_EQ(header.sectionSize(0) + header.sectionSize(1), table->viewport()->width());
        }
        EXPECT_EQ(cities.citiesTable().horizontalHeader()->sectionSize(0), 300);
        EXPECT_EQ(cities.timeZonesTable().horizontalHeader()->sectionSize(0), 230);
        // Fitting the columns resizes them, and that must not be taken for a change by the user
        // and stored.
        EXPECT_EQ(prefs.dictForKey(key::CitiesTable), citiesState);
        EXPECT_EQ(prefs.dictForKey(key::TimeZonesTable), zonesState);
    }
}

} // namespace
} // namespace hrl
