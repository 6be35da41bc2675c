// The Preferences window: its ten panes, the toolbar with and without the Dock icon, how it
// opens, switches and closes.
#include "PreferencesFixture.h"
#include "QtPrinters.h"

#include "controls/windows/MultiPaneWindow.h"
#include "controls/windows/VLToolbar.h"
#include "model/DefaultsKeys.h"
#include "preferences/PalettePreferences.h"
#include "preferences/PreferencesController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

namespace hrl {
namespace {

// Replaces the real Labels pane and counts how often its colour well is told to let go, which is
// what the tests of switching, closing and minimising look at.
class LabelsPane : public WindowViewController, public ColorWellPane {
public:
    LabelsPane() {
        auto* view = new QWidget;
        view->resize(500, 300);
        setView(view);
    }
    void deactivateWell() override { ++deactivations; }
    int deactivations = 0;
};

class PreferencesWindowTest : public test::PreferencesFixture {
protected:
    // Builds the default panes, swaps the sixth for the counting one and hands them all to the
    // controller. The raw pointer is taken before the move and stays valid only as long as the
    // controller owns the pane. A test that wants the Dock icon hidden from the start sets that in
    // the shell before calling this.
    PreferencesController& make() {
        PreferencesController::Panes panes = PreferencesController::defaultPanes(shell);
        auto labelsPane = std::make_unique<LabelsPane>();
        labels = labelsPane.get();
        panes[5] = std::move(labelsPane);
        controller = std::make_unique<PreferencesController>(shell, std::move(panes));
        return *controller;
    }
    // The controller goes while the shell and gPreferences are still in place; `labels` dangles
    // from here on.
    void TearDown() override { controller.reset(); }
    QMainWindow& window() { return *controller->window(); }
    VLToolbar& toolbar() { return *windowToolbar(window()); }

