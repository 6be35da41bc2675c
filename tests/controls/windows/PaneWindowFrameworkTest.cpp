// The pane-switching window: switching, resizing from the top edge, titles, toolbar
// selection, focus hand-over, sheets and the set-up's complaints.
#include "RecordingAlerts.h"

#include "controls/windows/MultiPaneWindow.h"
#include "controls/windows/MultipleViewController.h"
#include "platform/process/NotificationCenter.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <gtest/gtest.h>
#include <map>

namespace hrl {
namespace {

// Collects the warnings logged while it lives.
class LogCapture {
public:
    // The handler has to be a plain function pointer, so the lambda captures nothing and writes to
    // the static list. Clearing first keeps the lines of an earlier capture out of this one. The
    // message type is ignored, so debug output lands in the list as well as warnings.
    LogCapture() {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { s_lines << m; });
    }
    // Puts back the handler found at construction, so nested captures must end in the reverse
    // order of their start, which scoped locals give.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList s_lines;

private:
    QtMessageHandler m_previous;
};
QStringList LogCapture::s_lines;

class RecordingPane : public WindowViewController {
public:
    // Without a view, `field` stays null too: the case of a pane that has nothing to show. With
    // one, the view's size is what the window is later resized to, and `field` is its child, so it
    // is destroyed along with the view.
    RecordingPane(int width, int height, bool withView = true) {
        if (withView) {
            auto* view = new QWidget;
            view->resize(width, height);
            field = new QLineEdit(view);
            setView(view);
            setViewInitialFirstResponder(field);
        }
    }
    void updatePane() override { ++updates; }
    int updates = 0;
    QLineEdit* field = nullptr;
};

// Plays both delegate roles in one object because setupToolbar is handed a single delegate: one
// half supplies the toolbar items, the other the panes behind them.
class Panes : public MultipleViewControllerDelegate, public VLToolbarDelegate {
public:
    QStringList multipleViewControllerIdentifiers(MultipleViewController&) override { return order; }
    // An unknown identifier gives null; the controller then refuses the switch and logs a warning.
    WindowViewController* multipleViewItemForItemIdentifier(MultipleViewController&, const QString& id) override {
        auto it = panes.find(id);
        return it == panes.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<VLToolbarItem> toolbarItemForItemIdentifier(VLToolbar&, const QString& id, bool) override {
        auto item = std::make_unique<VLToolbarItem>(id);
        item->setLabel(id);
        return item;
    }
    QStringList toolbarDefaultItemIdentifiers(VLToolbar&) override { return order; }
    QStringList toolbarAllowedItemIdentifiers(VLToolbar&) override { return order; }
    QStringList toolbarSelectableItemIdentifiers(VLToolbar&) override { return order; }

    // Uses at(), which throws for an unknown name, where operator[] would quietly insert a null
    // pane.
    RecordingPane& pane(const QString& id) { return *panes.at(id); }

    // Feeds the pane identifiers and the toolbar's three lists alike, so changing it before
    // another set-up changes them together.
    QStringList order{"Tall", "Short", "Blank"};
    std::map<QString, std::unique_ptr<RecordingPane>> panes;
};

// Only the toolbar's delegate: the panes cannot be had from it.
class ToolbarOnly : public VLToolbarDelegate {
public:
    std::unique_ptr<VLToolbarItem> toolbarItemForItemIdentifier(VLToolbar&, const QString&, bool) override {
        return nullptr;
    }
    QStringList toolbarDefaultItemIdentifiers(VLToolbar&) override { return {}; }
    QStringList toolbarAllowedItemIdentifiers(VLToolbar&) override { return {}; }
};

// Members are destroyed in reverse order, so the controller goes first, while the delegate and the
// window it was given still exist. Keep it declared last.
class PaneWindowFramework : public ::testing::Test {
protected:
    void SetUp() override {
        delegate.panes["Tall"] = std::make_unique<RecordingPane>(300, 400);
        delegate.panes["Short"] = std::make_unique<RecordingPane>(300, 250);
        delegate.panes["Blank"] = std::make_unique<RecordingPane>(0, 0, false);
        window.setGeometry(100, 100, 300, 400);
        // Has to come before the toolbar set-up: a controller without a window logs a complaint
        // there.
        controller.setWindow(&window);
    }
    // Not the framework's SetUp, which runs by itself before each test: a test calls this one when
    // it wants the toolbar, and may call it again to replace it.
    void setUp(bool toolbarVisible) {
        controller.setupToolbar("Test Toolbar", VLToolbar::DisplayMode::IconAndLabel, &delegate, toolbarVisible,
                                false, false);
    }

