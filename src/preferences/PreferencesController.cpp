/*
 * Runs the Preferences window: it owns the panes, supplies them and their toolbar items to the
 * base class on request, and switches between them. One fixed order of identifiers ties together
 * the pane array, the image table and the toolbar. Toolbar clicks and outside requests both end in
 * the same switching method, which also releases the Labels colour well and refreshes the
 * palette's shortcut field. A closed flag, set by the event filter and cleared when the window
 * comes forward, separates a fresh opening from raising a window that is already open.
 */
#include "PreferencesController.h"

#include "AdvancedPreferences.h"
#include "DateAndTimeFormatsPreferences.h"
#include "DefaultClockPreferences.h"
#include "DockPreferences.h"
#include "LabelsPreferences.h"
#include "MenuBarClockPreferences.h"
#include "MenusPreferences.h"
#include "PalettePreferences.h"
#include "PreferencesShell.h"
#include "SoftwareUpdatePreferences.h"
#include "WeatherPreferences.h"

#include "controls/BigIconView.h"
#include "controls/windows/MultiPaneWindow.h"
#include "platform/bundles/Bundle.h"

#include <QEvent>
#include <QKeyEvent>

namespace hrl {

namespace {

constexpr QSize kToolbarItemSize(76, 58);
constexpr QSize kEmptyPaneSize(560, 320);

// These must match the spelling in `paneIdentifiers`, since panes are found by comparing text.
const QLatin1String kPalette{"Palette"}, kDock{"Dock"}, kLabels{"Labels"}, kAdvanced{"Advanced"};

// Toolbar image of each pane, in toolbar order.
const char* const kImages[] = {"Palette",        "Dock",    "MenuBar",      "Menu",
                               "DateAndTime",    "Labels",  "DefaultClock", "Weather",
                               "SoftwareUpdate", "Advanced"};

std::unique_ptr<WindowViewController> emptyPane() {
    auto pane = std::make_unique<WindowViewController>();
    auto* view = new QWidget;
    view->resize(kEmptyPaneSize);
    pane->setView(view);
    return pane;
}

// The result indexes both `m_panes` and `kImages`. Unknown identifiers give -1, which callers must
// test before using it as an index.
int indexOfIdentifier(const QString& identifier) {
    const auto& ids = PreferencesController::paneIdentifiers();
    for (int i = 0; i < PreferencesController::kPaneCount; ++i)
        if (identifier == ids[i])
            return i;
    return -1;
}

} // namespace

// The order here is a contract: position i must name the pane `defaultPanes` puts in slot i and
// the image in `kImages[i]`. "Menus", for example, is position 3, as are `MenusPreferences` and
// the image "Menu". Adding or moving a pane means changing all three, and the count when it grows.
const std::array<QLatin1String, PreferencesController::kPaneCount>&
PreferencesController::paneIdentifiers() {
    static const std::array<QLatin1String, kPaneCount> ids{QLatin1String("Palette"),
                                                           QLatin1String("Dock"),
                                                           QLatin1String("MenuBar"),
                                                           QLatin1String("Menus"),
                                                           QLatin1String("DateAndTimeFormats"),
                                                           QLatin1String("Labels"),
                                                           QLatin1String("DefaultClock"),
                                                           QLatin1String("Weather"),
                                                           QLatin1String("SoftwareUpdate"),
                                                           QLatin1String("Advanced")};
    return ids;
}

PreferencesController::Panes PreferencesController::defaultPanes(PreferencesShell& shell) {
    Panes panes;
    panes[0] = std::make_unique<PalettePreferences>(shell);
    panes[1] = std::make_unique<DockPreferences>(shell);
    panes[2] = std::make_unique<MenuBarClockPreferences>(shell);
    panes[3] = std::make_unique<MenusPreferences>(shell);
    panes[4] = std::make_unique<DateAndTimeFormatsPreferences>();
    panes[5] = std::make_unique<LabelsPreferences>();
    panes[6] = std::make_unique<DefaultClockPreferences>(shell);
    panes[7] = std::make_unique<WeatherPreferences>();
    // Without an updater the slot gets a blank pane, so the later positions don't shift and the
    // toolbar item still has something to show.
    if (SoftwareUpdateSettings* updater = shell.softwareUpdateSettings())
        panes[8] = std::make_unique<SoftwareUpdatePreferences>(*updater);
    else
        panes[8] = emptyPane();
    panes[9] = std::make_unique<AdvancedPreferences>(shell);
    return panes;
}

// The panes are built before the delegated constructor runs, so their constructors can't count on
// the window existing.
PreferencesController::PreferencesController(PreferencesShell& shell)
    : PreferencesController(shell, defaultPanes(shell)) {}

PreferencesController::PreferencesController(PreferencesShell& shell, Panes panes)
    : m_shell(shell), m_panes(std::move(panes)), m_ownedWindow(std::make_unique<QMainWindow>()) {
    // Callers may pass null slots; filling them here means the rest of the class finds a pane in
    // every slot.
    for (auto& pane : m_panes)
        if (!pane)
            pane = emptyPane();
    QMainWindow* w = m_ownedWindow.get();
    w->setObjectName(QStringLiteral("PreferencesWindow"));
    // Lets `eventFilter` see the window's closing, minimizing and unhandled key presses without
    // subclassing QMainWindow.
    w->installEventFilter(this);
    setWindow(w);
    setFixedWindowTitle(Bundle::mainBundle().localizedString(QStringLiteral("Preferences")));
    // Comes after `setWindow` because the toolbar set-up dereferences `window()`.
    awakeFromNib();
}

PreferencesController::~PreferencesController() {
    // The owned window is destroyed only after this body ends. Removing the filter first keeps its
    // last events from reaching a controller that is already being taken apart.
    if (m_ownedWindow)
        m_ownedWindow->removeEventFilter(this);
    // The panes' views go back to the panes before the window is destroyed.
    if (window())
        window()->takeCentralWidget();
}

void PreferencesController::awakeFromNib() {
    setupToolbar(true);
    selectViewWithIdentifier(kPalette);
    // The first pane is selected before the window has been shown, so the window counts as closed
    // and the first `orderFront` takes the opening path.
    _windowIsClosed = true;
}

void PreferencesController::setupToolbar(bool visible) {
    MultipleViewController::setupToolbar(QString(kToolbarIdentifier),
                                         VLToolbar::DisplayMode::IconAndLabel, this, visible, false,
                                         false);
    // Wide enough for every item: no pane is then out of reach behind an overflow button.
    if (const VLToolbar* toolbar = windowToolbar(*window()))
        window()->setMinimumWidth(toolbar->sizeHint().width());
}

void PreferencesController::resetToolbar() {
    const VLToolbar* current = windowToolbar(*window());
    // Keeps the toolbar's visibility across the rebuild; having no toolbar counts as visible.
    // `isVisibleTo` ignores whether the window itself is shown, so a rebuild while it is closed
    // does not hide the toolbar.
    setupToolbar(!current || current->isVisibleTo(window()));
    // Looks the toolbar up again because the set-up may have replaced `current`. Advanced is
    // marked as selected whichever pane is showing.
    if (VLToolbar* toolbar = windowToolbar(*window()))
        toolbar->setSelectedItemIdentifier(kAdvanced);
}

// The pointer is borrowed, as `m_panes` keeps ownership; an unknown identifier gives null.
WindowViewController* PreferencesController::pane(const QString& identifier) const {
    const int i = indexOfIdentifier(identifier);
    return i < 0 ? nullptr : m_panes[size_t(i)].get();
}

PalettePreferences* PreferencesController::palettePreferences() const {
    // Slot 0 can hold another kind of pane when the panes are passed in or left null, so callers
    // check for null.
    return dynamic_cast<PalettePreferences*>(m_panes[0].get());
}

void PreferencesController::deactivateLabelsWell() const {
    // Casts to the colour-well interface, not the concrete pane, so a blank or substituted Labels
    // pane is simply skipped.
    if (auto* labels = dynamic_cast<ColorWellPane*>(pane(kLabels)))
        labels->deactivateWell();
}

void PreferencesController::orderFront() {
    // The keyboard layout may have changed while the window was closed. Reopening on Palette
    // involves no pane switch, so the refresh in `onPaneButton` would not happen.
    if (_windowIsClosed && currentViewIdentifier() == kPalette)
        if (PalettePreferences* palette = palettePreferences())
            palette->updatePaletteHotKey();
    if (!applicationIsActive())
        activateApplication();
    centerOrderFront(*window(), _windowIsClosed);
    // The flag is cleared only after the calls above have used it. Focus is dropped on a fresh
    // opening alone; raising an open window leaves the user's control focused.
    if (_windowIsClosed) {
        if (QWidget* focused = window()->focusWidget())
            focused->clearFocus();
        _windowIsClosed = false;
    }
}

void PreferencesController::switchToPane(const QString& identifier) {
    // Unknown identifiers are ignored. Dock is accepted even while the toolbar leaves its item
    // out, because the check uses the full list.
    if (identifier.isNull() || indexOfIdentifier(identifier) < 0)
        return;
    onPaneButton(identifier);
}

void PreferencesController::onPaneButton(const QString& identifier) {
    // When the switch is refused, neither the colour well nor the shortcut field is touched.
    if (!switchToViewWithIdentifier(identifier))
        return;
    if (identifier == kLabels)
        return;
    // Runs on a switch to a pane other than Labels, without checking which pane was left, so the
    // well does not stay active behind another pane.
    deactivateLabelsWell();
    if (identifier == kPalette)
        if (PalettePreferences* palette = palettePreferences())
            palette->updatePaletteHotKey();
}

QStringList PreferencesController::multipleViewControllerIdentifiers(MultipleViewController&) {
    QStringList ids;
    for (QLatin1String id : paneIdentifiers())
        ids << QString(id);
    return ids;
}

WindowViewController*
PreferencesController::multipleViewItemForItemIdentifier(MultipleViewController&,
                                                         const QString& identifier) {
    return pane(identifier);
}

std::unique_ptr<VLToolbarItem>
PreferencesController::toolbarItemForItemIdentifier(VLToolbar&, const QString& identifier, bool) {
    // One index serves as both the validity check and the image lookup, as image names can differ
    // from identifiers: "DateAndTimeFormats" uses "DateAndTime".
    const int i = indexOfIdentifier(identifier);
    if (i < 0)
        return nullptr;
    const Bundle& bundle = Bundle::mainBundle();
    auto item = std::make_unique<VLToolbarItem>(identifier);
    auto* view = new BigIconView;
    view->resize(kToolbarItemSize);
    item->setView(view);
    // Equal minimum and maximum sizes give the items one fixed size, whatever the length of their
    // labels.
    item->setMinSize(kToolbarItemSize);
    item->setMaxSize(kToolbarItemSize);
    item->setLabel(bundle.localizedString(identifier));
    item->setPaletteLabel(item->label());
    item->setImage(
        QImage(bundle.pathForResource(QString::fromLatin1(kImages[i]), QStringLiteral("png"))));
    // The action captures `this`, so it must not run after the controller is gone.
    item->setAction([this, identifier] { onPaneButton(identifier); });
    return item;
}

QStringList PreferencesController::toolbarDefaultItemIdentifiers(VLToolbar&) {
    QStringList ids;
    // Asked anew at each call, so a change in the icon's visibility shows up when the toolbar is
    // rebuilt. Only the item is dropped; the Dock pane stays in `m_panes`.
    const bool withDock = m_shell.applicationIconInDockIsVisible();
    for (QLatin1String id : paneIdentifiers())
        if (withDock || id != kDock)
            ids << QString(id);
    return ids;
}

bool PreferencesController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window())
        return false;
    if (event->type() == QEvent::Close) {
        if (currentViewIdentifier() == kLabels)
            deactivateLabelsWell();
        // Makes the next `orderFront` treat the window as newly opened.
        _windowIsClosed = true;
    } else if (event->type() == QEvent::WindowStateChange) {
        // This event also arrives on restoring and maximizing, hence the test for the minimized
        // state.
        if (window()->isMinimized() && currentViewIdentifier() == kLabels)
            deactivateLabelsWell();
    } else if (event->type() == QEvent::KeyPress) {
        // An Escape no control took closes the window, as it closes a dialog.
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Closing sends a Close event back through this filter, so the branch above handles
            // the colour well and the flag. Returning true consumes the key; other events return
            // false and go on to the window.
            window()->close();
            return true;
        }
    }
    return false;
}

} // namespace hrl