    LabelsPane* labels = nullptr;
    std::unique_ptr<PreferencesController> controller;
};

// The expected order of panes as well as their names: "Labels" is at index 5, the slot that make()
// replaces.
const QStringList kTen{"Palette", "Dock",         "MenuBar", "Menus",          "DateAndTimeFormats",
                       "Labels",  "DefaultClock", "Weather", "SoftwareUpdate", "Advanced"};

TEST_F(PreferencesWindowTest,
       FirstOrderFrontCentresOnThePaletteWithTheShortcutRefreshedASecondLeavesItInPlace) {
    make();
    EXPECT_TRUE(controller->windowIsClosed());
    EXPECT_EQ(controller->currentViewIdentifier(), "Palette");
    EXPECT_EQ(window().windowTitle(), "Preferences");
    EXPECT_EQ(toolbar().itemIdentifiers(), kTen);
    auto* palette = dynamic_cast<PalettePreferences*>(controller->pane("Palette"));
    ASSERT_TRUE(palette);
    // A 1 set by hand serves as a marker: if it reads 0 after the window opens, the opening has
    // refreshed the shortcut.
    palette->keyCombinationValidator->setUpdatePaletteShortcutFlag(1);

    controller->orderFront();
    EXPECT_TRUE(window().isVisible());
    EXPECT_FALSE(controller->windowIsClosed());
    EXPECT_EQ(palette->keyCombinationValidator->updatePaletteShortcutFlag(), 0)
        << "the shortcut was refreshed";
    const QRect available = window().screen()->availableGeometry();
    // Only the horizontal centre is compared, with three pixels of leeway.
    EXPECT_LE(std::abs(window().frameGeometry().center().x() - available.center().x()), 3);

    // Moved off centre first, so that centring a second time would show as a change of position.
    window().move(window().pos() + QPoint(40, 30));
    const QPoint moved = window().pos();
    // Marked again; this time the 1 must survive, because the window is already open.
    palette->keyCombinationValidator->setUpdatePaletteShortcutFlag(1);
    controller->orderFront();
    EXPECT_EQ(window().pos(), moved);
    EXPECT_EQ(palette->keyCombinationValidator->updatePaletteShortcutFlag(), 1)
        << "no refresh while open";

    // Closed and opened again: centred again.
    window().close();
    EXPECT_TRUE(controller->windowIsClosed());
    controller->orderFront();
    EXPECT_LE(std::abs(window().frameGeometry().center().x() - available.center().x()), 3);
}

TEST_F(PreferencesWindowTest,
       WithoutTheDockIconTheToolbarHasNineItemsAndTheDockPaneIsStillReachable) {
    shell.iconVisible = false;
    make();
    QStringList nine = kTen;
    // Only the toolbar loses the entry. The controller's own identifiers stay at ten, which is why
    // the pane can still be opened by name.
    nine.removeOne("Dock");
    EXPECT_EQ(toolbar().itemIdentifiers(), nine);
    EXPECT_EQ(controller->viewIdentifiers(), kTen);
    EXPECT_EQ(controller->multipleViewControllerIdentifiers(*controller), kTen);
    controller->switchToPane("Dock");
    EXPECT_EQ(controller->currentViewIdentifier(), "Dock");

    // The icon comes back: the shell re-sets the toolbar, on "Advanced".
    shell.iconVisible = true;
    // The Dock pane was current until now, so the selection of "Advanced" checked below comes from
    // the reset and not from the earlier pane.
    controller->resetToolbar();
    EXPECT_EQ(toolbar().itemIdentifiers(), kTen);
    EXPECT_EQ(toolbar().selectedItemIdentifier(), "Advanced");
    EXPECT_EQ(controller->viewIdentifiers(), kTen);
}

TEST_F(PreferencesWindowTest, SwitchingLeavesTheLabelsWellOnlyWhenThePaneChanged) {
    make();
    controller->switchToPane("Labels");
    EXPECT_EQ(controller->currentViewIdentifier(), "Labels");
    EXPECT_EQ(labels->deactivations, 0) << "switching to Labels keeps its well";

    // Goes through the item's action instead of switchToPane, so the way from the toolbar to the
    // controller is tested too. Leaving Labels takes the count from 0 to 1.
    toolbar().itemWithIdentifier("Dock")->sendAction();
    EXPECT_EQ(controller->currentViewIdentifier(), "Dock");
    EXPECT_EQ(labels->deactivations, 1);

    // The current pane's item, an unknown identifier and none change nothing.
    toolbar().itemWithIdentifier("Dock")->sendAction();
    controller->switchToPane("Sounds");
    controller->switchToPane(QString());
    EXPECT_EQ(controller->currentViewIdentifier(), "Dock");
    EXPECT_EQ(labels->deactivations, 1);
    EXPECT_EQ(controller->toolbarItemForItemIdentifier(toolbar(), "Sounds", true), nullptr);
}

TEST_F(PreferencesWindowTest, ClosingOrMinimisingOnTheLabelsPaneLeavesTheWell) {
    make();
    controller->orderFront();
    controller->switchToPane("Labels");
    window().close();
    EXPECT_EQ(labels->deactivations, 1);
    // Nothing switches panes after the reopening, so Labels has to be current still for minimising
    // to take the count from 1 to 2.
    controller->orderFront();
    window().showMinimized();
    // The change of window state may arrive through the event loop, so pending events are handled
    // before the count is read.
    QApplication::processEvents();
    EXPECT_EQ(labels->deactivations, 2);
    controller->switchToPane("Menus");
    // Read after the switch, since leaving Labels may itself add to the count; only what closing
    // adds is of interest.
    const int before = labels->deactivations;
    window().close();
    EXPECT_EQ(labels->deactivations, before) << "not on another pane";
}

TEST_F(PreferencesWindowTest, EscapeClosesTheWindowUnlessAControlTakesIt) {
    make();
    controller->orderFront();
    controller->switchToPane("Weather");
    EXPECT_EQ(window().windowTitle(), "Preferences") << "the title is the window's, not the pane's";
    // The key goes to the focused control first, as a typed one would, and reaches the window only
    // if the controls on the way leave it alone. Without a focused control the window gets it
    // directly.
    QWidget* focus = window().focusWidget() ? window().focusWidget() : &window();
    const auto escape = [focus](Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, modifiers, QStringLiteral("\x1b"));
        QApplication::sendEvent(focus, &press);
    };
    // The shifted key comes first because it needs a window that is still open; the plain one then
    // closes it.
    escape(Qt::ShiftModifier);
    EXPECT_TRUE(window().isVisible()) << "only a plain Escape closes";
    escape(Qt::NoModifier);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(controller->windowIsClosed());
}

TEST_F(PreferencesWindowTest, EveryToolbarItemHasItsLabelAndImage) {
    make();
    for (const QString& id : kTen) {
        const VLToolbarItem* item = toolbar().itemWithIdentifier(id);
        // Stops the test on a missing item, which the next two lines would otherwise dereference.
        ASSERT_TRUE(item) << id.toStdString();
        EXPECT_FALSE(item->image().isNull()) << id.toStdString();
        EXPECT_FALSE(item->label().isEmpty()) << id.toStdString();
    }
    // The label shown to the user can differ from the identifier, so these two are spelled out.
    EXPECT_EQ(toolbar().itemWithIdentifier("MenuBar")->label(), "Tray");
    EXPECT_EQ(toolbar().itemWithIdentifier("DateAndTimeFormats")->label(), "Date & Time");
}

} // namespace
} // namespace hrl