    QMainWindow window;
    Panes delegate;
    MultipleViewController controller;
};

class PaneWindowResize : public PaneWindowFramework, public ::testing::WithParamInterface<bool> {};

TEST_P(PaneWindowResize, SwitchingResizesFromTheTopEdgeAndAddsOnlyAVisibleToolbar) {
    const bool toolbarVisible = GetParam();
    setUp(toolbarVisible);
    window.show();
    // Zero for a hidden toolbar, so the same height sums hold in both runs.
    const double bar = toolbarHeight(window);
    EXPECT_EQ(bar > 0, toolbarVisible);
    ASSERT_TRUE(controller.selectViewWithIdentifier("Tall"));
    // Read after the first switch, so the comparison covers just the change from 400 to 250, in
    // which the top edge must stay put.
    const int top = window.geometry().top();
    EXPECT_EQ(window.geometry().height(), 400 + bar);
    ASSERT_TRUE(controller.selectViewWithIdentifier("Short"));
    EXPECT_EQ(window.geometry().top(), top);
    // The bottom edge moved up by 150 points.
    EXPECT_EQ(window.geometry().height(), 250 + bar);
    EXPECT_EQ(window.centralWidget(), delegate.pane("Short").view());
}

INSTANTIATE_TEST_SUITE_P(Toolbar, PaneWindowResize, ::testing::Values(false, true));

TEST_F(PaneWindowFramework, ASwitchSetsTitleSelectionCurrentPaneAndFocus) {
    setUp(true);
    ASSERT_TRUE(controller.selectViewWithIdentifier("Tall"));
    EXPECT_EQ(window.windowTitle(), "Tall"); // no strings-table entry: the identifier itself
    EXPECT_EQ(windowToolbar(window)->selectedItemIdentifier(), "Tall");
    EXPECT_EQ(controller.currentViewIdentifier(), "Tall");
    EXPECT_EQ(controller.currentController(), &delegate.pane("Tall"));
    EXPECT_EQ(delegate.pane("Tall").updates, 1);
    EXPECT_EQ(controller.windowInitialFirstResponder(), delegate.pane("Tall").field);
}

TEST_F(PaneWindowFramework, TheShownPaneOrAnUnknownOneChangesNothingButTheFocusTarget) {
    setUp(false);
    controller.setResizeOnSwitch(false);
    ASSERT_TRUE(controller.selectViewWithIdentifier("Tall"));
    // A real switch would overwrite this title with the identifier, so finding it unchanged shows
    // that neither refused call got that far.
    window.setWindowTitle("kept");
    const QRect frame = window.geometry();
    // Starts after the successful switch, so what it holds comes from the two refused calls.
    LogCapture log;
    EXPECT_FALSE(controller.selectViewWithIdentifier("Tall"));
    EXPECT_FALSE(controller.selectViewWithIdentifier("Nowhere"));
    EXPECT_EQ(window.windowTitle(), "kept");
    EXPECT_EQ(window.geometry(), frame);
    EXPECT_EQ(windowToolbar(window)->selectedItemIdentifier(), "Tall");
    EXPECT_EQ(controller.currentViewIdentifier(), "Tall");
    EXPECT_EQ(delegate.pane("Tall").updates, 1);
    EXPECT_EQ(controller.windowInitialFirstResponder(), delegate.pane("Tall").field);
    EXPECT_TRUE(LogCapture::s_lines.contains("ATTENZIONE: Nowhere non valida")) << LogCapture::s_lines.join('\n').toStdString();
}

TEST_F(PaneWindowFramework, SwitchingRemembersTheFocusOfThePaneLeftEvenWhenNothingSwitches) {
    setUp(false);
    window.show();
    ASSERT_TRUE(controller.selectViewWithIdentifier("Tall"));
    RecordingPane& tall = delegate.pane("Tall");
    // A second field beside the pane's initial one, so that a remembered focus can be told from
    // the default.
    auto* other = new QLineEdit(tall.view());
    other->show();
    // Covers both kinds of refusal: an identifier with no pane, and the pane already shown.
    for (const QString id : {"Nowhere", "Tall"}) {
        other->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(window.focusWidget(), other);
        // With the remembered control wiped, `other` can come back just through the switch call,
        // which must record the focus before it finds that there is nothing to switch.
        tall.setViewFirstResponder(nullptr);
        EXPECT_FALSE(controller.switchToViewWithIdentifier(id));
        EXPECT_EQ(tall.viewFirstResponder(), other) << id.toStdString();
    }
    // Without a remembered one, the pane's initial control is its first responder.
    tall.setViewFirstResponder(nullptr);
    EXPECT_EQ(tall.viewFirstResponder(), tall.field);
}

TEST_F(PaneWindowFramework, APaneWithoutViewIsLoggedAndShowsNothingBelowTheToolbar) {
    setUp(true);
    window.show();
    LogCapture log;
    // A missing view does not refuse the switch: the call still returns true, and the window
    // shrinks to the toolbar's height alone.
    ASSERT_TRUE(controller.selectViewWithIdentifier("Blank"));
    EXPECT_TRUE(LogCapture::s_lines.contains("ATTENZIONE: NSView non specificata!!!"));
    EXPECT_EQ(window.centralWidget(), nullptr);
    EXPECT_EQ(window.geometry().height(), toolbarHeight(window));
}

TEST_F(PaneWindowFramework, SetUpComplaintsAreLoggedAndSetUpGoesOn) {
    LogCapture log;
    ToolbarOnly toolbarOnly;
    // This delegate cannot list panes, so the identifiers stay empty, yet the toolbar is installed
    // all the same.
    controller.setupToolbar("T", VLToolbar::DisplayMode::IconAndLabel, &toolbarOnly, true, false, false);
    EXPECT_TRUE(LogCapture::s_lines.contains("ATTENZIONE: delegato non risponde ai metodi necessari"));
    EXPECT_TRUE(controller.viewIdentifiers().isEmpty());
    EXPECT_NE(windowToolbar(window), nullptr);

    MultipleViewController windowless;
    // The reverse case: with no window to put a toolbar in, the pane identifiers are still taken
    // from the delegate.
    windowless.setupToolbar("T", VLToolbar::DisplayMode::IconAndLabel, &delegate, true, false, false);
    EXPECT_TRUE(LogCapture::s_lines.contains("ATTENZIONE: finestra non inizializzata!!!"));
    EXPECT_EQ(windowless.viewIdentifiers(), delegate.order);
}

// Bringing the program forward with no active window picks a window that can take the
// keyboard, passing over a floating palette that never does (and would log a complaint).
TEST(ActivateApplication, PassesOverWindowsThatNeverTakeTheKeyboard) {
    QWidget floating(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // Shown first so that it is there to be picked; picking it would leave a log line naming the
    // window flag, which the loop below looks for.
    floating.show();
    LogCapture log;
    activateApplication();
    for (const QString& line : LogCapture::s_lines)
        EXPECT_FALSE(line.contains("WindowDoesNotAcceptFocus")) << line.toStdString();
}

// A window opened centred: its frame in the middle of the screen's free area; with frame
// margins read while the window manager was still building its frame (a 1×1 parent, so the
// frame is smaller than the window), the window itself in the middle, not its corner.
TEST(CenteredFrameOrigin, PutsTheFrameOrElseTheWindowInTheMiddle) {
    // In the first case the frame is centred: (1280 - 875) / 2 = 202.5 and (800 - 253) / 2 =
    // 273.5, both rounded down. In the last the 1×1 frame is passed over for the window: (1280 -
    // 873) / 2 = 203.5 gives 203, and (800 - 228) / 2 = 286.
    const QRect available(0, 0, 1280, 800);
    const struct {
        QRect frame, window;
        QPoint origin;
    } cases[] = {
        {{202, 253, 875, 253}, {203, 273, 873, 228}, {202, 273}},  // title bar and border
        {{100, 100, 400, 300}, {100, 100, 400, 300}, {440, 250}},  // no frame
        {{639, 399, 1, 1}, {639, 399, 873, 228}, {203, 286}},      // margins of a 1×1 parent
    };
    for (const auto& c : cases)
        EXPECT_EQ(centeredFrameOrigin(c.frame, c.window, available), c.origin) << c.frame.width();
    // The area's own origin has to be added: 1280 + (1024 - 400) / 2 = 1592 and 24 + (744 - 300) /
    // 2 = 246.
    EXPECT_EQ(centeredFrameOrigin({0, 0, 400, 300}, {0, 0, 400, 300}, {1280, 24, 1024, 744}),
              QPoint(1592, 246)) << "a second screen below a top panel";
}

TEST_F(PaneWindowFramework, SettingUpAgainReplacesTheToolbarAndKeepsTheShownPane) {
    setUp(true);
    ASSERT_TRUE(controller.selectViewWithIdentifier("Short"));
    // Kept for comparing addresses; after the second set-up it must not be dereferenced, since the
    // window then has a single toolbar left, the new one.
    VLToolbar* first = windowToolbar(window);
    delegate.order = {"Short", "Tall"};
    setUp(false);
    VLToolbar* second = windowToolbar(window);
    EXPECT_NE(second, first);
    EXPECT_EQ(window.findChildren<VLToolbar*>().size(), 1);
    EXPECT_EQ(controller.viewIdentifiers(), delegate.order);
    EXPECT_EQ(controller.currentViewIdentifier(), "Short");
    EXPECT_EQ(second->itemIdentifiers(), delegate.order);
    // The window is not shown in this test, so isVisible() would be false for either setting;
    // isVisibleTo() asks whether the toolbar would appear along with its window.
    EXPECT_FALSE(second->isVisibleTo(&window));
}

TEST_F(PaneWindowFramework, NoSwitchWhileASheetIsShownAndTheSheetKeepsTheKeyboard) {
    setUp(false);
    window.show();
    EXPECT_TRUE(controller.canSwitchView());
    auto* sheet = new QDialog(&window);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    EXPECT_FALSE(controller.canSwitchView());
    centerOrderFront(window, false);
    // Activation arrives through the event loop, so the active window is read after the pending
    // events have run.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), sheet);
    // Hiding the sheet is enough to allow switching again; it need not be destroyed first.
    sheet->hide();
    EXPECT_TRUE(controller.canSwitchView());
    delete sheet;
}

TEST_F(PaneWindowFramework, TheToolbarTellsWhenItIsShownOrHidden) {
    setUp(true);
    window.show();
    QStringList heard;
    auto& center = NotificationCenter::defaultCenter();
    // The observer writes to a local list by reference and is registered under `this`, so it must
    // be removed before the test returns.
    center.addObserver(this, {}, std::nullopt, [&](const Notification& n) {
        if (n.name.startsWith("VLToolbarWindow"))
            heard << n.name;
    });
    windowToolbar(window)->setVisible(false);
    // Hiding a hidden toolbar must stay silent: three calls, two notifications.
    windowToolbar(window)->setVisible(false);
    windowToolbar(window)->setVisible(true);
    center.removeObserver(this);
    EXPECT_EQ(heard, (QStringList{"VLToolbarWindowHideToolbarNotification", "VLToolbarWindowShowToolbarNotification"}));
}

} // namespace
} // namespace hrl
